#pragma once

// The tiler's last automatic actions, announced together in one notice and kept for
// one undo: the Workspace key of the Workspace the user was in takes them back while
// the offer lasts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenCore/Etiquette.h"
#include "CorvalenWM/Displays.h"

namespace corvalen {

struct AutomaticBatch {
    // One step that takes one action back.
    class Undo {
    public:
        enum class Kind { place };

        // Put the window back into Workspace `from` (from 0), on the display where it
        // is tiled now.
        static constexpr Undo place(uint32_t window, int from) { return {Kind::place, window, from}; }

        constexpr Kind kind() const { return kindValue; }
        constexpr uint32_t window() const { return windowValue; }
        constexpr int from() const { return fromValue; }

        friend constexpr bool operator==(const Undo&, const Undo&) = default;

    private:
        constexpr Undo(Kind kind, uint32_t window, int from)
            : kindValue(kind), windowValue(window), fromValue(from) {}

        Kind kindValue;
        uint32_t windowValue;
        int fromValue;
    };

    // Oldest first, one undo step and one key per action.
    std::vector<AutomaticAction> actions = {};
    std::vector<Undo> undos = {};
    std::vector<std::string> keys = {};
    // The Workspace the user was in when the batch began; its key is the undo key.
    int from = 0;
    // When the batch began, which also names it for its expiry (media-clock seconds).
    double at = 0;
    // The undo is on offer until then.
    double until = 0;
    // Where the notice shows.
    std::optional<Display> display = std::nullopt;
};

}  // namespace corvalen
