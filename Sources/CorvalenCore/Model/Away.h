#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CorvalenCore/Layout.h"

namespace corvalen {

// Where tiled windows that left the tiling without closing (full screen, their
// app hidden, out of view) were, so that they can go back to the same tile.
// Windows that leave one Workspace and display together share the snapshot of
// the first to leave, so a group comes back as the arrangement it was.
struct AwayMemory {
    enum class Why { fullScreen, appHidden, outOfView };

    struct Spot {
        int space = 0;             // Workspace index, from 0
        std::string display = {};  // key of the display whose layout it left
        Layout layout = {};        // the snapshot to restore it into
        bool focus = false;        // it was the snapshot's spotlight window
        Why why = Why::outOfView;
        double at = 0;  // seconds on the monotonic clock

        friend bool operator==(const Spot&, const Spot&) = default;
    };

    // Windows leaving the same Workspace and display less than this many
    // seconds apart share one snapshot.
    static constexpr double togetherSeconds = 5;

    // Ordered by window, so that among group mates that left at the same moment
    // the choice of snapshot is the same every time.
    std::map<uint32_t, Spot> spots = {};

    std::optional<Spot> operator[](uint32_t window) const;

    // Records where `window` sat in `layout`. The first record stands: a window
    // that already has a spot, or is not in `layout`, changes nothing.
    void left(uint32_t window, int space, const std::string& display, const Layout& layout, Why why,
              double at);
    // Marks an existing spot as left for full screen.
    void wentFullScreen(uint32_t window);
    std::optional<Spot> take(uint32_t window);
    void forget(uint32_t window);
    void forgetAll();

    // The Workspace the window goes back to: none for a full-screen window
    // coming back while another Workspace is current, since it should not drag
    // the user back with it.
    static std::optional<int> destination(const Spot& spot, int currentSpace);

private:
    // The earliest snapshot of a window that left the same place shortly before
    // and still holds `window`, or none.
    const Spot* groupMate(uint32_t window, int space, const std::string& display, double at) const;
};

// Tells tiles that left the screen from tiles merely covered for a moment: when
// several vanish at once they keep their tiles for `hold` seconds.
struct CoverWatch {
    static constexpr double hold = 20;

    std::optional<double> since = std::nullopt;  // when the current covering began

    // Whether `gone` tiles that went out of sight at once, at time `at`, count
    // as covered rather than gone.
    bool covered(int gone, double at);
};

// What to do with a tiled window that turned up on another display: the user
// moved it (leave it there) or its application did (put it back in its tile).
class OffDisplayMove {
public:
    enum Case { leaveThere, backToTile };

    // Input this recent, with the window's app in front, means the user moved it.
    static constexpr double inputSeconds = 0.6;

    constexpr OffDisplayMove(Case which) : value(which) {}
    constexpr operator Case() const { return value; }

    // `inputAgo`: seconds since the user's last key or mouse input.
    static constexpr OffDisplayMove decide(bool dragged, double inputAgo, bool appInFront) {
        return dragged || (appInFront && inputAgo < inputSeconds) ? leaveThere : backToTile;
    }

private:
    Case value;
};

}  // namespace corvalen
