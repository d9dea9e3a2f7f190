#pragma once

// Application names for the launcher: a few system applications are still looked
// for under their former or familiar names ("iTunes" for Music).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen::AppNames {

// Extra names by bundle identifier; built once, never changed.
const std::map<std::string, std::vector<std::string>, std::less<>>& aliases();

// The extra names of one application: none for no identifier or an unknown one.
// The identifier is matched exactly, case included.
const std::vector<std::string>& aliases(std::optional<std::string_view> bundleID);

// The best `Fuzzy::score` of `query` over the display name and the extra names.
std::optional<int64_t> score(std::string_view query, std::string_view name,
                             std::optional<std::string_view> bundleID);

}  // namespace corvalen::AppNames
