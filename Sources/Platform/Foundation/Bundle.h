#pragma once

#include <string_view>

namespace corvalen {

// The application's bundle identifier: its user-defaults domain, its log subsystem
// and the stem of its queue labels.
inline constexpr std::string_view mainBundleIdentifier = "com.quarnevillet.corvalen";

}  // namespace corvalen
