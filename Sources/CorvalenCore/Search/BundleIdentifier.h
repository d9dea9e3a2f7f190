#pragma once

#include <string_view>

namespace corvalen {

// The application's bundle identifier: the domain of its settings, the subsystem of
// its log and the stem of its queue labels.
inline constexpr std::string_view ownBundleIdentifier = "com.quarnevillet.corvalen";

}  // namespace corvalen
