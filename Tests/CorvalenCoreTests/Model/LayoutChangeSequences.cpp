// The steps of the property test that change a layout other than by adding a
// window: removal, replacement, swaps, restoring, moves, every resize, Tidy,
// Focus mode, adoption and edge drags, each checked for what its result promises.

#include <cmath>
#include <limits>
#include <set>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/LayoutSequences.h"

namespace corvalen::sequences {

namespace {

// Fed into amounts, sizes and pointer positions to check that the operations withstand values that
// are not finite.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// The most frames one visible-change search may compute.
constexpr int framesPerSearch = 44;

// Six fixed decimals, as std::to_string gives them, so 1e-7 shows as 0.000000 in a step's
// description.
std::string number(double value) { return std::to_string(value); }

std::string window(uint32_t id) { return std::to_string(id); }

// The layout with the single-window fields of `reference`: the only fields a
// false resize or adoption of a centred window may still have changed.
Layout withSingleStateOf(Layout layout, const Layout& reference) {
    layout.singleScale = reference.singleScale;
    layout.singleHeight = reference.singleHeight;
    layout.singleOwner = reference.singleOwner;
    return layout;
}

// Compares whole layouts, so every field counts, including Focus mode, the area and the
// single-window fields.
void expectSame(const Layout& before, const Layout& after, const std::string& what, Violations& violations) {
    if (after != before) violations.push_back(what + " changed the layout");
}

void expectSameWindows(const Layout& before, const Layout& after, const std::string& what,
                       Violations& violations) {
    // Compared as multisets: order may change, but a window lost, added or duplicated is caught.
    std::vector<uint32_t> was = before.windows(), is = after.windows();
    if (std::multiset<uint32_t>(was.begin(), was.end()) != std::multiset<uint32_t>(is.begin(), is.end()))
        violations.push_back(what + " changed the windows");
}

// Mostly the steps the tiler and the practice desktop take, at times a wild one.
double randomAmount(Random& random) {
    // One draw in ten gives 0 or NaN, one gives any value in ±1.5, and one gives 1e-7 or
    // -infinity. The other seven in ten pick 0.08, -0.08 or 0.05.
    switch (uniformInt(random, 0, 9)) {
        case 0: return chance(random, 0.5) ? 0.0 : notANumber;
        case 1: return uniformReal(random, -1.5, 1.5);
        case 2: return chance(random, 0.5) ? 1e-7 : -infinity;
        default: {
            const double steps[] = {0.08, -0.08, 0.05};
            return steps[uniformInt(random, 0, 2)];
        }
    }
}

// Picks one of the enumeration's values 0 to 3 with equal chance.
Direction randomDirection(Random& random) { return static_cast<Direction>(uniformInt(random, 0, 3)); }

std::string removeWindow(World& world, Random& random, Violations& violations) {
    const uint32_t id = someWindow(world, random);
    const Layout before = world.layout;
    // A removal must take out exactly that window and end Focus mode.
    if (world.layout.remove(id)) {
        if (world.layout.contains(id) || world.layout.windowCount() != before.windowCount() - 1 ||
            world.layout.spotlight)
            violations.push_back("remove did not take out just the window and end Focus mode");
    } else {
        // A failed remove may still drop a grid memory made by that placeholder, so the expected
        // layout drops it too before the comparison.
        Layout expected = before;
        if (expected.beforeGrid && expected.beforeGrid->placeholder == id) expected.beforeGrid.reset();
        expectSame(expected, world.layout, "a failed remove", violations);
    }
    return "remove " + window(id);
}

std::string replaceWindow(World& world, Random& random, Violations& violations) {
    const uint32_t old = someWindow(world, random);
    // About 20% of the time the new id is some window, often one already in the layout, which
    // should be refused. About 24% of the time it is a fresh placeholder and 56% a fresh window.
    // Both counters advance, so fresh ids are never reused.
    const uint32_t with = chance(random, 0.2)   ? someWindow(world, random)
                          : chance(random, 0.3) ? Placeholder::id(world.placeholders++)
                                                : world.nextWindow++;
    const Layout before = world.layout;
    if (!world.layout.replace(old, with)) {
        expectSame(before, world.layout, "a failed replace", violations);
        return "replace " + window(old) + " with " + window(with) + ": refused";
    }
    // The count must stay the same and the spotlight must follow the old window to the new one.
    if (world.layout.contains(old) || !world.layout.contains(with) ||
        world.layout.windowCount() != before.windowCount() ||
        world.layout.spotlight != (before.spotlight == old ? with : before.spotlight))
        violations.push_back("replace did not put the new window in the old one's place");
    // Filling a placeholder also drops the grid it made, as the tiler does.
    if (world.layout.beforeGrid && world.layout.beforeGrid->placeholder == old)
        world.layout.beforeGrid.reset();
    return "replace " + window(old) + " with " + window(with);
}

std::string swapWindows(World& world, Random& random, Violations& violations) {
    const uint32_t a = someWindow(world, random), b = someWindow(world, random);
    const Layout before = world.layout;
    // On success the windows must be unchanged as a multiset, and a must now sit where b was.
    if (world.layout.swap(a, b)) {
        expectSameWindows(before, world.layout, "swap", violations);
        if (world.layout.position(a) != before.position(b))
            violations.push_back("swap did not exchange the places");
    } else {
        expectSame(before, world.layout, "a failed swap", violations);
    }
    return "swap " + window(a) + " and " + window(b);
}

// Takes a window out, changes the layout some more, and puts it back by the
// place it had.
std::string restoreWindow(World& world, Random& random, Violations& violations) {
    // `older` is the snapshot `restore` works from. The window is removed only 80% of the time, so
    // restore also meets windows that are still present.
    const Layout older = world.layout;
    const uint32_t id = someWindow(world, random);
    if (chance(random, 0.8)) world.layout.remove(id);
    if (chance(random, 0.5)) world.layout.remove(someWindow(world, random));
    if (chance(random, 0.3)) world.layout.move(someWindow(world, random), randomDirection(random));
    // `before` is the layout after the extra changes, so a refusal must leave exactly that.
    const Layout before = world.layout;
    if (!world.layout.restore(id, older)) {
        expectSame(before, world.layout, "a failed restore", violations);
        return "restore " + window(id) + ": refused";
    }
    auto at = world.layout.position(id);
    auto then = older.position(id);
    // The window must come back alone and Focus mode must end. Its row share must also equal the
    // one it had in `older`.
    if (!at || world.layout.windowCount() != before.windowCount() + 1 || world.layout.spotlight)
        violations.push_back("restore did not add just the window and end Focus mode");
    else if (world.layout.columns[at->column].weights[at->row] !=
             older.columns[then->column].weights[then->row])
        violations.push_back("restore did not bring the window's old row share back");
    return "restore " + window(id);
}

std::string moveWindow(World& world, Random& random, Violations& violations) {
    const uint32_t id = someWindow(world, random);
    const Direction direction = randomDirection(random);
    const Layout before = world.layout;
    Layout::MoveResult result = world.layout.move(id, direction);
    // A move that hits the edge may only have turned Focus mode off, so it is compared with
    // `before` minus its spotlight.
    Layout withoutFocus = before;
    withoutFocus.spotlight.reset();
    switch (result) {
        case Layout::MoveResult::notFound:
            expectSame(before, world.layout, "a move of a missing window", violations);
            break;
        case Layout::MoveResult::edge:
            expectSame(withoutFocus, world.layout, "a move at the edge", violations);
            break;
        case Layout::MoveResult::moved:
            expectSameWindows(before, world.layout, "a move", violations);
            if (world.layout.spotlight) violations.push_back("a move left Focus mode on");
            // A real move must change more than clearing the spotlight would.
            if (world.layout == withoutFocus) violations.push_back("a move changed nothing");
            break;
    }
    return "move " + window(id) + " " + std::string(rawValue(direction));
}

// The plain resizes: a false result may only have changed a centred window's
// single-window fields.
std::string resizePlainly(World& world, Random& random, Violations& violations) {
    const uint32_t id = someWindow(world, random);
    const double amount = randomAmount(random);
    const Layout before = world.layout;
    bool changed = false;
    std::string what;
    // The three plain resize overloads are chosen equally: by amount alone, along one axis within
    // the display, or toward a direction.
    switch (uniformInt(random, 0, 2)) {
        case 0:
            changed = world.layout.resize(id, amount);
            what = "resize " + window(id) + " by " + number(amount);
            break;
        case 1: {
            const bool horizontal = chance(random, 0.5);
            changed = world.layout.resize(id, amount, horizontal, world.display, world.gap);
            what = "resize " + window(id) + (horizontal ? " across" : " down") + " by " + number(amount);
            break;
        }
        default: {
            const Direction toward = randomDirection(random);
            changed = world.layout.resize(id, toward, amount, world.display, world.gap);
            what = "push " + window(id) + " " + std::string(rawValue(toward)) + " by " + number(amount);
        }
    }
    if (changed) {
        expectSameWindows(before, world.layout, what, violations);
        if (world.layout.spotlight != before.spotlight) violations.push_back(what + " changed Focus mode");
    } else {
        // For a window shown centred, the single-window fields are copied from the result, so only
        // the other fields must match `before`.
        const bool centred = before.contains(id) && before.showsCentered(id);
        expectSame(centred ? withSingleStateOf(before, world.layout) : before, world.layout,
                   "a failed " + what, violations);
    }
    return what;
}

std::optional<CGRect> frameIn(const World& world, uint32_t id) {
    // Computes every frame with the learned limits. A window that has no frame there gives
    // nullopt.
    WindowFrames frames = world.layout.frames(world.display, world.gap, world.limits);
    auto found = frames.find(id);
    return found == frames.end() ? std::nullopt : std::optional(found->second);
}

// The limit-aware resizes: a change must show, a refusal change nothing, and
// no search compute frames more than 44 times.
std::string resizeVisibly(World& world, Random& random, Violations& violations) {
    const uint32_t id = someWindow(world, random);
    const double amount = randomAmount(random);
    const Layout before = world.layout;
    // The frame before the resize, compared below to decide whether the change showed.
    const std::optional<CGRect> shown = frameIn(world, id);
    Layout::FrameTally tally;
    bool changed = false;
    std::string what;
    if (chance(random, 0.5)) {
        changed = world.layout.resize(id, amount, world.display, world.gap, world.limits, &tally);
        what = "visibly resize " + window(id) + " by " + number(amount);
    } else {
        const Direction toward = randomDirection(random);
        changed = world.layout.resize(id, toward, amount, world.display, world.gap, world.limits, &tally);
        what = "visibly push " + window(id) + " " + std::string(rawValue(toward)) + " by " + number(amount);
    }
    // Each call may run at most two searches of at most 44 frame computations each. The message
    // reports the total count.
    if (tally.mostInOneSearch > framesPerSearch || tally.searches > 2)
        violations.push_back(what + " computed frames " + std::to_string(tally.frames) + " times in " +
                             std::to_string(tally.searches) + " searches");
    // Amounts far below a step search too coarsely to promise a visible change.
    if (!changed) {
        expectSame(before, world.layout, "a failed " + what, violations);
    } else if (std::optional<CGRect> now = frameIn(world, id);
               std::abs(amount) >= 0.01 && (!shown || !now ||
                                            (std::abs(now->size.width - shown->size.width) < 1 &&
                                             std::abs(now->size.height - shown->size.height) < 1))) {
        violations.push_back(what + " changed nothing visible");
    }
    return what;
}

std::string balance(World& world, Random&, Violations& violations) {
    const Layout before = world.layout;
    world.layout.balance();
    // Tidy must give the same columns, each rebuilt from its windows alone with even shares. It
    // must keep Focus mode and the grid memory. Every other field must be what `Layout(columns)`
    // leaves it.
    Layout expected = Layout(before.columns);
    for (Column& column : expected.columns) column = Column(column.windows);
    expected.spotlight = before.spotlight;
    expected.beforeGrid = before.beforeGrid;
    expectSame(expected, world.layout, "Tidy, beyond evening out,", violations);
    return "balance";
}

std::string toggleSpotlight(World& world, Random& random, Violations& violations) {
    const uint32_t id = someWindow(world, random);
    const Layout before = world.layout;
    const bool toggled = world.layout.toggleSpotlight(id);
    // Focus mode can start only with two or more windows and a window in the layout. When it is
    // on, the toggle always succeeds by turning it off.
    const bool canEnter = before.windowCount() >= 2 && before.contains(id);
    if (toggled != (before.spotlight || canEnter) ||
        world.layout.spotlight != (before.spotlight || !canEnter ? std::nullopt : std::optional(id)))
        violations.push_back("the Focus toggle went wrong");
    std::vector<uint32_t> shelved = world.layout.shelved();
    // While Focus mode is on, the Shelf must hold every window but the spotlight, and not the
    // spotlight itself.
    if (world.layout.spotlight && (shelved.size() + 1 != world.layout.windows().size() ||
                                   std::ranges::find(shelved, *world.layout.spotlight) != shelved.end()))
        violations.push_back("the Shelf does not hold every other window");
    return "toggle Focus mode with " + window(id);
}

std::string adopt(World& world, Random& random, Violations& violations) {
    const uint32_t id = someWindow(world, random);
    CGSize size;
    // Mostly a size within 300 points of the window's current frame on each axis. Otherwise, half
    // the time on each axis, a NaN width or an infinite height, else a wide random value that may
    // be negative.
    if (std::optional<CGRect> frame = frameIn(world, id); frame && chance(random, 0.8))
        size = {frame->size.width + uniformInt(random, -300, 300),
                frame->size.height + uniformInt(random, -300, 300)};
    else
        size = {chance(random, 0.5) ? notANumber : uniformReal(random, -100, 1e6),
                chance(random, 0.5) ? infinity : uniformReal(random, -100, 5000)};
    const Layout before = world.layout;
    // A refused adoption may still have stored new fractions for a centred window, as with a
    // resize. In every case the set of windows must stay the same.
    if (!world.layout.adopt(id, size, world.display, world.gap)) {
        const bool centred = before.contains(id) && before.showsCentered(id);
        expectSame(centred ? withSingleStateOf(before, world.layout) : before, world.layout,
                   "a failed adoption", violations);
    }
    expectSameWindows(before, world.layout, "an adoption", violations);
    return "adopt " + number(size.width) + " x " + number(size.height) + " for " + window(id);
}

Layout::Handle randomHandle(Random& random) {
    // Values 0 and 1 become the two sides and 2 means no side, so one handle in nine has no side
    // at all.
    auto side = [&]() -> std::optional<Layout::Handle::Side> {
        int pick = uniformInt(random, 0, 2);
        if (pick == 2) return std::nullopt;
        return static_cast<Layout::Handle::Side>(pick);
    };
    return {side(), side()};
}

// An edge drag that the tiler keeps when the pointer is let go.
std::string dragEdge(World& world, Random& random, Violations& violations) {
    const uint32_t id = someWindow(world, random);
    const Layout::Handle handle = randomHandle(random);
    const CGRect& display = world.display;
    // The pointer may land up to 300 points beyond the display on any side, and 2% of the time its
    // x is NaN.
    CGPoint to{uniformReal(random, display.minX() - 300, display.maxX() + 300),
               uniformReal(random, display.minY() - 300, display.maxY() + 300)};
    if (chance(random, 0.02)) to.x = notANumber;
    std::optional<Layout> dragged =
        world.layout.dragged(id, handle, to, world.display, world.gap, world.limits);
    std::string what = "drag an edge of " + window(id) + " to " + number(to.x) + ", " + number(to.y);
    if (!dragged) return what + ": none";
    // Only an arrangement that holds the window may give a result.
    if (!world.layout.isArrangement() || !world.layout.contains(id))
        violations.push_back("a drag outside an arrangement gave a layout");
    // Copying the current shares and area back onto the result leaves, in any difference found
    // next, only what a drag must not touch.
    Layout shapeOnly = *dragged;
    for (std::size_t c = 0; c < shapeOnly.columns.size(); ++c) {
        shapeOnly.columns[c].weight = world.layout.columns[c].weight;
        shapeOnly.columns[c].weights = world.layout.columns[c].weights;
    }
    shapeOnly.area = world.layout.area;
    expectSame(world.layout, shapeOnly, "a drag, beyond its shares and area,", violations);
    if (const auto& area = dragged->area) {
        std::vector<uint32_t> windows = dragged->windows();
        // The comparisons are negated so that a NaN width or height fails them too. An area must
        // cover exactly the layout's windows, with each fraction between `smallestArea` and 1.
        if (area->windows != std::set<uint32_t>(windows.begin(), windows.end()) ||
            !(Layout::smallestArea <= area->width && area->width <= 1) ||
            !(Layout::smallestArea <= area->height && area->height <= 1))
            violations.push_back("a drag made an area that is no area of its windows");
    }
    // The drag is kept, as the tiler keeps it when the pointer is let go, so later steps build on
    // it.
    world.layout = *dragged;
    return what;
}

}  // namespace

// The weights are relative to those of every operation that `layoutOperations()` gathers with
// these, so here removal is drawn four times as often as Tidy.
std::vector<Operation> changingOperations() {
    return {{2, removeWindow},    {1, replaceWindow}, {1, swapWindows},   {1, restoreWindow},
            {2, moveWindow},      {2, resizePlainly}, {2, resizeVisibly}, {0.5, balance},
            {1, toggleSpotlight}, {1, adopt},         {2, dragEdge}};
}

}  // namespace corvalen::sequences
