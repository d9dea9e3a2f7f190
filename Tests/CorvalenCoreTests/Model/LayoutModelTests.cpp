/*
 * Checks the Column and Layout value model and its stored JSON form. It covers where
 * Column::insertWindow puts a row and what share it gets, and when the arrangement area applies.
 * It also covers how Layout::fromJSON and Column::fromJSON read, repair or reject stored data.
 * Round trips compare whole layouts, and spotlight and beforeGrid are the only fields expected to
 * be lost. Bad sizes fall back to defaults while the layout still loads, but missing columns, a
 * missing or non-numeric scale, or bad window identifiers make fromJSON return nullopt.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;
using nlohmann::json;

TEST(LayoutModel, ColumnsInsertAtTheMeanShareAndClampTheRow) {
    Column column({4, 5}, Shares{1, 2});
    // Row 1 gets the mean of the shares {1, 2}, which is 1.5.
    column.insertWindow(6, 1);
    EXPECT_EQ(column, Column({4, 6, 5}, Shares{1, 1.5, 2}));
    // Rows past either end land at that end; an empty column starts at 1.
    Column empty({});
    empty.insertWindow(1, 7);
    empty.insertWindow(2, -3);
    EXPECT_EQ(empty, Column({2, 1}));
    // A layout with no columns reports a mean column weight of 1.
    EXPECT_EQ(Layout().averageColumnWeight(), 1);
}

// The area applies only while its window set equals the layout's windows exactly and no spotlight
// is set. Otherwise arrangementArea returns the whole rectangle.
TEST(LayoutModel, ArrangementAreaAppliesOnlyToItsOwnWindows) {
    const CGRect rect(8, 8, 1424, 884);
    Layout layout = layoutOf({{1}, {2}});
    layout.area = Layout::Area{.width = 0.5, .height = 0.25, .windows = {1, 2}};
    // 712 x 221 centred on (720, 450): y = 339.5, rounded away from zero.
    EXPECT_EQ(layout.arrangementArea(rect), CGRect(364, 340, 712, 221));

    Layout other = layoutOf({{1}, {3}});
    Layout more = layoutOf({{1}, {2, 3}});
    other.area = more.area = layout.area;
    Layout focused = layout;
    focused.spotlight = 1;
    // other lacks window 2, more has window 3 beyond the area's set, and focused has a spotlight.
    for (const Layout& stale : {other, more, focused}) EXPECT_EQ(stale.arrangementArea(rect), rect);
    EXPECT_FALSE(focused.isArrangement());
    EXPECT_FALSE(layoutOf({{1}}).isArrangement());
}

TEST(LayoutStoredForm, RoundTripsAllButFocusAndGridUndo) {
    // The stored layout has no singleHeight, area or spotlight, and the column weights and shares
    // are kept as written.
    auto stored = Layout::fromJSON(json::parse(
        R"({"columns":[{"windows":[305],"weights":[1],"weight":1.2},
                       {"windows":[311,317],"weights":[1,0.8],"weight":0.8}],
            "singleScale":0.6,"singleOwner":305})"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->columns,
              (std::vector<Column>{Column({305}, Shares{1}, 1.2), Column({311, 317}, Shares{1, 0.8}, 0.8)}));
    EXPECT_EQ(stored->singleOwner, 305u);

    Layout full = *stored;
    full.singleHeight = 0.5;
    full.area = Layout::Area{.width = 0.4, .height = 1, .windows = {305, 311, 317}};
    Layout focused = full;
    focused.spotlight = 311;
    focused.beforeGrid = Layout::GridUndo{Placeholder::id(0), full.columns, full.columns};
    // Saving drops spotlight and beforeGrid, so the reloaded focused layout equals full, which
    // never had them.
    EXPECT_EQ(Layout::fromJSON(focused.toJSON()), full);
    // An unset singleHeight writes no key at all.
    EXPECT_FALSE(layoutOf({{1}}).toJSON().contains("singleHeight"));
}

TEST(LayoutStoredForm, ColumnsRepairTheirShares) {
    // Shares that are non-positive, of the wrong count, not numbers or not finite fall back to the
    // default shares, and a bad weight falls back to the default weight. Valid values are kept as
    // stored.
    const std::pair<json, Column> cases[] = {
        {json::parse(R"({"windows":[1,2],"weights":[1,0],"weight":-3})"), Column({1, 2})},
        {json::parse(R"({"windows":[1,2],"weights":[2]})"), Column({1, 2})},
        {json::parse(R"({"windows":[1],"weights":"heavy","weight":"wide"})"), Column({1})},
        {{{"windows", {1}}, {"weights", {infinity}}, {"weight", notANumber}}, Column({1})},
        {json::parse(R"({"windows":[1,2],"weights":[2,3],"weight":0.5})"), Column({1, 2}, Shares{2, 3}, 0.5)},
        {json::parse(R"({"windows":[]})"), Column({})},
    };
    for (const auto& [stored, column] : cases) EXPECT_EQ(Column::fromJSON(stored), column) << stored;
}

TEST(LayoutStoredForm, FailsOnlyWithoutColumnsOrScaleOrOnBadIdentifiers) {
    // These are rejected: a column without windows; identifiers that are negative, fractional or
    // beyond 32 bits; columns that are not an array; a missing or non-numeric singleScale; and a
    // top level that is not an object.
    for (const char* text : {R"({"columns":[{"weights":[1]}],"singleScale":0.6})",
                             R"({"columns":[{"windows":[1,-1]}],"singleScale":0.6})",
                             R"({"columns":[{"windows":[1.5]}],"singleScale":0.6})",
                             R"({"columns":[{"windows":[4294967296]}],"singleScale":0.6})",
                             R"({"columns":{},"singleScale":0.6})", R"({"columns":[{"windows":[1]}]})",
                             R"({"columns":[],"singleScale":"big"})", "[]", "null"})
        EXPECT_EQ(Layout::fromJSON(json::parse(text)), std::nullopt) << text;
    // Duplicates, empty columns and absent owners are read as they are.
    auto odd = Layout::fromJSON(
        json::parse(R"({"columns":[{"windows":[1,1]},{"windows":[]}],"singleScale":0.6,"singleOwner":9})"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(shapeOf(*odd), (Shape{{1, 1}, {}}));
    EXPECT_EQ(odd->singleOwner, 9u);
    // verifyInvariants reports each problem as a message, and the load itself still succeeds.
    EXPECT_EQ(odd->verifyInvariants(),
              (std::vector<std::string>{"an empty column", "window 1 appears twice"}));
    // Operations work on such a layout as found, even where the invariants are checked.
    odd->insert(2, 1, 3, {}, std::nullopt);
    // remove reports true for the duplicated window 1, yet the layout still breaks its invariants
    // afterwards.
    EXPECT_TRUE(odd->remove(1));
    EXPECT_FALSE(odd->verifyInvariants().empty());
}

TEST(LayoutStoredForm, SizesThatWouldCollapseWindowsFallBackToDefaults) {
    // Loads a two-window layout with one key replaced. The layout must still load, so only the
    // field under test falls back.
    auto withKey = [](const char* key, json value) {
        json stored = {{"columns", {{{"windows", {1, 2}}}}}, {"singleScale", 0.6}};
        stored[key] = std::move(value);
        auto layout = Layout::fromJSON(stored);
        EXPECT_TRUE(layout) << stored;
        return layout.value_or(Layout());
    };
    // singleScale is kept from 0.2 up to at least 5, while values below 0.2 and values that are
    // not finite become defaultSingleScale.
    EXPECT_EQ(withKey("singleScale", 5).singleScale, 5);
    EXPECT_EQ(withKey("singleScale", 0.2).singleScale, 0.2);
    for (double wrong : {0.19, -1.0, infinity, notANumber})
        EXPECT_EQ(withKey("singleScale", wrong).singleScale, Layout::defaultSingleScale) << wrong;

    // singleHeight is kept at 0.15 but read as unset at 0.1, for non-finite values and for
    // non-numbers.
    EXPECT_EQ(withKey("singleHeight", 0.15).singleHeight, 0.15);
    for (json wrong : {json(0.1), json(infinity), json(notANumber), json("tall")})
        EXPECT_EQ(withKey("singleHeight", wrong).singleHeight, std::nullopt) << wrong;

    // The area's windows are read back sorted, and a height of 2 is kept.
    EXPECT_EQ(withKey("area", json::parse(R"({"width":0.5,"height":2,"windows":[2,1]})")).area,
              (Layout::Area{.width = 0.5, .height = 2, .windows = {1, 2}}));
    // The area is dropped when its width is 0.1, its windows are missing or negative, or its width
    // is not finite.
    for (json wrong : {json::parse(R"({"width":0.1,"height":0.5,"windows":[1,2]})"),
                       json::parse(R"({"width":0.5,"height":0.5})"),
                       json::parse(R"({"width":0.5,"height":0.5,"windows":[-1]})"),
                       json{{"width", infinity}, {"height", 0.5}, {"windows", {1, 2}}}})
        EXPECT_EQ(withKey("area", wrong).area, std::nullopt) << wrong;
    // A negative owner is read as no owner.
    EXPECT_EQ(withKey("singleOwner", -1).singleOwner, std::nullopt);
}
