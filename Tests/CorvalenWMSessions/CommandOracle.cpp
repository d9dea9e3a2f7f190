/*
 * Judges whether a window-manager command obeyed its rules by comparing a CommandState taken
 * before the command with one taken after. CommandState::of copies the tiler's Workspaces,
 * displays, visible frames, focus and limits, and picks the rectangle that focus searches start
 * from. judgeCommand splits the command string into a name and an argument and hands both
 * snapshots to one checker per command. Most checkers repeat the operation on a copy of the old
 * Layout, require the stored layout to equal it, and then check further rules, such as untouched
 * arrangements or sizes moving the way asked. A checker returns a message when something is wrong;
 * nullopt means the command passed or is not judged.
 */
#include "CommandOracle.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "CorvalenCore/Placeholder.h"
#include "Platform/Clock.h"

namespace corvalen::sessions {

namespace {

// The tolerances the key commands search with: over window frames, over display frames.
constexpr CGFloat focusTolerance = 24.0;
constexpr CGFloat displayTolerance = 2.0;
// What grow and shrink change by, and how far a size may round the other way.
constexpr double resizeStep = 0.08;
// What one arrow of resize mode pushes an edge by.
constexpr double pushStep = 0.05;
// The most a size may move against the asked direction in wentTheOtherWay before counting as
// wrong.
constexpr CGFloat rounding = 0.5;

using Columns = std::vector<std::vector<uint32_t>>;

// Keeps only the window ids of each column and drops the weights, so a comparison sees order, not
// sizes.
Columns columnsOf(const Layout& layout) {
    Columns columns;
    for (const Column& column : layout.columns) columns.push_back(column.windows);
    return columns;
}

// Renders columns for messages, such as [[1, 2], [3]].
std::string text(const Columns& columns) {
    std::vector<std::string> parts;
    for (const auto& column : columns) parts.push_back(fmt::format("[{}]", fmt::join(column, ", ")));
    return fmt::format("[{}]", fmt::join(parts, ", "));
}

// Matched against each direction's raw name; an unknown name gives nullopt and the command goes
// unjudged.
std::optional<Direction> directionNamed(const std::string& name) {
    for (Direction direction : {Direction::left, Direction::right, Direction::up, Direction::down})
        if (rawValue(direction) == name) return direction;
    return std::nullopt;
}

// The Workspace's layouts, display by display; none for a Workspace there is not.
const std::map<std::string, Layout>& layoutsOf(const CommandState& state, int space) {
    // A static empty map lets a reference be returned for a Workspace index out of range.
    static const std::map<std::string, Layout> none;
    if (space < 0 || space >= static_cast<int>(state.spaces.size())) return none;
    return state.spaces[static_cast<size_t>(space)];
}

// Where the window is tiled in the Workspace: the display and its layout.
struct Tile {
    std::string display;
    const Layout* layout;
};
// Returns the first display, in map order, whose layout holds the window.
std::optional<Tile> tileOf(const CommandState& state, int space, uint32_t id) {
    for (const auto& [uuid, layout] : layoutsOf(state, space))
        if (layout.contains(id)) return Tile{uuid, &layout};
    return std::nullopt;
}
const Layout* layoutAt(const CommandState& state, int space, const std::string& display) {
    const auto& layouts = layoutsOf(state, space);
    auto found = layouts.find(display);
    return found == layouts.end() ? nullptr : &found->second;
}
const Display* displayNamed(const std::vector<Display>& displays, const std::string& uuid) {
    auto found = std::ranges::find(displays, uuid, &Display::uuid);
    return found == displays.end() ? nullptr : &*found;
}

// True when any active display's layout in the current Workspace has a Focus window.
bool inFocusMode(const CommandState& state) {
    return std::ranges::any_of(state.active, [&](const Display& display) {
        const Layout* layout = layoutAt(state, state.space, display.uuid);
        return layout && layout->spotlight;
    });
}

// The windows of the Workspace's layouts, display by display, as the user would see them
// arranged: what every command but the one changing them must leave as it was.
std::map<std::string, Columns> arrangement(const CommandState& state, int space) {
    // Empty layouts are skipped, so a layout emptied by the command compares equal to one that is
    // missing.
    std::map<std::string, Columns> result;
    for (const auto& [uuid, layout] : layoutsOf(state, space))
        if (!layout.isEmpty()) result[uuid] = columnsOf(layout);
    return result;
}

std::optional<std::string> unchanged(const CommandState& before, const CommandState& after,
                                     const std::string& what) {
    // Changing the Workspace counts as a change, even if both arrangements match.
    if (after.space == before.space && arrangement(after, after.space) == arrangement(before, before.space))
        return std::nullopt;
    return what + " changed the windows' arrangement";
}

// Focus mode is left first by the arrows, whatever their direction.
std::optional<std::string> leftFocusMode(const CommandState& before, const CommandState& after) {
    if (inFocusMode(after)) return "an arrow left Focus mode on";
    return unchanged(before, after, "an arrow leaving Focus mode");
}

std::optional<std::string> focus(Direction direction, const CommandState& before, const CommandState& after) {
    // While Focus mode is on, an arrow must only leave it, whatever its direction.
    if (inFocusMode(before)) return leftFocusMode(before, after);
    // The focused window is removed from the candidates so the search cannot choose it; the search
    // starts from focusFrom.
    WindowFrames candidates = before.visible;
    if (before.focused) candidates.erase(*before.focused);
    std::optional<uint32_t> next = nearestByTheRules(before.focusFrom, direction, candidates, focusTolerance);
    // When a window lies that way, focus must land exactly on the one the search picks.
    if (next && after.focused != next)
        return fmt::format("the focus went to {} instead of {}", after.focused.value_or(0), *next);
    // With no window that way, focus must stay where it was.
    if (!next && after.focused != before.focused)
        return fmt::format("the focus moved to {} with no window that way", after.focused.value_or(0));
    return unchanged(before, after, "a focus arrow");
}

// The columns after one step of `id` in `direction`, by the rules of the moves: rows swap
// within a column; sideways a window alone in its column joins the neighbour on that side at
// its bottom, and a stacked one splits out into a column of its own on that side. None at
// the layout's edge.
std::optional<Columns> stepped(Columns columns, uint32_t id, Direction direction) {
    // Finds the window's column c and row r; a window in no column gives nullopt.
    for (size_t c = 0; c < columns.size(); ++c) {
        auto row = std::ranges::find(columns[c], id);
        if (row == columns[c].end()) continue;
        const size_t r = static_cast<size_t>(row - columns[c].begin());
        switch (direction) {
            case Direction::up:
                // At the top row there is nothing to swap with, so up is at the edge.
                if (r == 0) return std::nullopt;
                std::swap(columns[c][r], columns[c][r - 1]);
                return columns;
            case Direction::down:
                if (r + 1 == columns[c].size()) return std::nullopt;
                std::swap(columns[c][r], columns[c][r + 1]);
                return columns;
            case Direction::left:
            case Direction::right: {
                const bool left = direction == Direction::left;
                // Example: [[1, 2], [3]] moving 2 left takes 2 out and inserts [2] at index 0,
                // giving [[2], [1], [3]].
                if (columns[c].size() > 1) {
                    columns[c].erase(row);
                    columns.insert(columns.begin() + static_cast<long>(left ? c : c + 1), {id});
                    return columns;
                }
                // A lone window in the outermost column has no neighbour that way.
                if (left ? c == 0 : c + 1 == columns.size()) return std::nullopt;
                // Example: [[1], [2, 3]] moving 1 right appends 1 to [2, 3], and erasing its
                // emptied column gives [[2, 3, 1]]; the push comes first so index c still names
                // that column.
                columns[left ? c - 1 : c + 1].push_back(id);
                columns.erase(columns.begin() + static_cast<long>(c));
                return columns;
            }
        }
    }
    // The window is in no column.
    return std::nullopt;
}

std::optional<std::string> move(Direction direction, const CommandState& before, const CommandState& after) {
    if (inFocusMode(before)) return leftFocusMode(before, after);
    // With no focused tiled window, a move must change nothing.
    auto tile = before.focused ? tileOf(before, before.space, *before.focused) : std::nullopt;
    if (!tile) return unchanged(before, after, "a move with no tiled window focused");
    const uint32_t id = *before.focused;
    // Looked up in the old Workspace on the old display; null when that layout is gone.
    const Layout* now = layoutAt(after, before.space, tile->display);
    // stepped predicts the order of windows; the layout's own move on a copy predicts the weights,
    // and both must match what was stored.
    if (auto expected = stepped(columnsOf(*tile->layout), id, direction)) {
        Layout copy = *tile->layout;
        copy.move(id, direction);
        Columns found = now ? columnsOf(*now) : Columns{};
        if (found != *expected)
            return fmt::format("moving {} {} made {} of {}, not {}", id, rawValue(direction), text(found),
                               text(columnsOf(*tile->layout)), text(*expected));
        if (!now || now->columns != copy.columns)
            return fmt::format("moving {} {} stored other shares than the layout's own move", id,
                               rawValue(direction));
        return std::nullopt;
    }
    // At the edge the window goes over to the display next that way, if there is one.
    const Display* current = displayNamed(before.displays, tile->display);
    WindowFrames others;
    // The other active displays, keyed by display id, become candidates for the same search the
    // focus keys use, with the tighter display tolerance.
    for (const Display& display : before.active)
        if (display.uuid != tile->display) others.emplace(display.id, display.frame);
    auto next =
        current ? nearestByTheRules(current->frame, direction, others, displayTolerance) : std::nullopt;
    const Display* neighbour = nullptr;
    // Maps the chosen display id back to its entry in before.displays.
    for (const Display& display : before.active)
        if (next && display.id == *next) neighbour = displayNamed(before.displays, display.uuid);
    if (!neighbour) return unchanged(before, after, "a move at the edge with no display that way");
    auto moved = tileOf(after, before.space, id);
    // The window must now be tiled in the same Workspace on the neighbouring display.
    if (!moved || moved->display != neighbour->uuid)
        return fmt::format("moving {} {} past its display's edge did not take it to {}", id,
                           rawValue(direction), neighbour->uuid);
    // Expected remainder: the old columns without the window, minus any column it emptied; [[1],
    // [2, 3]] without 1 is [[2, 3]].
    Columns left = columnsOf(*tile->layout);
    for (auto& column : left) std::erase(column, id);
    std::erase_if(left, [](const auto& column) { return column.empty(); });
    Columns found = now ? columnsOf(*now) : Columns{};
    if (found != left)
        return fmt::format("moving {} off its display left {} behind, not {}", id, text(found), text(left));
    return std::nullopt;
}

// A resize the user asked to grow the window never shows it smaller, nor one asked to shrink
// it larger, on either axis: columns crowded below their minima round to whole points
// unevenly, and a share that moves one way can show the window a point the other way, which
// the layout's resizes step over.
std::optional<std::string> wentTheOtherWay(const std::string& what, uint32_t id, bool grows,
                                           const Layout& was, const Layout& is, CGRect visible,
                                           const WindowLimits& limits) {
    CGSize from = was.frames(visible, Tiler::gap, limits).at(id).size;
    CGSize to = is.frames(visible, Tiler::gap, limits).at(id).size;
    // The sign flips so one test covers both: a shrink that takes a width from 400 to 401 gives -1
    // < -0.5 and fails, while 400 to 400.3 passes.
    const CGFloat sign = grows ? 1 : -1;
    if (sign * (to.width - from.width) < -rounding || sign * (to.height - from.height) < -rounding)
        return fmt::format("{} took window {} from {} x {} to {} x {}", what, id, from.width, from.height,
                           to.width, to.height);
    return std::nullopt;
}

std::optional<std::string> resize(bool grow, const CommandState& before, const CommandState& after) {
    const char* name = grow ? "grow" : "shrink";
    auto tile = before.focused ? tileOf(before, before.space, *before.focused) : std::nullopt;
    const Display* display = tile ? displayNamed(before.active, tile->display) : nullptr;
    if (!display) return unchanged(before, after, name);
    const uint32_t id = *before.focused;
    Layout expected = *tile->layout;
    // When the resize is refused, expected is set back to the old layout, so a refused resize must
    // store no change.
    if (!expected.resize(id, grow ? resizeStep : -resizeStep, display->visible, Tiler::gap, before.limits))
        expected = *tile->layout;
    const Layout* now = layoutAt(after, before.space, tile->display);
    // Layout is compared only through ==, hence the negation.
    if (!now || !(*now == expected))
        return fmt::format("{} of {} stored another layout than the layout's own resize", name, id);
    return wentTheOtherWay(name, id, grow, *tile->layout, *now, display->visible, before.limits);
}

// The shares of the axis an edge push changes (the columns' across, the window's column's
// rows down), as fractions of their sum, with the window's index among them.
struct Shares {
    std::vector<double> fractions;
    size_t index = 0;
};
// Example: columns weighted 1, 1, 2 with the window in the last give fractions 0.25, 0.25, 0.5 and
// index 2.
std::optional<Shares> sharesAlong(const Layout& layout, uint32_t id, bool horizontal) {
    for (size_t c = 0; c < layout.columns.size(); ++c) {
        const Column& column = layout.columns[c];
        auto row = std::ranges::find(column.windows, id);
        if (row == column.windows.end()) continue;
        Shares shares;
        if (horizontal) {
            for (const Column& each : layout.columns) shares.fractions.push_back(each.weight);
            shares.index = c;
        } else {
            shares.fractions = column.weights;
            shares.index = static_cast<size_t>(row - column.windows.begin());
        }
        double sum = 0;
        for (double share : shares.fractions) sum += share;
        for (double& share : shares.fractions) share /= sum;
        return shares;
    }
    return std::nullopt;
}

// The edge that faces the arrow moves that way, into the neighbour there; with no
// neighbour that way, the opposite edge moves the same way and the window gives up room
// to the one behind it. Every other share keeps its size. A centred window grows right and
// up, and shrinks left and down. Either way its size goes the way the edge moved it.
std::optional<std::string> pushedTheRightEdge(Direction direction, uint32_t id, const Layout& was,
                                              const Layout& is, CGRect visible, const WindowLimits& limits) {
    const bool horizontal = isHorizontal(direction);
    const std::string what = fmt::format("pushing {} {}", id, rawValue(direction));
    // For a centred window, only the direction its size moves is checked.
    if (was.showsCentered(id))
        return wentTheOtherWay(what, id, direction == Direction::right || direction == Direction::up, was, is,
                               visible, limits);
    auto before = sharesAlong(was, id, horizontal), after = sharesAlong(is, id, horizontal);
    // If the window moved or the number of shares changed, the edge rule is not judged.
    if (!before || !after || before->fractions.size() != after->fractions.size()) return std::nullopt;
    const std::vector<double>& b = before->fractions;
    const std::vector<double>& a = after->fractions;
    const size_t at = before->index;
    const bool forward = direction == Direction::right || direction == Direction::down;
    const bool intoNeighbour = forward ? at + 1 < b.size() : at > 0;
    // The share that must absorb the change: pushing right takes from at+1, but from the last
    // position the left edge moves right and at-1 gains; pushing left takes from at-1, but at
    // position 0 the right edge moves left and at+1 gains.
    const size_t other = forward == intoNeighbour ? at + 1 : at - 1;
    // With a single share or no change at all there is no edge to judge.
    if (b.size() < 2 || std::ranges::equal(a, b, [](double x, double y) { return std::abs(x - y) < 1e-9; }))
        return std::nullopt;
    const double gained = a[at] - b[at];
    bool kept = true;
    for (size_t i = 0; i < b.size(); ++i)
        if (i != at && i != other) kept = kept && std::abs(a[i] - b[i]) < 1e-9;
    // Example: shares 0.5, 0.5 with the window first, pushed right, become 0.55, 0.45; gained is
    // 0.05 > 0 and 0.45 - 0.5 + 0.05 = 0, so only the sizes are checked next.
    if (kept && (intoNeighbour ? gained > 0 : gained < 0) && std::abs(a[other] - b[other] + gained) < 1e-9)
        return wentTheOtherWay(what, id, intoNeighbour, was, is, visible, limits);
    return fmt::format("{} moved the wrong edge: shares {} became {}", what, fmt::join(b, ", "),
                       fmt::join(a, ", "));
}

// An arrow of resize mode: the layout's own push, which moves the edge the arrow names.
std::optional<std::string> push(Direction direction, const CommandState& before, const CommandState& after) {
    auto tile = before.focused ? tileOf(before, before.space, *before.focused) : std::nullopt;
    const Display* display = tile ? displayNamed(before.active, tile->display) : nullptr;
    if (!display) return unchanged(before, after, "a push with no tiled window focused");
    const uint32_t id = *before.focused;
    Layout expected = *tile->layout;
    if (!expected.resize(id, direction, pushStep, display->visible, Tiler::gap, before.limits))
        expected = *tile->layout;
    const Layout* now = layoutAt(after, before.space, tile->display);
    if (!now || !(*now == expected))
        return fmt::format("pushing {} {} stored another layout than the layout's own push", id,
                           rawValue(direction));
    return pushedTheRightEdge(direction, id, *tile->layout, *now, display->visible, before.limits);
}

// The Workspace keys show the Workspace asked for and change no arrangement, but for the
// key that takes back what the tiler did on its own.
std::optional<std::string> switched(int to, const CommandState& before, const CommandState& after) {
    // The key that undoes the tiler's own recent change is not judged.
    if (before.undoneBy == to) return std::nullopt;
    // A Workspace out of range leaves the user where they were.
    const int expected = to >= 0 && to < before.spaceCount ? to : before.space;
    if (after.space != expected)
        return fmt::format("the key of Workspace {} showed Workspace {}", to + 1, after.space + 1);
    for (int space = 0; space < before.spaceCount; ++space)
        if (arrangement(after, space) != arrangement(before, space))
            return fmt::format("going to Workspace {} rearranged Workspace {}", to + 1, space + 1);
    return std::nullopt;
}

std::optional<std::string> send(int to, const CommandState& before, const CommandState& after) {
    auto tile = before.focused ? tileOf(before, before.space, *before.focused) : std::nullopt;
    // Sending to the current Workspace, to one out of range, or with nothing tiled focused must
    // change nothing.
    if (!tile || to == before.space || to < 0 || to >= before.spaceCount)
        return unchanged(before, after, "sending no tiled window");
    const uint32_t id = *before.focused;
    auto there = tileOf(after, to, id);
    if (!there || there->display != tile->display)
        return fmt::format("window {} sent to Workspace {} is not on its display there", id, to + 1);
    if (tileOf(after, before.space, id))
        return fmt::format("window {} sent away stayed in its Workspace", id);
    if (after.space != to || after.focused != id)
        return fmt::format("sending {} to Workspace {} left the user in {} with {} focused", id, to + 1,
                           after.space + 1, after.focused.value_or(0));
    // The layout's own remove on a copy gives the expected remainder; only the order of windows is
    // compared.
    Layout left = *tile->layout;
    left.remove(id);
    const Layout* now = layoutAt(after, before.space, tile->display);
    if (columnsOf(left) != (now ? columnsOf(*now) : Columns{}))
        return fmt::format("sending {} away rearranged the windows it left", id);
    return std::nullopt;
}

// Tidy evens out every layout of the Workspace, on every display.
std::optional<std::string> tidy(const CommandState& before, const CommandState& after) {
    for (const auto& [uuid, layout] : layoutsOf(before, before.space)) {
        Layout expected = layout;
        // The stored layout must equal the layout's own balance, and its columns and rows must
        // also be exactly equal afterwards.
        expected.balance();
        const Layout* now = layoutAt(after, before.space, uuid);
        if (!now || !(*now == expected)) return fmt::format("Tidy left the layout of {} uneven", uuid);
        for (const Column& column : now->columns) {
            if (column.weight != now->columns.front().weight)
                return fmt::format("Tidy left columns of unequal shares on {}", uuid);
            if (std::ranges::any_of(column.weights, [&](double w) { return w != column.weights.front(); }))
                return fmt::format("Tidy left rows of unequal shares on {}", uuid);
        }
    }
    return std::nullopt;
}

std::optional<std::string> spotlight(const CommandState& before, const CommandState& after) {
    auto tile = before.focused ? tileOf(before, before.space, *before.focused) : std::nullopt;
    // With no tiled window focused, Focus mode is not judged.
    if (!tile) return std::nullopt;
    const uint32_t id = *before.focused;
    const Layout* now = layoutAt(after, before.space, tile->display);
    std::optional<uint32_t> expected;
    // It toggles: a layout already in Focus mode leaves it, and a layout with fewer than two
    // windows cannot enter it, so expected stays empty in both cases.
    if (!tile->layout->spotlight && tile->layout->windowCount() >= 2) expected = id;
    if (!now || now->spotlight != expected)
        return fmt::format("Focus mode on {} made {} the Focus window, not {}", id,
                           now && now->spotlight ? *now->spotlight : 0, expected.value_or(0));
    if (columnsOf(*now) != columnsOf(*tile->layout)) return "Focus mode rearranged the windows";
    return std::nullopt;
}

// One pass of the search: whether the candidate lies beyond `from` that way.
bool qualifies(CGRect from, CGRect candidate, Direction direction, bool strict, CGFloat tolerance) {
    switch (direction) {
        case Direction::left:
            return strict ? candidate.maxX() <= from.minX() + tolerance : candidate.midX() < from.midX() - 1;
        case Direction::right:
            return strict ? candidate.minX() >= from.maxX() - tolerance : candidate.midX() > from.midX() + 1;
        case Direction::up:
            return strict ? candidate.maxY() <= from.minY() + tolerance : candidate.midY() < from.midY() - 1;
        case Direction::down:
            return strict ? candidate.minY() >= from.maxY() - tolerance : candidate.midY() > from.midY() + 1;
    }
    return false;
}

struct Score {
    bool overlaps;
    CGFloat gap;
    CGFloat offset;
    CGFloat position;
};
// The overlap is measured on the axis across the direction of travel; offset compares centres on
// that axis, and position is the candidate's low edge there.
Score scored(CGRect from, CGRect candidate, Direction direction) {
    const bool across = isHorizontal(direction);
    const CGFloat overlap =
        across ? std::min(candidate.maxY(), from.maxY()) - std::max(candidate.minY(), from.minY())
               : std::min(candidate.maxX(), from.maxX()) - std::max(candidate.minX(), from.minX());
    CGFloat gap = 0;
    switch (direction) {
        case Direction::left: gap = from.minX() - candidate.maxX(); break;
        case Direction::right: gap = candidate.minX() - from.maxX(); break;
        case Direction::up: gap = from.minY() - candidate.maxY(); break;
        case Direction::down: gap = candidate.minY() - from.maxY(); break;
    }
    // A negative gap, as for a candidate that qualified only in the loose pass, counts as zero.
    return {overlap > 0, std::max<CGFloat>(gap, 0),
            across ? std::abs(candidate.midY() - from.midY()) : std::abs(candidate.midX() - from.midX()),
            across ? candidate.minY() : candidate.minX()};
}
// Compared in order: overlap first, then gap, then offset, with differences within half a point
// treated as ties; the lower position breaks the last tie.
bool better(const Score& a, const Score& b) {
    if (a.overlaps != b.overlaps) return a.overlaps;
    if (std::abs(a.gap - b.gap) > 0.5) return a.gap < b.gap;
    if (std::abs(a.offset - b.offset) > 0.5) return a.offset < b.offset;
    return a.position < b.position;
}

}  // namespace

CommandState CommandState::of(const Tiler& tiler) {
    CommandState state{.space = tiler.currentSpace,
                       .spaceCount = tiler.spaceCount,
                       .focused = tiler.focusedID(),
                       .spaces = tiler.spaces,
                       .visible = tiler.visibleFrames(),
                       .displays = tiler.displays,
                       .active = tiler.activeDisplays(),
                       .limits = tiler.limits,
                       .undoneBy = std::nullopt};
    // undoneBy is set only while the current media time is still before the automatic change's
    // `until`.
    if (tiler.automatic && CACurrentMediaTime() < tiler.automatic->until)
        state.undoneBy = tiler.automatic->from;
    auto main = std::ranges::find_if(state.displays, &Display::isMain);
    // Without a main display, the search starts from a 2 by 2 rectangle centred on the origin;
    // otherwise from one centred on the main display's visible area.
    state.focusFrom = main == state.displays.end()
                          ? CGRect{-1, -1, 2, 2}
                          : CGRect{main->visible.midX() - 1, main->visible.midY() - 1, 2, 2};
    // A focused window's visible frame is preferred, then its managed frame if it is not hidden.
    if (state.focused) {
        auto managed = tiler.window(*state.focused);
        if (auto shown = state.visible.find(*state.focused); shown != state.visible.end())
            state.focusFrom = shown->second;
        else if (managed && !managed->hidden)
            state.focusFrom = managed->frame;
    }
    return state;
}

std::optional<std::string> judgeCommand(const std::string& command, const CommandState& before,
                                        const CommandState& after) {
    // "move(left)" gives the name "move" and the argument "left"; the last character is taken to
    // be the closing parenthesis, and without "(" the argument is empty.
    const auto open = command.find('(');
    const std::string name = command.substr(0, open);
    const std::string argument =
        open == std::string::npos ? "" : command.substr(open + 1, command.size() - open - 2);
    std::optional<std::string> wrong;
    if (name == "focus" || name == "move") {
        auto direction = directionNamed(argument);
        // An unknown direction leaves the command unjudged.
        if (!direction) return std::nullopt;
        wrong = name == "focus" ? focus(*direction, before, after) : move(*direction, before, after);
    } else if (name == "resizeAlong") {
        if (auto direction = directionNamed(argument)) wrong = push(*direction, before, after);
    } else if (name == "switchSpace") {
        // The argument is a 0-based Workspace index.
        wrong = switched(std::stoi(argument), before, after);
    } else if (name == "grow" || name == "shrink") {
        wrong = resize(name == "grow", before, after);
    } else if (name == "sendToSpace") {
        wrong = send(std::stoi(argument), before, after);
    } else if (name == "normalize") {
        wrong = tidy(before, after);
    } else if (name == "spotlight") {
        wrong = spotlight(before, after);
    }
    if (!wrong) return std::nullopt;
    // The message adds the command, the focused id (0 for none), the Workspace and the arrangement
    // before the command.
    return fmt::format(
        "{} ({} focused, Workspace {}: {}): {}", command, before.focused.value_or(0), before.space + 1,
        [&] {
            std::string all;
            for (const auto& [uuid, columns] : arrangement(before, before.space))
                all += uuid + " " + text(columns) + " ";
            return all;
        }(),
        *wrong);
}

std::optional<uint32_t> nearestByTheRules(CGRect from, Direction direction, const WindowFrames& candidates,
                                          CGFloat tolerance) {
    // The strict pass runs first; the loose pass is tried only when nothing qualifies strictly.
    for (bool strict : {true, false}) {
        std::optional<std::pair<uint32_t, Score>> best;
        for (const auto& [key, frame] : candidates) {
            if (!qualifies(from, frame, direction, strict, tolerance)) continue;
            Score score = scored(from, frame, direction);
            // Since better is strict, a full tie keeps the candidate that came earlier in the
            // map's order.
            if (!best || better(score, best->second)) best = {key, score};
        }
        if (best) return best->first;
    }
    return std::nullopt;
}

}  // namespace corvalen::sessions
