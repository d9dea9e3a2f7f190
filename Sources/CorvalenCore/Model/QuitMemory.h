#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenCore/Layout.h"
#include "Geometry/Geometry.h"

namespace corvalen {

// Where the windows of an application that quit were, so that the windows it
// opens when relaunched within the hour go back to the same tiles. Applications
// close their windows one by one as they quit, so every close is kept for a few
// seconds and the quit turns the recent ones into the application's record.
// Keyed by bundle identifier; times are seconds on the monotonic clock.
struct QuitMemory {
    struct Spot {
        uint32_t window = 0;       // the closed window's id
        int space = 0;             // Workspace index, from 0
        std::string display = {};  // key of the display whose layout held it
        CGRect frame = {};         // its frame when it closed
        Layout layout = {};        // that layout, without placeholders
        // It had the focus, or was its Workspace's most recently focused window.
        bool usedLast = false;

        friend bool operator==(const Spot&, const Spot&) = default;
    };

    struct ClosedWindow {
        double at = 0;
        Spot spot = {};
    };

    struct QuitRecord {
        double at = 0;
        std::vector<Spot> spots = {};  // in the order they are handed out
    };

    // How long a quit record is used.
    static constexpr double lifetime = 3600;
    // How long before the quit a close still counts as part of quitting.
    static constexpr double closingWindow = 5;
    // How far, in points, each edge and side of a new window's frame may lie
    // from a remembered frame and still match it.
    static constexpr CGFloat frameTolerance = 4.0;

    // Per application, its recently closed windows, oldest first.
    std::map<std::string, std::vector<ClosedWindow>> closedWindows = {};
    std::map<std::string, QuitRecord> quits = {};

    void closed(const std::string& app, Spot spot, double at);
    // Makes the windows `app` closed in the last few seconds its quit record,
    // the last used first, and drops every record that has run out.
    void quit(const std::string& app, double at);

    // The remembered spot for a new window of `app` with this frame: the first
    // whose frame matches, else the first (a last-used one when there is one).
    std::optional<Spot> spot(const std::string& app, CGRect frame, double now) const;
    // As `spot`, but the spot of the remembered window `preferring` wins when
    // there is one, and the spot returned is used up.
    std::optional<Spot> take(const std::string& app, CGRect frame, double now,
                             std::optional<uint32_t> preferring);

    // The spot's layout with the remembered window's tile given to `window`.
    static Layout layout(const Spot& spot, uint32_t window);

private:
    // The application's quit record while it is still in use at `now`.
    const QuitRecord* liveRecord(const std::string& app, double now) const;
};

}  // namespace corvalen
