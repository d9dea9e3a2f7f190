#pragma once

// The diagnostics report that "Copy Diagnostics" hands to support: versions,
// displays, settings and which applications' windows sit where, with no window
// titles and no private paths, addresses or names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvalenCore/SizeLimits.h"
#include "CorvalenCore/WindowBehavior.h"
#include "Geometry/Geometry.h"

namespace corvalen {

struct SupportSummary {
    struct Screen {
        std::string name = {};
        CGRect frame = {};
        CGRect visible = {};
        double scale = 1;
        bool isMain = false;
        bool tiled = false;
    };

    struct Window {
        uint32_t id = 0;
        std::string app = {};
        // A short description of the window's state, as the gatherer words it.
        std::string state = {};
        std::optional<WindowBehavior> kind = std::nullopt;
        std::optional<SizeLimits> limits = std::nullopt;
        bool resizable = true;
    };

    // One display's tiling within a Workspace.
    struct Tiles {
        std::string display = {};
        // Left to right, each top to bottom.
        std::vector<std::vector<Window>> columns = {};
        bool focus = false;
    };

    struct Workspace {
        int number = 0;
        std::vector<Tiles> tiles = {};
    };

    std::string app = {};
    std::string system = {};
    std::vector<std::string> settings = {};
    std::vector<Screen> screens = {};
    int currentWorkspace = 0;
    std::vector<Workspace> workspaces = {};
    std::vector<Window> untiled = {};
    // Already scrubbed.
    std::vector<std::string> errors = {};
    double made = 0;

    // The report, its time in the system's time zone.
    std::string text() const;
    // The report, its time in the zone with this identifier.
    std::string text(std::string_view timeZoneIdentifier) const;

    // One line of foreign text (a logged error) made safe to share: the home
    // folder, links, e-mail addresses, quoted names and paths replaced, and the
    // whole cut to 240 characters.
    static std::string scrub(std::string_view line, std::string_view home);

    // "fixed 300×200", "min 300×–, max 800×–", or empty with no limits.
    static std::string limitsText(const SizeLimits& limits);

    // Whole numbers plainly ("1512", "-25", "0"), others with one decimal ("2.5").
    static std::string number(double value);

    // "4021 Notes: state, document, fixed size, min 400×300".
    static std::string describe(const Window& window);
};

}  // namespace corvalen
