/*
 * Implements the layout's queries over its columns, the invariant check that aborts on a broken
 * layout, and the JSON form. Reading repairs what it can: malformed row shares become equal
 * shares, and bad optional values are dropped. Only missing or malformed columns, or a
 * `singleScale` that is no number, fail the whole read.
 */
#include "CorvalenCore/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvalenCore/LayoutInvariants.h"
#include "CorvalenCore/LayoutShares.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenCore/StoredValues.h"

namespace corvalen {

using nlohmann::json;

namespace {

// An array of window identifiers, or none when it is missing, no array, or any
// element is no identifier.
template <class Windows>
std::optional<Windows> storedWindows(const json* value) {
    if (!value || !value->is_array()) return std::nullopt;
    Windows windows;
    for (const json& element : *value) {
        auto window = storedWindowID(element);
        if (!window) return std::nullopt;
        // Inserting at the end works for both the vector and the set instantiation; in the set,
        // duplicate identifiers collapse silently.
        windows.insert(windows.end(), *window);
    }
    return windows;
}

// The stored row shares when they are one finite positive number per window,
// else none (and the reader gives every window an equal share).
std::optional<std::vector<double>> storedShares(const json* value, std::size_t windowCount) {
    // Row shares need exactly one entry per window; any mismatch falls back to equal shares in the
    // Column constructor.
    if (!value || !value->is_array() || value->size() != windowCount) return std::nullopt;
    std::vector<double> shares;
    shares.reserve(windowCount);
    for (const json& element : *value) {
        auto share = storedNumber(element);
        if (!share || !isPositiveShare(*share)) return std::nullopt;
        shares.push_back(*share);
    }
    return shares;
}

// The number under `key`, or none when the key is missing or holds no number.
std::optional<double> numberAt(const json& object, const char* key) {
    const json* member = storedMember(object, key);
    if (!member) return std::nullopt;
    return storedNumber(*member);
}

// An optional number that must be finite and at least `least` to be used: a
// smaller one would give real windows frames of no size or a negative one.
std::optional<double> storedFraction(const json& object, const char* key, double least) {
    // NaN stands in for a missing key, so absent and non-finite values fail the same `isfinite`
    // test.
    double number = numberAt(object, key).value_or(std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(number) || number < least) return std::nullopt;
    return number;
}

}  // namespace

// Column ----------------------------------------------------------------------

Column::Column(std::vector<uint32_t> windowList, std::optional<std::vector<double>> rowWeights,
               double columnWeight)
    : windows(std::move(windowList)),
      weights(rowWeights ? std::move(*rowWeights) : std::vector<double>(windows.size(), 1.0)),
      weight(columnWeight) {}

void Column::insertWindow(uint32_t window, int row) {
    // Example: shares 1, 2 and 3 give the new row a share of 2; an empty column gives 1.
    double share = weights.empty() ? 1.0 : sum(weights) / static_cast<double>(weights.size());
    // Clamping happens in ptrdiff_t, so a negative row or one past the end lands at the top or the
    // bottom.
    insertRow(*this, window, std::clamp<std::ptrdiff_t>(row, 0, std::ssize(windows)), share);
}

json Column::toJSON() const { return {{"windows", windows}, {"weights", weights}, {"weight", weight}}; }

std::optional<Column> Column::fromJSON(const json& stored) {
    auto windows = storedWindows<std::vector<uint32_t>>(storedMember(stored, "windows"));
    if (!windows) return std::nullopt;
    // A missing weight reads as 0, so, like any non-positive weight, it takes the 1.0 fallback
    // below.
    double weight = numberAt(stored, "weight").value_or(0);
    auto weights = storedShares(storedMember(stored, "weights"), windows->size());
    return Column(std::move(*windows), std::move(weights), isPositiveShare(weight) ? weight : 1.0);
}

// Model -----------------------------------------------------------------------

Layout::Layout(std::vector<Column> columnList, double scale)
    : columns(std::move(columnList)), singleScale(scale) {}

int Layout::windowCount() const {
    std::size_t count = 0;
    for (const Column& column : columns) count += column.windows.size();
    // The count is summed as size_t and then narrowed to int.
    return static_cast<int>(count);
}

std::vector<uint32_t> Layout::windows() const {
    std::vector<uint32_t> all;
    all.reserve(static_cast<std::size_t>(windowCount()));
    for (const Column& column : columns) all.insert(all.end(), column.windows.begin(), column.windows.end());
    return all;
}

// A linear scan that returns the first occurrence, so in a stored layout with a duplicated window
// the leftmost, topmost copy is reported.
std::optional<Layout::Position> Layout::position(uint32_t window) const {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto& windows = columns[c].windows;
        auto found = std::find(windows.begin(), windows.end(), window);
        if (found != windows.end())
            return Position{static_cast<int>(c), static_cast<int>(found - windows.begin())};
    }
    return std::nullopt;
}

bool Layout::contains(uint32_t window) const { return position(window).has_value(); }

double Layout::averageColumnWeight() const {
    // Returning 1.0 with no columns avoids dividing by zero.
    if (columns.empty()) return 1.0;
    double sum = 0;
    for (const Column& column : columns) sum += column.weight;
    return sum / static_cast<double>(columns.size());
}

bool Layout::isArrangement() const { return windowCount() >= 2 && !spotlight; }

CGRect Layout::arrangementArea(CGRect rect) const {
    // An area applies only to an arrangement, so a lone window or Focus mode always gets the whole
    // rect.
    if (!area || !isArrangement()) return rect;
    // Equal window sets, without building a set of our own: frames asks this on every layout.
    for (const Column& column : columns)
        for (uint32_t window : column.windows)
            if (!area->windows.contains(window)) return rect;
    // The second loop checks the reverse inclusion, so extra windows on either side make the sets
    // unequal.
    for (uint32_t window : area->windows)
        if (!contains(window)) return rect;
    // Example: a width fraction of 0.8 in a rect 1000 wide gives 800, and a midX of 500 places its
    // left edge at 100.
    CGFloat width = rounded(area->width * rect.width());
    CGFloat height = rounded(area->height * rect.height());
    return {rounded(rect.midX() - width / 2), rounded(rect.midY() - height / 2), width, height};
}

std::vector<std::string> Layout::verifyInvariants() const {
    std::vector<std::string> broken;
    // All windows are gathered so that a single sort serves both the duplicate search and the
    // membership tests below.
    std::vector<uint32_t> all;
    for (const Column& column : columns) {
        if (column.windows.empty()) broken.push_back("an empty column");
        if (column.weights.size() != column.windows.size())
            broken.push_back("a column's shares do not match its windows");
        if (!isPositiveShare(column.weight) ||
            !std::all_of(column.weights.begin(), column.weights.end(), isPositiveShare))
            broken.push_back("a share is not positive");
        all.insert(all.end(), column.windows.begin(), column.windows.end());
    }
    std::sort(all.begin(), all.end());
    // After each hit, `upper_bound` skips the rest of that run, so in 3, 5, 5, 5, 7 window 5 is
    // reported once.
    for (auto twice = std::adjacent_find(all.begin(), all.end()); twice != all.end();
         twice = std::adjacent_find(std::upper_bound(twice, all.end(), *twice), all.end()))
        broken.push_back("window " + std::to_string(*twice) + " appears twice");
    if (spotlight && !std::binary_search(all.begin(), all.end(), *spotlight))
        broken.push_back("the Focus window is not in the layout");
    // The grid undo record must name a window that is both a placeholder and present in the
    // layout.
    if (beforeGrid && !(Placeholder::isPlaceholder(beforeGrid->placeholder) &&
                        std::binary_search(all.begin(), all.end(), beforeGrid->placeholder)))
        broken.push_back("the grid undo record names no placeholder of the layout");
    return broken;
}

void LayoutInvariantCheck::require(const std::vector<std::string>& broken) {
    // Prints every broken invariant and then aborts the process; an empty list returns at once.
    if (broken.empty()) return;
    std::fprintf(stderr, "a layout operation broke the layout's invariants:\n");
    for (const std::string& line : broken) std::fprintf(stderr, "  %s\n", line.c_str());
    std::abort();
}

// Stored form -----------------------------------------------------------------

json Layout::Area::toJSON() const { return {{"width", width}, {"height", height}, {"windows", windows}}; }

std::optional<Layout::Area> Layout::Area::fromJSON(const json& stored) {
    // Each side must be finite and at least 0.2 of the tiling rectangle.
    auto width = storedFraction(stored, "width", smallestArea);
    auto height = storedFraction(stored, "height", smallestArea);
    auto windows = storedWindows<std::set<uint32_t>>(storedMember(stored, "windows"));
    // If any one of the three is missing or malformed, the whole area is rejected.
    if (!width || !height || !windows) return std::nullopt;
    return Area{*width, *height, std::move(*windows)};
}

json Layout::toJSON() const {
    json columnList = json::array();
    for (const Column& column : columns) columnList.push_back(column.toJSON());
    // `columns` and `singleScale` are always written; the optional values are written only when
    // set.
    json stored = {{"columns", std::move(columnList)}, {"singleScale", singleScale}};
    if (singleHeight) stored["singleHeight"] = *singleHeight;
    if (singleOwner) stored["singleOwner"] = *singleOwner;
    if (area) stored["area"] = area->toJSON();
    return stored;
}

// Only the columns and `singleScale` are required; an optional value that is
// malformed is dropped rather than costing the user the whole layout.
std::optional<Layout> Layout::fromJSON(const json& stored) {
    const json* storedColumns = storedMember(stored, "columns");
    // Here `singleScale` only has to be a number; its range is checked further down.
    if (!storedColumns || !storedColumns->is_array() || !numberAt(stored, "singleScale")) return std::nullopt;

    Layout layout;
    for (const json& storedColumn : *storedColumns) {
        auto column = Column::fromJSON(storedColumn);
        // A single unreadable column rejects the whole layout.
        if (!column) return std::nullopt;
        layout.columns.push_back(std::move(*column));
    }
    // Below the least scale the system writes, a lone window would be a sliver.
    layout.singleScale =
        storedFraction(stored, "singleScale", singleScaleRange.lowerBound).value_or(defaultSingleScale);
    // A height below 0.15, or a non-finite one, is dropped, leaving the layout without a stored
    // height.
    layout.singleHeight = storedFraction(stored, "singleHeight", singleHeightRange.lowerBound);
    // A malformed owner becomes none instead of rejecting the layout.
    if (const json* owner = storedMember(stored, "singleOwner")) layout.singleOwner = storedWindowID(*owner);
    // A malformed area becomes none, and the arrangement then fills the whole rect.
    if (const json* storedArea = storedMember(stored, "area")) layout.area = Area::fromJSON(*storedArea);
    return layout;
}

}  // namespace corvalen
