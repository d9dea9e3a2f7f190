#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenCore/Enumeration.h"

namespace corvalen {

// The kind of a window; only documents tile.
enum class WindowBehavior { document, panel, transient, media, dialog };

template <>
struct EnumCases<WindowBehavior> {
    static constexpr std::array all{WindowBehavior::document, WindowBehavior::panel,
                                    WindowBehavior::transient, WindowBehavior::media, WindowBehavior::dialog};
};

constexpr std::string_view rawValue(WindowBehavior behavior) {
    switch (behavior) {
        case WindowBehavior::document: return "document";
        case WindowBehavior::panel: return "panel";
        case WindowBehavior::transient: return "transient";
        case WindowBehavior::media: return "media";
        case WindowBehavior::dialog: return "dialog";
    }
    return {};
}

constexpr bool tiles(WindowBehavior behavior) { return behavior == WindowBehavior::document; }

// Stored as its raw value, a JSON string; any other value fails.
nlohmann::json toJSON(WindowBehavior behavior);
std::optional<WindowBehavior> windowBehaviorFromJSON(const nlohmann::json& json);

// Bundle identifiers whose windows always float: the system screenshot interface
// and our own windows.
inline const std::set<std::string>& floatingApps() {
    static const std::set<std::string> apps{"com.apple.screencaptureui", std::string(ownBundleIdentifier)};
    return apps;
}

}  // namespace corvalen
