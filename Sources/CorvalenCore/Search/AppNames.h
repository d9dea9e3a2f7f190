#pragma once

// Application names for the launcher: a few system applications are still looked
// for under their former or familiar names ("iTunes" for Music).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvalenCore/Fuzzy.h"

namespace corvalen::AppNames {

// Extra names by bundle identifier; built once, never changed.
const std::map<std::string, std::vector<std::string>, std::less<>>& aliases();

// The extra names of one application: none for no identifier or an unknown one.
// The identifier is matched exactly, case included.
const std::vector<std::string>& aliases(std::optional<std::string_view> bundleID);

// The best `Fuzzy::score` of `query` over the display name and the extra names.
std::optional<int64_t> score(std::string_view query, std::string_view name,
                             std::optional<std::string_view> bundleID);

// An application's display name and extra names, prepared once (Fuzzy::PreparedName).
struct Prepared {
    std::vector<Fuzzy::PreparedName> names;
};
Prepared prepare(std::string_view name, std::optional<std::string_view> bundleID);

// The same as score(query, name, bundleID) of what the application was prepared from.
std::optional<int64_t> score(const Fuzzy::PreparedQuery& query, const Prepared& app);

}  // namespace corvalen::AppNames
