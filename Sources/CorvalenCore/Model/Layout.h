#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvalenCore/ClosedRange.h"
#include "CorvalenCore/Direction.h"
#include "CorvalenCore/SizeLimits.h"
#include "Geometry/Geometry.h"

namespace corvalen {

// One frame per window. Ordered by window so that every walk over the frames
// (moving the windows, picking the nearest one) comes out the same each time.
using WindowFrames = std::map<uint32_t, CGRect>;

// One column of a layout: windows top to bottom with their shares of the
// column's height, and the column's share of the display's width. Shares are
// relative: only their ratios count.
struct Column {
    std::vector<uint32_t> windows;
    std::vector<double> weights;
    double weight = 1.0;

    // Without `rowWeights` every window gets a share of 1; given ones are kept as they are.
    explicit Column(std::vector<uint32_t> windowList,
                    std::optional<std::vector<double>> rowWeights = std::nullopt, double columnWeight = 1.0);

    // Adds the window at `row` (0 is the top, the window count the bottom) with
    // the mean of the existing row shares. A row outside that range is clamped to it.
    void insertWindow(uint32_t window, int row);

    nlohmann::json toJSON() const;
    // Repairs the shares so that they are one finite positive weight per window;
    // fails only when the windows themselves are missing or malformed.
    static std::optional<Column> fromJSON(const nlohmann::json& json);

    friend bool operator==(const Column&, const Column&) = default;
};

// The tiling of one display in one Workspace: columns left to right, plus the
// state of the lone centred window, Focus mode, the arrangement area and the
// undo record of the automatic grid. A plain value: it holds window numbers
// only, and frames are computed from it on demand.
//
// Every operation keeps these invariants: a window occurs at most once, no
// column is empty, each column has one finite positive share per window and one
// of its own, a present `spotlight` names a window of the layout, and a present
// grid undo record names a placeholder of the layout. Operations that add,
// remove or move a window end Focus mode. A stored layout is read back as it was
// written, so it may break the first two; the operations then work on it as
// found. In debug and test builds every operation that changes a layout checks
// on its way out that it kept the invariants the layout held as it began.
struct Layout {
    // The centred rectangle an arrangement is shrunk to, as fractions of the
    // tiling rectangle. It applies only while the layout holds exactly `windows`.
    struct Area {
        double width = 1;
        double height = 1;
        std::set<uint32_t> windows = {};

        nlohmann::json toJSON() const;
        // Fails unless all three keys are present and every side is finite and
        // at least `smallestArea`.
        static std::optional<Area> fromJSON(const nlohmann::json& json);

        friend bool operator==(const Area&, const Area&) = default;
    };

    // What the automatic grid replaced, so that it can be undone when the
    // placeholder whose arrival made it goes away unfilled. Never stored.
    struct GridUndo {
        uint32_t placeholder = 0;
        std::vector<Column> before = {};
        std::vector<Column> grid = {};

        friend bool operator==(const GridUndo&, const GridUndo&) = default;
    };

    enum class MoveResult { moved, edge, notFound };

    struct Position {
        int column = 0;
        int row = 0;

        friend bool operator==(const Position&, const Position&) = default;
    };

    // Which edges of a tile the user grabbed: left or right, top or bottom, or
    // one of each for a corner.
    struct Handle {
        enum class Side { low, high };  // left or top, right or bottom

        std::optional<Side> horizontal = std::nullopt;
        std::optional<Side> vertical = std::nullopt;

        friend bool operator==(const Handle&, const Handle&) = default;
    };

    // The size available for tiles and the gap between them.
    struct Room {
        CGSize area = {};
        CGFloat gap = 0;
    };

    static constexpr double defaultSingleScale = 0.6;
    static constexpr double singleAspect = 1.6;
    static constexpr ClosedRange singleScaleRange{0.2, 1.0};
    static constexpr ClosedRange singleHeightRange{0.15, 1.0};
    static constexpr double minFraction = 0.12;
    static constexpr double smallestArea = 0.2;

    std::vector<Column> columns = {};
    double singleScale = defaultSingleScale;
    std::optional<double> singleHeight = std::nullopt;
    std::optional<uint32_t> singleOwner = std::nullopt;
    std::optional<uint32_t> spotlight = std::nullopt;
    std::optional<Area> area = std::nullopt;
    std::optional<GridUndo> beforeGrid = std::nullopt;

    Layout() = default;
    explicit Layout(std::vector<Column> columnList, double scale = defaultSingleScale);

    friend bool operator==(const Layout&, const Layout&) = default;

    // Model (Layout.cpp) ----------------------------------------------------

    int windowCount() const;
    // Column-major: the first column top to bottom, then the next.
    std::vector<uint32_t> windows() const;
    std::optional<Position> position(uint32_t window) const;
    bool contains(uint32_t window) const;
    bool isEmpty() const { return columns.empty(); }
    // The share a new column gets: the mean column weight, 1 without columns.
    double averageColumnWeight() const;
    // Two or more windows and no Focus mode: a tiling whose edges can be dragged.
    bool isArrangement() const;
    // Where the arrangement sits inside `rect`: the centred `area` when it was
    // made for exactly these windows, else `rect` itself.
    CGRect arrangementArea(CGRect rect) const;
    // What breaks the invariants above, one line each; empty when they hold.
    std::vector<std::string> verifyInvariants() const;

    // Stored form (Layout.cpp) ----------------------------------------------
    // Focus mode and the grid undo record are not stored.

    nlohmann::json toJSON() const;
    static std::optional<Layout> fromJSON(const nlohmann::json& json);

    // Insertion (LayoutInsertion.cpp) -----------------------------------------

    // Adds a window: beside `near` in a column of its own while there are fewer
    // than `maxColumns` columns, as a two-by-two grid when it is the fourth, and
    // beyond the cap in a new column when the known widths still fit `room`,
    // else stacked into the least filled column that has height for it.
    void insert(uint32_t window, std::optional<uint32_t> near, int maxColumns, const WindowLimits& limits,
                std::optional<Room> room);
    // Adds a window that crossed into this display from the neighbour it left
    // going `entering`; `relativeX` is where it crossed, 0 the left edge and 1 the right.
    void insert(uint32_t window, Direction entering, double relativeX);
    // This layout with `adding` made into a two-by-two grid with the windows
    // already here; all shares become equal. This layout is not changed.
    Layout grid(uint32_t adding) const;

    // Frames (LayoutFrames.cpp) -----------------------------------------------

    // A frame for every window inside `in`, with `gap` points between tiles and
    // around them, each fitted to its window's limits. Whole-number arguments
    // give whole-number frames.
    WindowFrames frames(CGRect in, CGFloat gap, const WindowLimits& limits) const;
    // The frame of a lone or Focus-mode window, centred in `in`.
    CGRect centeredFrame(uint32_t window, CGRect in) const;
    // `count` Shelf cards stacked at the left of `in`, in the strip beside the
    // Focus-mode frame `beside`.
    static std::vector<CGRect> shelfFrames(int count, CGRect beside, CGRect in, CGFloat gap);
    // Splits `total` among `weights.size()` entries by weight, within the given
    // minima and maxima (+infinity for none); minima win over maxima and weights.
    // Entries missing from `mins` or `maxs` have no minimum or maximum.
    static std::vector<CGFloat> distribute(CGFloat total, const std::vector<double>& weights,
                                           const std::vector<CGFloat>& mins,
                                           const std::vector<CGFloat>& maxs);

    // Removal, replacement, swap, restore and moves (LayoutRemoval.cpp) -------
    // A false result or `notFound` leaves the layout as it was, except where noted.

    // Takes the window out, dropping its column when that empties. Ends Focus
    // mode; resets the single-window state when the window owned it. When the
    // window is the placeholder that made the automatic grid and nothing has
    // changed the grid since, the columns go back to what they were before it
    // (the undo record is dropped whenever its placeholder is asked to leave).
    bool remove(uint32_t window);
    // Puts `with` in the place of `window`, shares, single-window state and
    // Focus mode included; the grid undo record goes when `window` made the grid.
    // False when `window` is missing or `with` is present.
    bool replace(uint32_t window, uint32_t with);
    // Exchanges the places of two windows; the shares stay with the places.
    bool swap(uint32_t a, uint32_t b);
    // Puts a window back where it sat in the older layout `from`: beside the
    // neighbours it had there when one of them is still in a column, else in a
    // column of its own after the columns that were left of its old one.
    bool restore(uint32_t window, const Layout& from);
    // One step of the window in a direction: into the neighbouring column, out
    // of its stack into a column of its own, or one row up or down. `edge` when
    // nothing lies that way. Ends Focus mode, at the edge too.
    MoveResult move(uint32_t window, Direction direction);

    // Placeholders (LayoutPlaceholders.cpp) -----------------------------------

    // The placeholder ids of the layout, in window order.
    std::vector<uint32_t> placeholders() const;
    // Gives the placeholder's tile, shares and Focus mode to the window that
    // arrived for it, and keeps the automatic grid it made. False, changing
    // nothing, when `placeholder` is no placeholder or not here, or `window` is
    // already here.
    bool fill(uint32_t placeholder, uint32_t window);
    // This layout as it is saved: without placeholders, the automatic grid a
    // placeholder made undone while nothing has changed it since.
    Layout withoutPlaceholders() const;

    // Resizing (LayoutResizing.cpp) -------------------------------------------
    // Amounts are fractions of the whole: of the sum of the shares for a tiled
    // window, of the tiling rectangle's width or height for a window shown
    // centred, whose sizes are the single-window fractions it then owns. An
    // amount of zero, or one that is not finite, changes nothing. A false
    // result leaves the layout as it was, except where noted.

    // How often limit-aware resizes computed frames: every search they ran, and
    // the most frames any one of them needed.
    struct FrameTally {
        int searches = 0;
        int frames = 0;
        int mostInOneSearch = 0;
    };

    // Whether the window is shown centred: alone in the layout, or in Focus mode.
    bool showsCentered(uint32_t window) const;
    // Sets one share to `delta` more of the whole and scales the others so that
    // all sum to 1. The share stays between 0.12 and what leaves every other
    // share 0.12; false when the change is negligible or no such room exists.
    static bool adjust(std::vector<double>& shares, int index, double delta);
    // Grows (positive) or shrinks the window: widens its column and heightens
    // its row, or scales a centred window keeping its proportions. A centred
    // window that did not own the single-window sizes first takes them over at
    // their defaults, and keeps them even when the result is false.
    bool resize(uint32_t window, double by);
    // Grows or shrinks the window along one axis. A centred window is measured
    // in `in` less `gap`; it becomes the owner of both of its fractions,
    // which are stored whatever the result, so its height stops following its width.
    bool resize(uint32_t window, double by, bool horizontal, CGRect in, CGFloat gap);
    // Moves the window's edge that faces `toward` that way, taking room from the
    // neighbour there; a window with no neighbour that way moves its opposite
    // edge instead and shrinks. A centred window grows right and up, and shrinks
    // left and down.
    bool resize(uint32_t window, Direction toward, double by, CGRect in, CGFloat gap);
    // Grow or shrink, and the edge push, as the user sees them in the frames
    // of `in`, `gap` and `limits`: a change is made only when it visibly
    // changes the window's size the way asked, and never the other way on
    // either axis, the amount stretched over any part that limits or rounding
    // would swallow and trimmed where they would hold the window back.
    // `tally`, when given, counts the frames computed.
    bool resize(uint32_t window, double by, CGRect in, CGFloat gap, const WindowLimits& limits,
                FrameTally* tally = nullptr);
    bool resize(uint32_t window, Direction toward, double by, CGRect in, CGFloat gap,
                const WindowLimits& limits, FrameTally* tally = nullptr);

    // Evening out, Focus mode and adoption (LayoutBalance.cpp) ----------------

    // Tidy: every share even, a centred window back at its default size, no
    // arrangement area. Focus mode and the grid undo record stay.
    void balance();
    // Ends Focus mode whichever window is given; otherwise puts the window in
    // Focus mode when the layout has two windows or more and holds it.
    bool toggleSpotlight(uint32_t window);
    // The windows on the Shelf while in Focus mode: all but the Focus window,
    // column by column.
    std::vector<uint32_t> shelved() const;
    // Takes over a size the user gave the window: as its single-window
    // fractions when it is shown centred (stored, and owned, whatever the
    // result), else as its column's and row's shares of the arrangement.
    // False when nothing changed by more than the tolerance.
    bool adopt(uint32_t window, CGSize size, CGRect in, CGFloat gap);
    // The columns a display of this width takes before new windows stack: one
    // per 800 points, 1 to 4.
    static int maxColumns(CGFloat width);

    // Arrangement edges (ArrangementSize.cpp) ---------------------------------

    // Whether the window's left (`low`) or right (`high`) edge is an edge of
    // the whole arrangement; false for a window that is not here.
    bool isOuterHorizontal(uint32_t window, Handle::Side side) const;
    // Likewise for its top (`low`) or bottom (`high`) edge.
    bool isOuterVertical(uint32_t window, Handle::Side side) const;
    // This layout with the window's grabbed edges at the pointer `to`, for the
    // tiling rectangle `in` before the gap: an outer edge resizes the centred
    // arrangement area (the opposite edge follows), an inner one moves the split
    // between two neighbours, never below what their limits need. None when the
    // layout is no arrangement, the window is not here, or there is no room to
    // split. This layout is not changed.
    std::optional<Layout> dragged(uint32_t window, Handle handle, CGPoint to, CGRect in, CGFloat gap,
                                  const WindowLimits& limits) const;
};

}  // namespace corvalen
