/*
 * Tests of the tiler on two displays: a display that comes back takes its remembered layout and
 * windows again, the Shelf of focus mode appears on one display, and the support rows describe
 * every tile and every untiled window. The fixture opens four windows of one application, a and b
 * inside Left's frame and c and d inside Right's, which starts where Left ends at x 1440.
 * `departRight` stands in for Right leaving; `counted` reads the week's time-back tally so each
 * test can compare it before and after.
 */
#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// "Left" comes first on the screen list, "Right" first in UUID order.
struct TilerDisplays : TilerFixture {
    // Left's UUID sorts after Right's, so screen-list order and UUID order disagree and each
    // result shows which one it follows.
    uint32_t left = desktop.addDisplay(
        {.name = "Left", .frame = {0, 0, 1440, 900}, .uuid = "FFFFFFFF-0000-0000-0000-000000000001"});
    uint32_t right = desktop.addDisplay(
        {.name = "Right", .frame = {1440, 0, 1600, 900}, .uuid = "00000000-0000-0000-0000-000000000002"});
    int32_t app = launch("com.example.editor", "Editor");
    uint32_t a = open(app, {100, 100, 800, 600});
    uint32_t b = open(app, {200, 100, 800, 600});
    uint32_t c = open(app, {1500, 100, 800, 600});
    uint32_t d = open(app, {1600, 100, 800, 600});

    void SetUp() override { start(); }
    // The time back counted so far this week: restored windows, returned displays.
    static std::pair<int64_t, int64_t> counted() {
        TimeBack::Tally week = TimeBackLedger::shared().week();
        return {week[TimeBackAction::restored], week[TimeBackAction::displayReturned]};
    }
    const std::string& uuid(size_t display) const { return displayAt(display).uuid; }
    void relayout() {
        tiler->relayout(false);
        settle();
    }
    // What a display leaving does: its layout remembered, its windows moved to the left display.
    void departRight(std::vector<std::optional<Layout>> saved,
                     const std::vector<std::vector<uint32_t>>& main) {
        // One optional layout per Workspace, by index; an empty slot is a Workspace that had
        // nothing on Right.
        tiler->departed[uuid(1)] = std::move(saved);
        arrange(0, uuid(0), main);
        // Erased after `arrange` so that Right keeps no layout of its own, as a display that has
        // gone.
        tiler->spaces[0].erase(uuid(1));
    }
};

}  // namespace

TEST_F(TilerDisplays, AReturningDisplayTakesBackItsWindowsBesideTheirOldNeighbours) {
    arrange(0, uuid(0), {{a}});
    arrange(0, uuid(1), {{c}, {d}});
    // Copied before the departure, to compare with what comes back.
    Layout saved = *tiler->layoutAt(0, uuid(1));
    departRight({saved}, {{a}, {c}, {d}});
    relayout();

    // Expected afterwards: two restored windows, c and d, and one returned display.
    auto before = counted();
    tiler->welcomeBackDisplays(true);
    relayout();
    EXPECT_EQ(*tiler->layoutAt(0, uuid(1)), saved);
    EXPECT_EQ(tiler->layoutAt(0, uuid(0))->windows(), std::vector<uint32_t>{a});
    // After the relayout, every visible window stands exactly at its tile.
    for (const auto& [id, tile] : tiler->visibleFrames()) EXPECT_EQ(frameOf(id), tile);
    EXPECT_EQ(logged().back(), "display Right is back; 2 windows returned");
    EXPECT_EQ(counted(), std::pair(before.first + 2, before.second + 1));
    EXPECT_TRUE(tiler->departed.empty());

    // Turned back on by the user: the windows return, uncounted. The main display's
    // layout goes when it gave back its only windows.
    tiler->useAllDisplays = false;
    // Left's layout here holds only c and d, so giving them back leaves it nothing to keep.
    departRight({saved}, {{c}, {d}});
    before = counted();
    tiler->setUseAllDisplays(true);
    EXPECT_EQ(*tiler->layoutAt(0, uuid(1)), saved);
    EXPECT_FALSE(tiler->layoutAt(0, uuid(0)));
    // Returning through `setUseAllDisplays` adds nothing to the tally.
    EXPECT_EQ(counted(), before);

    // Windows that closed meanwhile, and Workspaces no longer there, are passed over; the
    // entry is used up all the same.
    std::vector<std::optional<Layout>> gone(5);
    // Window 4242 was never opened, standing for one that closed; slot 4 names a Workspace the
    // tiler no longer has.
    gone[0] = Layout({Column({4242})});
    gone[4] = Layout({Column({a})});
    departRight(gone, {{a}});
    tiler->welcomeBackDisplays(true);
    EXPECT_EQ(logged().back(), "display Right is back; 0 windows returned");
    EXPECT_TRUE(tiler->departed.empty());
    // a is not taken from Left, since its entry's Workspace is passed over.
    EXPECT_EQ(tiler->place(a), (Placement{0, uuid(0)}));
    EXPECT_EQ(counted(), before);
}

TEST_F(TilerDisplays, TheFirstFocusModeDisplayShowsTheShelf) {
    arrange(0, uuid(0), {{a}, {b}});
    arrange(0, uuid(1), {{c}, {d}});
    // Both displays are in focus mode; the Shelf goes to Left, first on the screen list.
    tiler->layoutAt(0, uuid(1))->spotlight = d;
    tiler->layoutAt(0, uuid(0))->spotlight = a;
    relayout();
    EXPECT_TRUE(tiler->focusModeIsOn());
    EXPECT_EQ(tiler->shelf->shownOn(), left);
    // Only b, the one window of Left's layout outside the spotlight, goes onto the Shelf.
    EXPECT_EQ(tiler->shelf->order(), std::vector<uint32_t>{b});
    auto card = tiler->shelfCard(b);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, "Editor");
    EXPECT_TRUE(tiler->shelfOrigins.contains(b));  // its tile, kept as it went onto the Shelf
    // The card's aspect is the kept tile's width over its height, held between 0.4 and 2.5:
    // 400/300 gives 4/3, 300/0.5 is held at 2.5 and 100/900 is raised to 0.4.
    tiler->shelfOrigins[b] = {0, 0, 400, 300};
    EXPECT_DOUBLE_EQ(tiler->shelfCard(b)->aspect, 4.0 / 3);
    tiler->shelfOrigins[b] = {0, 0, 300, 0.5};
    EXPECT_DOUBLE_EQ(tiler->shelfCard(b)->aspect, 2.5);
    tiler->shelfOrigins[b] = {0, 0, 100, 900};
    EXPECT_DOUBLE_EQ(tiler->shelfCard(b)->aspect, 0.4);

    // Nothing managed to show: the Shelf shows empty rather than going.
    tiler->storeLayout(0, uuid(0), Layout({Column({a}), Column({Placeholder::id(0)})}));
    tiler->layoutAt(0, uuid(0))->spotlight = a;
    relayout();
    EXPECT_EQ(tiler->shelf->shownOn(), left);
    EXPECT_TRUE(tiler->shelf->order().empty());

    tiler->exitSpotlight();
    EXPECT_FALSE(tiler->focusModeIsOn());
    EXPECT_FALSE(tiler->shelf->shownOn());
}

TEST_F(TilerDisplays, SupportRowsListTilesByDisplayAndSayWhyTheRestIsUntiled) {
    int32_t tool = desktop.launch({.name = "Tool"});
    uint32_t e = open(tool, {300, 300, 500, 400}), panel = open(tool, {350, 300, 500, 400});
    uint32_t f = open(app, {400, 300, 500, 400}), g = open(app, {500, 300, 500, 400});
    uint32_t h = open(app, {600, 300, 500, 400});
    // Tool has no bundle ID, so it is given a handle here when the tiler has not tracked it.
    if (!tiler->apps.contains(tool)) track(tool);
    scan(tool);
    scan(app);
    // awaited has an expected entry naming its application; abandoned has none.
    uint32_t awaited = Placeholder::id(0), abandoned = Placeholder::id(1);
    tiler->expected.push_back(
        std::make_shared<Tiler::Expected>(Tiler::Expected{.id = awaited, .bundleID = "com.example.mail"}));
    arrange(0, uuid(0), {{a}, {b, awaited}});
    arrange(0, uuid(1), {{c}, {abandoned}});
    // Workspace 1 is kept for a display UUID no display has.
    arrange(1, "gone", {{d}});
    tiler->layoutAt(0, uuid(0))->spotlight = b;
    tiler->limits[a] = {.minWidth = 300};
    // Each of these five windows is then given one reason to stay untiled: hidden, not standard,
    // minimized, floated by the user, or of an application left alone.
    for (uint32_t id : {e, panel, f, g, h}) tiler->removeFromLayouts(id);
    tiler->windows.at(e)->hidden = true;
    tiler->windows.at(panel)->standard = false;
    tiler->windows.at(f)->minimized = true;
    tiler->userFloating.insert(g);
    tiler->leftAloneApps.insert("com.example.editor");

    Tiler::SupportRows rows = tiler->supportWindows();
    ASSERT_EQ(rows.workspaces.size(), 3u);
    EXPECT_EQ(rows.workspaces[2].number, 3);
    EXPECT_TRUE(rows.workspaces[2].tiles.empty());
    const auto& first = rows.workspaces[0].tiles;
    ASSERT_EQ(first.size(), 2u);
    // Within a Workspace, tiles follow UUID order, so Right comes before Left.
    EXPECT_EQ(first[0].display, "Right");
    ASSERT_EQ(first[0].columns.size(), 2u);
    EXPECT_TRUE(first[0].columns[1].empty());  // the abandoned placeholder keeps its column
    EXPECT_EQ(first[1].display, "Left");
    EXPECT_TRUE(first[1].focus);
    // a is on the Shelf because b holds Left's spotlight; it still reports the limits the tiler
    // learned for it.
    EXPECT_EQ(first[1].columns[0][0].state, "on the shelf");
    EXPECT_EQ(first[1].columns[0][0].limits, (SizeLimits{.minWidth = 300}));
    EXPECT_EQ(first[1].columns[1][0].state, "tiled");
    EXPECT_EQ(first[1].columns[1][1].app, "com.example.mail");
    EXPECT_EQ(first[1].columns[1][1].state, "placeholder, waiting for its window");
    EXPECT_EQ(rows.workspaces[1].tiles[0].display, "a display that isn't connected");

    std::vector<std::string> untiled;
    for (const auto& row : rows.untiled)
        untiled.push_back(std::to_string(row.id) + " " + row.app + ": " + row.state);
    auto line = [](uint32_t id, const std::string& text) { return std::to_string(id) + " " + text; };
    // Windows of an application without a bundle ID show "no bundle ID" in place of one.
    EXPECT_EQ(untiled, (std::vector<std::string>{line(e, "no bundle ID: not tiled, off screen"),
                                                 line(panel, "no bundle ID: floats (panel or dialog)"),
                                                 line(f, "com.example.editor: minimized"),
                                                 line(g, "com.example.editor: floated by you"),
                                                 line(h, "com.example.editor: app left alone")}));
}
