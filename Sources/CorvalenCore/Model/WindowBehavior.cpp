/*
 * Converts window behaviors to and from JSON strings holding their raw values; a JSON value that
 * is not a string gives no behavior.
 */
#include "CorvalenCore/WindowBehavior.h"

#include <nlohmann/json.hpp>

namespace corvalen {

nlohmann::json toJSON(WindowBehavior behavior) { return std::string(rawValue(behavior)); }

std::optional<WindowBehavior> windowBehaviorFromJSON(const nlohmann::json& json) {
    if (!json.is_string()) return std::nullopt;
    return fromRawValue<WindowBehavior>(json.get_ref<const std::string&>());
}

}  // namespace corvalen
