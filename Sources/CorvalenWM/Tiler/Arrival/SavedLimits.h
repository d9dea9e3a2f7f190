#pragma once

// The learned size limits as saved: tied to the boot of the machine that wrote them,
// since window numbers start again with every boot. Stored as compact JSON text:
//     {"version":2,"boot":1717000000,"windows":{"4021":{"app":"com.apple.mail",
//      "width":800,"height":600,"limits":{"minWidth":500}}}}

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CorvalenCore/SizeLimits.h"
#include "Geometry/Geometry.h"

namespace corvalen {

struct SavedLimits {
    struct Entry {
        // The bundle identifier of the window's application when it was saved.
        std::string app = {};
        // The window's frame size then.
        CGFloat width = 0;
        CGFloat height = 0;
        SizeLimits limits = {};

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr int currentVersion = 2;

    int version = currentVersion;
    // The writer's boot time: whole seconds since 1970.
    double boot = 0;
    // By window number in decimal.
    std::map<std::string, Entry> windows = {};

    friend bool operator==(const SavedLimits&, const SavedLimits&) = default;

    std::string text() const;
    // None unless every key is present with a value of its kind; keys beyond those
    // are ignored. Never throws, whatever the text.
    static std::optional<SavedLimits> fromText(std::string_view text);
};

}  // namespace corvalen
