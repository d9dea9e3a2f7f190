#pragma once

// What the hotkey thread and the tiler exchange about mouse drags on tiled windows:
// the windows whose edges can be grabbed, and the drag events sent back. Plain values,
// copied across threads.

#include <cstdint>

#include "CorvalenCore/Layout.h"
#include "Geometry/Geometry.h"

namespace corvalen {

// A tiled window of a draggable arrangement, with which of its edges are outer edges
// of the whole arrangement.
struct ArrangedWindow {
    uint32_t id = 0;
    CGRect frame = {};
    bool outerLeft = false;
    bool outerRight = false;
    bool outerTop = false;
    bool outerBottom = false;

    friend bool operator==(const ArrangedWindow&, const ArrangedWindow&) = default;
};

// A window shown centred on its display: alone there, or in Focus mode.
struct CenteredWindow {
    uint32_t id = 0;
    CGRect frame = {};

    friend bool operator==(const CenteredWindow&, const CenteredWindow&) = default;
};

// One step of a drag that the hotkey thread recognised on an arrangement's edges.
class ArrangementDragEvent {
public:
    enum class Kind { began, moved, ended };

    // The edges `handle` of window `id` were grabbed.
    static constexpr ArrangementDragEvent began(uint32_t id, Layout::Handle handle) {
        return {Kind::began, id, handle, {}};
    }
    static constexpr ArrangementDragEvent moved(CGPoint point) { return {Kind::moved, 0, {}, point}; }
    static constexpr ArrangementDragEvent ended(CGPoint point) { return {Kind::ended, 0, {}, point}; }

    constexpr Kind kind() const { return kindValue; }
    // The payloads of `began`.
    constexpr uint32_t window() const { return windowValue; }
    constexpr Layout::Handle handle() const { return handleValue; }
    // The payload of `moved` and `ended`: the pointer, global top-left coordinates.
    constexpr CGPoint point() const { return pointValue; }

    // Payloads a case does not carry keep their initial values.
    friend constexpr bool operator==(const ArrangementDragEvent&, const ArrangementDragEvent&) = default;

private:
    constexpr ArrangementDragEvent(Kind kind, uint32_t window, Layout::Handle handle, CGPoint point)
        : kindValue(kind), windowValue(window), handleValue(handle), pointValue(point) {}

    Kind kindValue;
    uint32_t windowValue;
    Layout::Handle handleValue;
    CGPoint pointValue;
};

}  // namespace corvalen
