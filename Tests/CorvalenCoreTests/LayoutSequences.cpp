/*
 * Builds random worlds of a layout, display, gap and per-window size limits, together with random
 * operations on them, so that long random sequences can be run against the layout and checked
 * after every step. Each operation takes the world, the random source and a list of violations,
 * mutates the world and returns a line describing what it did; the insertions also check their own
 * promises through checkInserted. invariantViolations then checks the column structure, window
 * uniqueness, the Focus window and the grid undo record, and finally the frames. The frame checks
 * are conditional: wholeness is demanded only when every input is whole, and containment only when
 * the display is roomy.
 */
#include "CorvalenCoreTests/LayoutSequences.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "CorvalenCore/ColumnLimits.h"
#include "CorvalenCore/Placeholder.h"

namespace corvalen::sequences {

namespace {

std::string describe(const CGRect& rect) {
    std::ostringstream out;
    out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", "
        << rect.size.height << ")";
    return out.str();
}

// An empty optional prints as "none" so descriptions stay readable when no window is named.
std::string describe(std::optional<uint32_t> window) {
    return window ? std::to_string(*window) : "none";
}

// The tiler's cap: a column per 800 points of width, 1 to 4.
int tilersCap(CGFloat width) { return std::clamp(static_cast<int>(width / 800), 1, 4); }

// Each of the three cases is equally likely: no room, the display less 16 points each way with gap
// 8, or an arbitrary area and gap that need not match the display at all.
std::optional<Layout::Room> randomRoom(const World& world, Random& random) {
    switch (uniformInt(random, 0, 2)) {
        case 0: return std::nullopt;
        case 1: return Layout::Room{{world.display.width() - 16, world.display.height() - 16}, 8};
        default:
            return Layout::Room{{uniformReal(random, 0, 4000), uniformReal(random, 0, 2500)},
                                uniformReal(random, 0, 20)};
    }
}

// The window an insertion adds: mostly a fresh one, at times a placeholder, at
// times one already there.
uint32_t windowToInsert(World& world, Random& random) {
    // Kinds 0 and 1 (20%) give a new placeholder and kind 2 (10%) an existing window; on an empty
    // layout kind 2 falls through to a fresh id.
    int kind = uniformInt(random, 0, 9);
    // Advancing placeholderCount gives each placeholder a new id.
    if (kind < 2) return Placeholder::id(world.placeholderCount++);
    if (kind < 3 && !world.layout.isEmpty()) return someWindow(world, random);
    return world.nextWindow++;
}

// What an insertion promises beyond the invariants.
void checkInserted(const Layout& before, const Layout& after, uint32_t window,
                   Violations& violations) {
    // Inserting a window already present must leave the layout equal, and none of the later
    // promises apply.
    if (before.contains(window)) {
        if (after != before) violations.push_back("inserting a present window changed the layout");
        return;
    }
    if (!after.contains(window)) violations.push_back("the inserted window is missing");
    if (after.windowCount() != before.windowCount() + 1)
        violations.push_back("the insertion did not add exactly one window");
    if (after.spotlight) violations.push_back("the insertion left Focus mode on");
}

std::string insertNear(World& world, Random& random, Violations& violations) {
    uint32_t window = windowToInsert(world, random);
    // Limits are set before the insertion so that insert sees them in world.limits.
    if (chance(random, 0.3)) world.limits[window] = randomLimits(random);
    std::optional<uint32_t> near;
    // someWindow may also return an id that is not in the layout, so an absent neighbour is
    // exercised too.
    if (chance(random, 0.7)) near = someWindow(world, random);
    // Half the time the cap a tiler would use; otherwise any value from -1 to 5, zero and negative
    // caps included.
    int maxColumns = chance(random, 0.5) ? tilersCap(world.display.width()) : uniformInt(random, -1, 5);
    std::optional<Layout::Room> room = randomRoom(world, random);

    Layout before = world.layout;
    world.layout.insert(window, near, maxColumns, world.limits, room);
    checkInserted(before, world.layout, window, violations);
    std::ostringstream out;
    out << "insert " << window << " near " << describe(near) << " cap " << maxColumns << " room ";
    if (room)
        out << room->area.width << " x " << room->area.height << " gap " << room->gap;
    else
        out << "none";
    return out.str();
}

std::string insertEntering(World& world, Random& random, Violations& violations) {
    uint32_t window = windowToInsert(world, random);
    auto direction = static_cast<Direction>(uniformInt(random, 0, 3));
    const double wild[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -1e300, 1e300};
    // One time in ten a NaN, infinite or enormous position; otherwise a position that may fall
    // slightly outside 0 to 1.
    double relativeX = chance(random, 0.1) ? wild[uniformInt(random, 0, 3)]
                                           : uniformReal(random, -0.2, 1.2);
    Layout before = world.layout;
    world.layout.insert(window, direction, relativeX);
    checkInserted(before, world.layout, window, violations);
    return "insert " + std::to_string(window) + " entering " + std::string(rawValue(direction)) +
           " at " + std::to_string(relativeX);
}

std::string learnLimits(World& world, Random& random, Violations&) {
    uint32_t window = someWindow(world, random);
    // Forgetting a window that had no limits leaves the map unchanged.
    if (chance(random, 0.2)) {
        world.limits.erase(window);
        return "forget limits of " + std::to_string(window);
    }
    world.limits[window] = randomLimits(random);
    return "learn limits of " + std::to_string(window);
}

std::string moveToDisplay(World& world, Random& random, Violations&) {
    world.display = randomDisplay(random);
    // The gap is 0, 4, 8 or 12 points, plus 1 a fifth of the time, so odd gaps occur; every gap is
    // still whole.
    world.gap = uniformInt(random, 0, 3) * 4 + (chance(random, 0.2) ? 1 : 0);
    return "display " + describe(world.display) + " gap " + std::to_string(world.gap);
}

// Stand-ins for the operations that set the single-window state, Focus mode
// and the arrangement area, so that every kind of frame is exercised.
std::string setSingleState(World& world, Random& random, Violations&) {
    Layout& layout = world.layout;
    // The owner may be a window outside the layout, which the layout must tolerate.
    layout.singleOwner = someWindow(world, random);
    layout.singleScale = uniformReal(random, 0.2, 1.0);
    layout.singleHeight = chance(random, 0.5) ? std::optional(uniformReal(random, 0.15, 1.0))
                                              : std::nullopt;
    return "single state for " + describe(layout.singleOwner);
}

std::string enterFocus(World& world, Random& random, Violations&) {
    // Returns without changing anything, so Focus mode is only ever set with two or more windows.
    if (world.layout.windowCount() < 2) return "no Focus mode with fewer than two windows";
    world.layout.spotlight = world.layout.windows()[static_cast<std::size_t>(
        uniformInt(random, 0, world.layout.windowCount() - 1))];
    return "Focus mode on " + describe(world.layout.spotlight);
}

std::string shrinkArrangement(World& world, Random& random, Violations&) {
    std::vector<uint32_t> windows = world.layout.windows();
    // The area lists every current window, with width and height fractions between 0.2 and 1.
    world.layout.area = Layout::Area{.width = uniformReal(random, 0.2, 1.0),
                                     .height = uniformReal(random, 0.2, 1.0),
                                     .windows = {windows.begin(), windows.end()}};
    return "arrangement area";
}

// NaN and infinities count as not whole.
bool isWhole(CGFloat value) { return std::isfinite(value) && std::floor(value) == value; }

bool isWhole(const CGRect& rect) {
    return isWhole(rect.origin.x) && isWhole(rect.origin.y) && isWhole(rect.size.width) &&
           isWhole(rect.size.height);
}

// Edges may touch the bounds; a negative width or height fails outright.
bool lies(const CGRect& frame, const CGRect& within) {
    return frame.size.width >= 0 && frame.size.height >= 0 && frame.minX() >= within.minX() &&
           frame.maxX() <= within.maxX() && frame.minY() >= within.minY() &&
           frame.maxY() <= within.maxY();
}

// Only when the display, the gap and every bound that is set are whole numbers must frames come
// out whole.
bool allWhole(const World& world) {
    if (!isWhole(world.display) || !isWhole(world.gap)) return false;
    return std::all_of(world.limits.begin(), world.limits.end(), [](const auto& entry) {
        for (auto bound : {&SizeLimits::minWidth, &SizeLimits::maxWidth, &SizeLimits::minHeight,
                           &SizeLimits::maxHeight})
            if (auto value = entry.second.*bound; value && !isWhole(*value)) return false;
        return true;
    });
}

// Whether every share of `length` already covers its entry's minimum and 80
// points, so that no entry is squeezed and the tiles must fit.
bool sharesCoverMinima(CGFloat length, const std::vector<double>& weights,
                       const std::vector<CGFloat>& minima) {
    // Weights are normalized by their sum; for length 1000 and weights {1, 3} the shares are 250
    // and 750, each compared with the larger of its minimum and 80.
    double sum = 0;
    for (double weight : weights) sum += weight;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (length * weights[i] / sum < std::max(minima[i], 80.0)) return false;
    return true;
}

// Whether the display is large enough that every column and row keeps at least
// 80 points and its minimum, where frames of windows without limits must lie
// inside the tiling rectangle.
bool isRoomy(const World& world, const CGRect& inner) {
    const Layout& layout = world.layout;
    // Below 420 by 80 points the layout is not expected to fit, whatever the windows.
    if (inner.size.width < 420 || inner.size.height < 80) return false;
    if (layout.windowCount() == 1) return true;
    if (layout.spotlight) {
        // Every window but the Focus window needs at least 1 point plus a gap of height; 5 windows
        // with gap 8 need 4 x 9 = 36 points.
        auto cards = static_cast<CGFloat>(layout.windowCount() - 1);
        return inner.size.height >= cards * (1 + world.gap);
    }
    // Shares are measured within the arrangement area, not the whole inner rectangle.
    CGRect space = layout.arrangementArea(inner);
    auto count = static_cast<CGFloat>(layout.columns.size());
    std::vector<double> columnWeights;
    std::vector<CGFloat> columnMinima;
    for (const Column& column : layout.columns) {
        columnWeights.push_back(column.weight);
        // A column's minimum width is the largest known minWidth among its windows, 0 when none is
        // known.
        columnMinima.push_back(
            largestKnownBound(column, world.limits, &SizeLimits::minWidth).value_or(0));
        std::vector<CGFloat> rowMinima;
        for (uint32_t window : column.windows)
            rowMinima.push_back(knownBound(world.limits, window, &SizeLimits::minHeight).value_or(0));
        // The rows of a column share its height less one gap between each pair of rows.
        CGFloat height = space.height() - world.gap * (static_cast<CGFloat>(column.windows.size()) - 1);
        if (!sharesCoverMinima(height, column.weights, rowMinima)) return false;
    }
    // The columns likewise share the width less one gap between each pair.
    return sharesCoverMinima(space.width() - world.gap * (count - 1), columnWeights, columnMinima);
}

void checkFrames(const World& world, Violations& violations) {
    const Layout& layout = world.layout;
    WindowFrames frames = layout.frames(world.display, world.gap, world.limits);
    std::vector<uint32_t> windows = layout.windows();
    // A count mismatch and each missing window are reported separately, so both extra and absent
    // frames show.
    if (frames.size() != windows.size())
        violations.push_back("frames gave " + std::to_string(frames.size()) + " frames for " +
                             std::to_string(windows.size()) + " windows");
    for (uint32_t window : windows)
        if (!frames.contains(window)) violations.push_back("no frame for " + std::to_string(window));

    bool whole = allWhole(world);
    CGRect inner = world.display.insetBy(world.gap, world.gap);
    bool roomy = isRoomy(world, inner);
    for (const auto& [window, frame] : frames) {
        if (whole && !isWhole(frame))
            violations.push_back("frame of " + std::to_string(window) + " is not whole: " +
                                 describe(frame));
        // Windows with limits are exempt, since a minimum size can force a frame past the inner
        // rectangle.
        if (roomy && !world.limits.contains(window) && !lies(frame, inner))
            violations.push_back("frame of " + std::to_string(window) + " " + describe(frame) +
                                 " leaves " + describe(inner));
    }
}

}  // namespace

int uniformInt(Random& random, int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(random);
}

double uniformReal(Random& random, double least, double most) {
    return std::uniform_real_distribution<double>(least, most)(random);
}

bool chance(Random& random, double probability) {
    return std::bernoulli_distribution(probability)(random);
}

uint32_t someWindow(const World& world, Random& random) {
    std::vector<uint32_t> windows = world.layout.windows();
    // For an empty layout, and one time in ten otherwise, the id is nextWindow, the next fresh id,
    // or 1000 above it.
    if (windows.empty() || chance(random, 0.1))
        return chance(random, 0.5) ? world.nextWindow : world.nextWindow + 1000;
    return windows[static_cast<std::size_t>(uniformInt(random, 0, static_cast<int>(windows.size()) - 1))];
}

CGRect randomDisplay(Random& random) {
    // Tiny displays (15%) may have zero width or height, and origins range into negative
    // coordinates.
    bool tiny = chance(random, 0.15);
    return CGRect(uniformInt(random, -3000, 3000), uniformInt(random, -1500, 1500),
                  tiny ? uniformInt(random, 0, 400) : uniformInt(random, 400, 6000),
                  tiny ? uniformInt(random, 0, 300) : uniformInt(random, 300, 3400));
}

SizeLimits randomLimits(Random& random) {
    auto bound = [&](int least, int most) -> std::optional<CGFloat> {
        // Each bound is present with probability 0.4, so most limits leave several bounds unset.
        if (!chance(random, 0.4)) return std::nullopt;
        return uniformInt(random, least, most);
    };
    // Ranges overlap so that a minimum above its maximum turns up too.
    return {bound(100, 1400), bound(250, 2600), bound(80, 900), bound(150, 1800)};
}

World randomWorld(Random& random) {
    World world;
    world.display = randomDisplay(random);
    world.gap = 8;
    // Half the worlds start with an empty layout.
    if (chance(random, 0.5)) return world;
    int columns = uniformInt(random, 1, 6);
    for (int c = 0; c < columns; ++c) {
        std::vector<uint32_t> windows;
        std::vector<double> weights;
        for (int r = uniformInt(random, 1, 4); r > 0; --r) {
            windows.push_back(world.nextWindow++);
            // Weights run from minFraction to 4 and are not normalized, so operations must cope
            // with arbitrary sums.
            weights.push_back(uniformReal(random, Layout::minFraction, 4));
        }
        world.layout.columns.emplace_back(windows, weights, uniformReal(random, Layout::minFraction, 4));
    }
    return world;
}

std::vector<Operation> layoutOperations() {
    return {
        {"insert near", 6, insertNear},
        {"insert entering", 2, insertEntering},
        {"learn limits", 1, learnLimits},
        {"move to display", 1, moveToDisplay},
        {"single state", 0.5, setSingleState},
        {"focus", 0.5, enterFocus},
        {"arrangement area", 0.5, shrinkArrangement},
    };
}

Violations invariantViolations(const World& world) {
    const Layout& layout = world.layout;
    Violations violations;
    std::set<uint32_t> seen;
    for (const Column& column : layout.columns) {
        // Every column must be non-empty and hold exactly one finite positive share per window.
        if (column.windows.empty()) violations.push_back("an empty column");
        if (column.weights.size() != column.windows.size())
            violations.push_back("a column's shares do not match its windows");
        if (!(std::isfinite(column.weight) && column.weight > 0))
            violations.push_back("a column weight is not finite and positive");
        for (double weight : column.weights)
            if (!(std::isfinite(weight) && weight > 0))
                violations.push_back("a row weight is not finite and positive");
        // The set collects windows across all columns, so a window repeated in two columns is
        // caught as well.
        for (uint32_t window : column.windows)
            if (!seen.insert(window).second)
                violations.push_back("window " + std::to_string(window) + " appears twice");
    }
    if (layout.spotlight && !layout.contains(*layout.spotlight))
        violations.push_back("the Focus window is not in the layout");
    // A grid undo record must name a placeholder id that is still in the layout.
    if (layout.beforeGrid && !(Placeholder::isPlaceholder(layout.beforeGrid->placeholder) &&
                               layout.contains(layout.beforeGrid->placeholder)))
        violations.push_back("the grid undo record names no placeholder of the layout");
    // Frames are checked last, after the structural rules.
    checkFrames(world, violations);
    return violations;
}

}  // namespace corvalen::sequences
