/*
 * Checks the Layout and Column data model apart from insertion: queries over windows in
 * column-major order, row shares inside a column, the arrangement area, placeholder id numbering
 * and the JSON stored form. The read cases separate three outcomes: input that fails the whole
 * read with nullopt, fields that fall back to defaults or even shares, and odd content kept as
 * found. The round trips show which state is stored and which, the spotlight and the grid undo
 * record, is not.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CorvalenCore/Layout.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;
using nlohmann::json;

namespace {

// json::parse throws on malformed text rather than returning nullopt, so every case here passes
// valid JSON.
std::optional<Layout> read(const char* text) { return Layout::fromJSON(json::parse(text)); }

std::optional<Column> readColumn(const char* text) { return Column::fromJSON(json::parse(text)); }

}  // namespace

TEST(LayoutModel, QueriesWindowsInColumnMajorOrder) {
    Layout empty;
    EXPECT_EQ(empty.windowCount(), 0);
    EXPECT_TRUE(empty.windows().empty());
    EXPECT_TRUE(empty.isEmpty());
    // An empty layout reports a mean column weight of 1.0 rather than dividing by zero.
    EXPECT_EQ(empty.averageColumnWeight(), 1.0);
    EXPECT_EQ(empty.singleScale, Layout::defaultSingleScale);

    Layout layout = layoutOf({{1, 2}, {3}});
    EXPECT_EQ(layout.windows(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(layout.windowCount(), 3);
    // A position is {column, row}: window 3 is column 1, row 0.
    EXPECT_EQ(layout.position(3), (Layout::Position{1, 0}));
    EXPECT_EQ(layout.position(2), (Layout::Position{0, 1}));
    EXPECT_EQ(layout.position(9), std::nullopt);
    EXPECT_FALSE(layout.contains(9));
    EXPECT_FALSE(layout.isEmpty());

    layout.columns[0].weight = 1.0;
    layout.columns[1].weight = 2.0;
    // nullopt gives even row shares; the third argument is the column weight 0.5.
    layout.columns.emplace_back(std::vector<uint32_t>{4}, std::nullopt, 0.5);
    // (1.0 + 2.0 + 0.5) / 3 is not exact in binary, hence the near-equality check.
    EXPECT_DOUBLE_EQ(layout.averageColumnWeight(), 3.5 / 3);
}

TEST(LayoutModel, ColumnsGetEqualSharesAndInsertAtTheMeanShare) {
    Column column({4, 5});
    EXPECT_EQ(column.weights, (std::vector<double>{1.0, 1.0}));
    // No windows means no shares.
    EXPECT_EQ(Column({}).weights, std::vector<double>{});

    Column weighted({4, 5}, std::vector<double>{1.0, 2.0}, 0.7);
    // Row 1 gets the mean share (1.0 + 2.0) / 2 = 1.5, and the column weight 0.7 is untouched.
    weighted.insertWindow(6, 1);
    EXPECT_EQ(weighted.windows, (std::vector<uint32_t>{4, 6, 5}));
    EXPECT_EQ(weighted.weights, (std::vector<double>{1.0, 1.5, 2.0}));
    EXPECT_EQ(weighted.weight, 0.7);

    Column empty({});
    empty.insertWindow(1, 0);
    // With no shares to average, the first row gets 1.0.
    EXPECT_EQ(empty.weights, std::vector<double>{1.0});
    // A row past either end lands at that end instead of outside the column.
    empty.insertWindow(2, 99);
    empty.insertWindow(3, -4);
    // Row 99 appended 2 after 1, and row -4 put 3 in front.
    EXPECT_EQ(empty.windows, (std::vector<uint32_t>{3, 1, 2}));
}

TEST(LayoutModel, ArrangementAreaAppliesOnlyToItsOwnWindows) {
    Layout layout = layoutOf({{1}, {2}});
    CGRect rect(8, 8, 1424, 884);
    // Two windows in two columns with no spotlight count as an arrangement; without an area the
    // whole rectangle is returned.
    EXPECT_TRUE(layout.isArrangement());
    EXPECT_EQ(layout.arrangementArea(rect), rect);

    // The area holds size fractions plus the window set it was made for.
    layout.area = Layout::Area{.width = 0.5, .height = 0.25, .windows = {1, 2}};
    // 712 x 221, centred on (720, 450); 221 / 2 = 110.5 puts y at 339.5, rounded away from zero.
    EXPECT_EQ(layout.arrangementArea(rect), CGRect(364, 340, 712, 221));

    Layout grown = layout;
    grown.columns[1].windows.push_back(3);
    grown.columns[1].weights.push_back(1);
    // Window 3 joined, so the set {1, 2, 3} no longer matches and the area is ignored.
    EXPECT_EQ(grown.arrangementArea(rect), rect);
    Layout shrunk = layoutOf({{1}, {3}});
    shrunk.area = layout.area;
    // Same count but a different window: still ignored.
    EXPECT_EQ(shrunk.arrangementArea(rect), rect);

    Layout focused = layout;
    focused.spotlight = 1;
    EXPECT_FALSE(focused.isArrangement());
    // With a spotlight the layout is no arrangement, so the area is ignored.
    EXPECT_EQ(focused.arrangementArea(rect), rect);
    // A single window is no arrangement either.
    EXPECT_FALSE(layoutOf({{1}}).isArrangement());
}

TEST(Placeholder, IdentifiersWrapBelowTheLastNumber) {
    EXPECT_EQ(Placeholder::id(0), 0xFFFF0000u);
    EXPECT_EQ(Placeholder::id(65534), 0xFFFFFFFEu);
    // Counts 0 through 65534 run up to 0xFFFFFFFE; 65535 comes back to the first id.
    EXPECT_EQ(Placeholder::id(65535), 0xFFFF0000u);
    // Only the low 32 bits of the count matter.
    EXPECT_EQ(Placeholder::id(-1), Placeholder::id(int64_t{0xFFFFFFFF}));
    // 2 to the 32 drops to 0 once only the low 32 bits are kept.
    EXPECT_EQ(Placeholder::id(int64_t{1} << 32), Placeholder::id(0));
    EXPECT_TRUE(Placeholder::isPlaceholder(0xFFFF0000u));
    // 0xFFFEFFFF sits just below the first id, so it is a real window.
    EXPECT_FALSE(Placeholder::isPlaceholder(0xFFFEFFFFu));
}

TEST(LayoutStoredForm, RoundTripsEverythingButFocusAndGridUndo) {
    auto stored = read(R"({"columns":[{"windows":[305],"weights":[1],"weight":1.2},
        {"windows":[311,317],"weights":[1,0.8],"weight":0.8}],"singleScale":0.6,"singleOwner":305})");
    ASSERT_TRUE(stored);
    EXPECT_EQ(shapeOf(*stored), (std::vector<std::vector<uint32_t>>{{305}, {311, 317}}));
    EXPECT_EQ(stored->columns[1].weights, (std::vector<double>{1, 0.8}));
    EXPECT_EQ(stored->columns[0].weight, 1.2);
    EXPECT_EQ(stored->singleOwner, 305u);
    EXPECT_EQ(stored->singleHeight, std::nullopt);
    EXPECT_EQ(stored->area, std::nullopt);

    Layout full = *stored;
    full.singleScale = 0.75;
    full.singleHeight = 0.5;
    full.area = Layout::Area{.width = 0.4, .height = 1, .windows = {305, 311, 317}};
    // With every stored field set, writing then reading gives an equal layout.
    EXPECT_EQ(Layout::fromJSON(full.toJSON()), full);
    // Keys may come in any order.
    EXPECT_EQ(read(R"({"singleScale":0.6,"columns":[{"weight":1,"weights":[1],"windows":[7]}]})"),
              layoutOf({{7}}));

    Layout focused = full;
    focused.spotlight = 311;
    // A grid record with any content is enough to show it is not written.
    focused.beforeGrid = Layout::GridUndo{Placeholder::id(0), full.columns, full.columns};
    json written = focused.toJSON();
    EXPECT_FALSE(written.contains("spotlight"));
    EXPECT_FALSE(written.contains("beforeGrid"));
    auto back = Layout::fromJSON(written);
    // Reading back yields full, so the spotlight and record return empty.
    EXPECT_EQ(back, full);
    EXPECT_NE(back, focused);
    // An absent singleHeight writes no key at all.
    EXPECT_FALSE(layoutOf({{1}}).toJSON().contains("singleHeight"));
}

TEST(LayoutStoredForm, ColumnsRepairTheirShares) {
    auto zeroAndNegative = readColumn(R"({"windows":[1,2],"weights":[1,0],"weight":-3})");
    ASSERT_TRUE(zeroAndNegative);
    // A zero share and a negative weight both read as 1.
    EXPECT_EQ(zeroAndNegative->weights, (std::vector<double>{1, 1}));
    EXPECT_EQ(zeroAndNegative->weight, 1.0);

    auto tooFew = readColumn(R"({"windows":[1,2],"weights":[2]})");
    ASSERT_TRUE(tooFew);
    // One share for two windows is not padded: every share resets to 1 and the 2 is dropped, and
    // the missing weight defaults to 1.
    EXPECT_EQ(tooFew->weights, (std::vector<double>{1, 1}));
    EXPECT_EQ(tooFew->weight, 1.0);

    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Built as a json value because JSON text cannot hold infinity; infinite values read as 1.
    auto huge = Column::fromJSON({{"windows", {1}}, {"weights", {infinity}}, {"weight", infinity}});
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->weights, std::vector<double>{1});
    EXPECT_EQ(huge->weight, 1.0);

    auto malformed = readColumn(R"({"windows":[1],"weights":"heavy","weight":"wide"})");
    ASSERT_TRUE(malformed);
    // Shares and weight of the wrong type are treated as absent, giving the default column.
    EXPECT_EQ(*malformed, Column({1}));

    auto empty = readColumn(R"({"windows":[]})");
    ASSERT_TRUE(empty);
    // An empty window list is a valid column with no shares.
    EXPECT_TRUE(empty->weights.empty());
}

TEST(LayoutStoredForm, FailsWithoutColumnsOrScaleOrOnBadIdentifiers) {
    // The windows key is required.
    EXPECT_EQ(readColumn(R"({"weights":[1]})"), std::nullopt);
    EXPECT_EQ(readColumn(R"({"windows":[1,-1]})"), std::nullopt);
    EXPECT_EQ(readColumn(R"({"windows":[1.5]})"), std::nullopt);
    // Ids must be non-negative integers that fit in 32 bits; 4294967296 is one past the largest.
    EXPECT_EQ(readColumn(R"({"windows":[4294967296]})"), std::nullopt);
    EXPECT_EQ(readColumn(R"({"windows":"1"})"), std::nullopt);

    EXPECT_EQ(read(R"({"columns":[{"windows":[1]}]})"), std::nullopt);
    // A singleScale of the wrong type fails the read, while out-of-range numbers only fall back to
    // the default.
    EXPECT_EQ(read(R"({"columns":[{"windows":[1]}],"singleScale":"big"})"), std::nullopt);
    EXPECT_EQ(read(R"({"singleScale":0.6})"), std::nullopt);
    // One bad column fails the whole layout.
    EXPECT_EQ(read(R"({"columns":[{"windows":[1]},{"weights":[1]}],"singleScale":0.6})"),
              std::nullopt);
    EXPECT_EQ(read(R"({"columns":{},"singleScale":0.6})"), std::nullopt);
    EXPECT_EQ(read("[]"), std::nullopt);
    EXPECT_EQ(read("null"), std::nullopt);

    // Duplicates, empty columns and owners that are not there are kept as found.
    auto odd = read(R"({"columns":[{"windows":[1,1]},{"windows":[]}],"singleScale":0.6,
                        "singleOwner":9})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(shapeOf(*odd), (std::vector<std::vector<uint32_t>>{{1, 1}, {}}));
    EXPECT_EQ(odd->singleOwner, 9u);
}

TEST(LayoutStoredForm, SizesThatWouldCollapseWindowsFallBackToDefaults) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    // Adds one key to a valid two-window layout; a failed read is flagged and swapped for a
    // default Layout, so the field check still runs.
    auto withKey = [](const char* key, json value) {
        json stored = {{"columns", {{{"windows", {1, 2}}}}}, {"singleScale", 0.6}};
        stored[key] = std::move(value);
        auto layout = Layout::fromJSON(stored);
        EXPECT_TRUE(layout) << stored.dump();
        return layout.value_or(Layout());
    };
    EXPECT_EQ(withKey("singleScale", 5).singleScale, 5);
    // 5 and 0.2 are kept; 0.19, zero, negatives and non-finite values fall back to the default.
    EXPECT_EQ(withKey("singleScale", 0.2).singleScale, 0.2);
    for (double wrong : {0.19, 0.0, -1.0, infinity, notANumber})
        EXPECT_EQ(withKey("singleScale", wrong).singleScale, Layout::defaultSingleScale) << wrong;

    EXPECT_EQ(withKey("singleHeight", 0.15).singleHeight, 0.15);
    // 0.15 and 3 are kept; 0.1, negatives, non-finite values and strings leave singleHeight empty.
    EXPECT_EQ(withKey("singleHeight", 3).singleHeight, 3);
    for (json wrong : {json(0.1), json(-0.5), json(infinity), json(notANumber), json("tall")})
        EXPECT_EQ(withKey("singleHeight", wrong).singleHeight, std::nullopt) << wrong;

    // The area's windows come back sorted, {2, 1} as {1, 2}.
    EXPECT_EQ(withKey("area", json::parse(R"({"width":0.5,"height":2,"windows":[2,1]})")).area,
              (Layout::Area{.width = 0.5, .height = 2, .windows = {1, 2}}));
    // A width of 0.1, a missing key, a negative id or an array drops only the area; the layout
    // still reads.
    for (const char* wrong : {R"({"width":0.1,"height":0.5,"windows":[1,2]})",
                              R"({"width":0.5,"height":0.5})", R"({"height":0.5,"windows":[1]})",
                              R"({"width":0.5,"height":0.5,"windows":[-1]})", "[0.5,0.5]"})
        EXPECT_EQ(withKey("area", json::parse(wrong)).area, std::nullopt) << wrong;
    EXPECT_EQ(withKey("area", {{"width", infinity}, {"height", 0.5}, {"windows", {1, 2}}}).area,
              std::nullopt);

    // A negative owner is dropped rather than failing the read.
    EXPECT_EQ(withKey("singleOwner", -1).singleOwner, std::nullopt);
    EXPECT_EQ(withKey("singleOwner", 2).singleOwner, 2u);
}
