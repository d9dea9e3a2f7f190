/*
 * Builds random worlds, each a display, a gap, per-window size limits and a layout, along with the
 * operations the property test applies to them. Every operation draws from the shared Random,
 * changes the world, may add violations of its own and returns a line for the replay history.
 * invariantViolations adds checks on the arrangement area and the frames to
 * Layout::verifyInvariants. Frames must be whole, one per window, inside the inset display, and
 * free of overlap once the layout has room enough that this must hold. Window ids come from
 * world.nextWindow and placeholder ids from world.placeholders; both only grow.
 */
#include "CorvalenCoreTests/LayoutSequences.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <set>

#include "CorvalenCore/ColumnLimits.h"
#include "CorvalenCore/Placeholder.h"

namespace corvalen::sequences {

namespace {

CGRect randomDisplay(Random& random) {
    // Displays stay tiny in 15% of draws, down to zero size, to reach the cramped frame cases;
    // origins may be negative.
    bool tiny = chance(random, 0.15);
    return CGRect(uniformInt(random, -3000, 3000), uniformInt(random, -1500, 1500),
                  tiny ? uniformInt(random, 0, 400) : uniformInt(random, 400, 6000),
                  tiny ? uniformInt(random, 0, 300) : uniformInt(random, 300, 3400));
}

// Whole numbers whose ranges overlap, so that minima above maxima turn up too.
SizeLimits randomLimits(Random& random) {
    // Each bound is present 40% of the time; since the ranges overlap, a minimum can exceed its
    // maximum.
    auto bound = [&](int least, int most) {
        return chance(random, 0.4) ? std::optional<CGFloat>(uniformInt(random, least, most)) : std::nullopt;
    };
    return {bound(100, 1400), bound(250, 2600), bound(80, 900), bound(150, 1800)};
}

// Mostly a fresh window, at times a placeholder, at times one already there.
uint32_t windowToInsert(World& world, Random& random) {
    // Kinds 0–1 (20%) give a new placeholder, kind 2 (10%) a window from someWindow that may
    // already be present or absent, and the rest a fresh id, 30% of them with limits.
    int kind = uniformInt(random, 0, 9);
    if (kind < 2) return Placeholder::id(world.placeholders++);
    if (kind < 3) return someWindow(world, random);
    uint32_t window = world.nextWindow++;
    if (chance(random, 0.3)) world.limits[window] = randomLimits(random);
    return window;
}

void checkInserted(const Layout& before, const Layout& after, uint32_t window, Violations& violations) {
    // A present window must leave the layout untouched; otherwise it must appear, the count must
    // rise by exactly one and Focus mode must end.
    if (before.contains(window)) {
        if (after != before) violations.push_back("inserting a present window changed the layout");
    } else if (!after.contains(window) || after.windowCount() != before.windowCount() + 1 ||
               after.spotlight) {
        violations.push_back("the insertion did not add just the window and end Focus mode");
    }
}

std::string insertNear(World& world, Random& random, Violations& violations) {
    uint32_t window = windowToInsert(world, random);
    // No neighbour 30% of the time; someWindow may also return an id that is absent.
    auto near = chance(random, 0.7) ? std::optional(someWindow(world, random)) : std::nullopt;
    // The tiler's cap is a column per 800 points, 1 to 4.
    int cap = chance(random, 0.5) ? std::clamp(static_cast<int>(world.display.width() / 800), 1, 4)
                                  : uniformInt(random, -1, 5);
    // About 40% of the time the room matches the display inset by 16 with a gap of 8, 30% it is
    // random, and 30% there is none.
    std::optional<Layout::Room> room;
    if (chance(random, 0.4))
        room = Layout::Room{{world.display.width() - 16, world.display.height() - 16}, 8};
    else if (chance(random, 0.5))
        room = Layout::Room{{uniformReal(random, 0, 4000), uniformReal(random, 0, 2500)},
                            uniformReal(random, 0, 20)};
    Layout before = world.layout;
    world.layout.insert(window, near, cap, world.limits, room);
    checkInserted(before, world.layout, window, violations);
    return "insert " + std::to_string(window) + " near " + (near ? std::to_string(*near) : "none") + " cap " +
           std::to_string(cap) + (room ? " with room" : "");
}

std::string insertEntering(World& world, Random& random, Violations& violations) {
    uint32_t window = windowToInsert(world, random);
    auto direction = static_cast<Direction>(uniformInt(random, 0, 3));
    // Non-finite and huge positions check that insert copes with any x.
    const double wild[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -1e300, 1e300};
    double relativeX = chance(random, 0.1) ? wild[uniformInt(random, 0, 3)] : uniformReal(random, -0.2, 1.2);
    Layout before = world.layout;
    world.layout.insert(window, direction, relativeX);
    checkInserted(before, world.layout, window, violations);
    return "insert " + std::to_string(window) + " entering " + std::string(rawValue(direction)) + " at " +
           std::to_string(relativeX);
}

// Either new limits for some window (possibly an absent id) or a new display with a gap from 0 to
// 13.
std::string changeSurroundings(World& world, Random& random, Violations&) {
    if (chance(random, 0.5)) {
        uint32_t window = someWindow(world, random);
        world.limits[window] = randomLimits(random);
        return "limits of " + std::to_string(window);
    }
    world.display = randomDisplay(random);
    world.gap = uniformInt(random, 0, 13);
    return "display " + std::to_string(world.display.width()) + " x " +
           std::to_string(world.display.height()) + " gap " + std::to_string(world.gap);
}

// Stand-in for the operations that make the single-window state, Focus mode
// and arrangement areas, so that frames meet every case.
std::string setViewState(World& world, Random& random, Violations&) {
    Layout& layout = world.layout;
    // With fewer than two windows nothing is set, and the history records that.
    if (layout.windowCount() < 2) return "no view state";
    std::vector<uint32_t> windows = layout.windows();
    switch (uniformInt(random, 0, 2)) {
        case 0:
            // The owner may be an id that is not in the layout.
            layout.singleOwner = someWindow(world, random);
            layout.singleScale = uniformReal(random, 0.2, 1);
            layout.singleHeight =
                chance(random, 0.5) ? std::optional(uniformReal(random, 0.15, 1)) : std::nullopt;
            return "single state";
        case 1:
            // The spotlight always goes to a present window.
            layout.spotlight = windows[static_cast<std::size_t>(
                uniformInt(random, 0, static_cast<int>(windows.size()) - 1))];
            return "Focus mode on " + std::to_string(*layout.spotlight);
        default:
            // The area lists exactly the present windows, so the area check in invariantViolations
            // holds until the windows change.
            layout.area = Layout::Area{.width = uniformReal(random, 0.2, 1),
                                       .height = uniformReal(random, 0.2, 1),
                                       .windows = {windows.begin(), windows.end()}};
            return "arrangement area";
    }
}

// NaN and infinities are never whole.
bool isWhole(CGFloat value) { return std::isfinite(value) && std::floor(value) == value; }

bool isWhole(const CGRect& rect) {
    return isWhole(rect.origin.x) && isWhole(rect.origin.y) && isWhole(rect.size.width) &&
           isWhole(rect.size.height);
}

// Whether each weighted share of `length` covers its entry's minimum and 80
// points, so that nothing is squeezed and the tiles must fit.
bool sharesCover(CGFloat length, const std::vector<double>& weights, const std::vector<CGFloat>& minima) {
    double sum = 0;
    for (double weight : weights) sum += weight;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (length * weights[i] / sum < std::max(minima[i], 80.0)) return false;
    return true;
}

bool isRoomy(const World& world, const CGRect& inner) {
    const Layout& layout = world.layout;
    // Below 420 by 80 points no frame rule is demanded.
    if (inner.size.width < 420 || inner.size.height < 80) return false;
    // A lone window always counts as roomy.
    if (layout.windowCount() == 1) return true;
    if (layout.spotlight)  // the Shelf's cards, at most 420 wide, share the height
        return inner.size.height >= static_cast<CGFloat>(layout.windowCount()) * (1 + world.gap);
    // Columns are measured within the arrangement area, not the whole inset display.
    CGRect space = layout.arrangementArea(inner);
    std::vector<double> weights;
    std::vector<CGFloat> minima;
    for (const Column& column : layout.columns) {
        weights.push_back(column.weight);
        // The column's minimum width comes from largestKnownBound, or 0 when it gives none.
        minima.push_back(largestKnownBound(column, world.limits, &SizeLimits::minWidth).value_or(0));
        std::vector<CGFloat> rowMinima;
        for (uint32_t window : column.windows)
            rowMinima.push_back(knownBound(world.limits, window, &SizeLimits::minHeight).value_or(0));
        auto gaps = static_cast<CGFloat>(column.windows.size()) - 1;
        // Any column whose rows cannot cover their minima makes the layout not roomy.
        if (!sharesCover(space.height() - world.gap * gaps, column.weights, rowMinima)) return false;
    }
    auto gaps = static_cast<CGFloat>(layout.columns.size()) - 1;
    return sharesCover(space.width() - world.gap * gaps, weights, minima);
}

void checkFrames(const World& world, Violations& violations) {
    WindowFrames frames = world.layout.frames(world.display, world.gap, world.limits);
    // Extra frames, such as ones for absent windows, show up as a count mismatch.
    if (frames.size() != static_cast<std::size_t>(world.layout.windowCount()))
        violations.push_back("frames are not one per window");
    for (uint32_t window : world.layout.windows())
        if (!frames.contains(window)) violations.push_back("no frame for " + std::to_string(window));
    // Frames must lie within the display inset by the gap on every side.
    CGRect inner = world.display.insetBy(world.gap, world.gap);
    bool roomy = isRoomy(world, inner);
    for (const auto& [window, frame] : frames) {
        // The display, gap and limits are whole numbers, so every frame must be.
        if (!isWhole(frame)) violations.push_back("frame of " + std::to_string(window) + " is not whole");
        bool inside = frame.size.width >= 0 && frame.size.height >= 0 && frame.minX() >= inner.minX() &&
                      frame.maxX() <= inner.maxX() && frame.minY() >= inner.minY() &&
                      frame.maxY() <= inner.maxY();
        // Containment is demanded only when the layout is roomy and the window has no limits
        // entry.
        if (roomy && !world.limits.contains(window) && !inside)
            violations.push_back("frame of " + std::to_string(window) + " leaves the display");
    }
    // Where every window's minimum fits, no tile covers another (the Shelf's cards of
    // Focus mode stand beside the Focus window by their own rules).
    if (!roomy || world.layout.spotlight) return;
    // Every pair is compared once; an intersection only counts when it has positive width and
    // height, so tiles that share an edge pass.
    for (auto a = frames.begin(); a != frames.end(); ++a)
        for (auto b = std::next(a); b != frames.end(); ++b)
            if (CGRect both = a->second.intersection(b->second);
                !both.isNull() && both.width() > 0 && both.height() > 0)
                violations.push_back("frames of " + std::to_string(a->first) + " and " +
                                     std::to_string(b->first) + " overlap");
}

}  // namespace

int uniformInt(Random& random, int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(random);
}

double uniformReal(Random& random, double least, double most) {
    return std::uniform_real_distribution<double>(least, most)(random);
}

bool chance(Random& random, double probability) { return std::bernoulli_distribution(probability)(random); }

uint32_t someWindow(const World& world, Random& random) {
    std::vector<uint32_t> windows = world.layout.windows();
    // With no windows, or 10% of the time, the result is an id 1000 past the next one issued, so
    // operations also meet an absent window.
    if (windows.empty() || chance(random, 0.1)) return world.nextWindow + 1000;
    return windows[static_cast<std::size_t>(uniformInt(random, 0, static_cast<int>(windows.size()) - 1))];
}

World randomWorld(Random& random) {
    World world{.display = randomDisplay(random)};
    // Half the worlds start with an empty layout.
    if (chance(random, 0.5)) return world;
    // 1 to 6 columns of 1 to 4 rows, with weights between Layout::minFraction and 4.
    for (int c = uniformInt(random, 1, 6); c > 0; --c) {
        std::vector<uint32_t> windows;
        std::vector<double> weights;
        for (int r = uniformInt(random, 1, 4); r > 0; --r) {
            windows.push_back(world.nextWindow++);
            weights.push_back(uniformReal(random, Layout::minFraction, 4));
        }
        world.layout.columns.emplace_back(windows, weights, uniformReal(random, Layout::minFraction, 4));
    }
    return world;
}

std::vector<Operation> layoutOperations() {
    std::vector<Operation> operations = {
        {6, insertNear}, {2, insertEntering}, {2, changeSurroundings}, {1, setViewState}};
    for (Operation& operation : changingOperations()) operations.push_back(std::move(operation));
    return operations;
}

Violations invariantViolations(const World& world) {
    const Layout& layout = world.layout;
    Violations violations = layout.verifyInvariants();
    CGRect inner = world.display.insetBy(world.gap, world.gap);
    const std::vector<uint32_t> windows = layout.windows();
    // When the arrangement area narrows the inset display, the stored area's window set must equal
    // the windows present.
    if (layout.arrangementArea(inner) != inner &&
        layout.area->windows != std::set<uint32_t>(windows.begin(), windows.end()))
        violations.push_back("an arrangement area applies to windows it was not made for");
    // The frame checks append to the same list.
    checkFrames(world, violations);
    return violations;
}

}  // namespace corvalen::sequences
