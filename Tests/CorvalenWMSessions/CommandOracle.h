#pragma once

// Whether a key command did what it says: the sessions take the tiler's state just before
// a command runs on a settled desktop and, once it has run, compare the state after with
// what the command must have made of it. The expectation comes from the core's own
// operations applied to a copy of the layout before (is the tiler using them right?) and,
// where the core itself is what is checked, from rules of its own: a window moved sideways
// out of a column of its own joins the neighbour on that side, the nearest window in a
// direction is picked in the order the directions define, and so on.
//
//     CommandState before = CommandState::of(tiler);
//     ... the command runs ...
//     if (auto wrong = judgeCommand("move(left)", before, CommandState::of(tiler))) fail(*wrong);

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenWM/Tiler.h"

namespace corvalen::sessions {

// What a key command reads of the tiler and what it changes.
struct CommandState {
    int space = 0;
    int spaceCount = 0;
    std::optional<uint32_t> focused;
    // Where the focus arrows search from: the focused window's tile, its frame when it is
    // shown untiled, the middle of the main display otherwise.
    CGRect focusFrom = {};
    std::vector<std::map<std::string, Layout>> spaces;
    WindowFrames visible;
    std::vector<Display> displays;
    std::vector<Display> active;
    WindowLimits limits;
    // The Workspace whose key takes back what the tiler just did on its own, if any.
    std::optional<int> undoneBy;

    static CommandState of(const Tiler& tiler);
};

// The commands judged, as the tiler's log names them: "focus(left)", "move(up)", "grow",
// "shrink", "resizeAlong(right)", "switchSpace(4)", "sendToSpace(2)", "normalize" and
// "spotlight". What went wrong, or none for a
// command done as it says (or one not judged).
std::optional<std::string> judgeCommand(const std::string& command, const CommandState& before,
                                        const CommandState& after);

// The candidate lying next to `from` in `direction`, chosen by the rules of the directions
// (a strict pass, then a loose one; overlap across the direction, then gap, then offset,
// then position), the candidates examined in the order of their keys.
std::optional<uint32_t> nearestByTheRules(CGRect from, Direction direction, const WindowFrames& candidates,
                                          CGFloat tolerance);

}  // namespace corvalen::sessions
