#pragma once

// The kernel's values by name, as the platform's `sysctlbyname` reads them: with
// no buffer it answers the value's size; with one at least that large it copies
// the value in. It answers 0, or -1 with `errno` set: ENOENT for an unknown name,
// ENOMEM for a buffer too small (filled as far as it goes), EPERM for a write,
// EINVAL without a size.
//
// Text values ("kern.osversion", "hw.model") come from the simulated Mac
// (Controls/SystemIdentity.h) and end with a zero byte, counted in their size.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvalen {

int sysctlbyname(const char* name, void* oldp, std::size_t* oldlenp, const void* newp, std::size_t newlen);

// The text value of a text key that the simulated Mac has, if any.
std::optional<std::string> sysctlText(std::string_view name);

}  // namespace corvalen
