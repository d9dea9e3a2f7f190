#include "CorvalenCore/Placeholder.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// Two displays side by side, tiling on; Mail installed but not running.
struct TilerPlaceholders : TilerFixture {
    uint32_t builtIn = addDisplay({0, 0, 1440, 900});
    uint32_t external = addDisplay({1440, 0, 1920, 1080});

    void SetUp() override {
        desktop.install(
            {.bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
        start();
    }

    std::vector<uint32_t> placeholdersOn(size_t display) const {
        const Layout* layout = tiler->layoutAt(tiler->currentSpace, displayAt(display).uuid);
        return layout ? layout->placeholders() : std::vector<uint32_t>{};
    }
};

}  // namespace

TEST_F(TilerPlaceholders, HoldsOneTilePerApplicationOnTheDisplayOfThePointer) {
    tiler->placeholderCount = 65535;  // the numbers cycle: the next is the first again
    desktop.mouseDown({1800, 500});
    desktop.mouseUp({1800, 500});
    tiler->expectWindow("com.apple.mail", false, std::nullopt, std::nullopt);
    ASSERT_EQ(tiler->expected.size(), 1u);
    EXPECT_EQ(tiler->expected[0]->id, Placeholder::id(0));
    EXPECT_EQ(placeholdersOn(1), (std::vector<uint32_t>{Placeholder::id(0)}));
    EXPECT_EQ(tiler->expected[0]->tile->label()->stringValue(), "Mail");
    EXPECT_EQ(tiler->expected[0]->pid, std::nullopt);
    EXPECT_TRUE(timesLogged("holding a tile for com.apple.mail in space 1"));

    tiler->expectWindow("com.apple.mail", false, std::nullopt, CGPoint{100, 100});
    EXPECT_EQ(tiler->expected.size(), 1u);
    tiler->expectWindow("com.apple.mail", true, std::nullopt, CGPoint{100, 100});
    EXPECT_EQ(tiler->expected.size(), 2u);
    EXPECT_EQ(placeholdersOn(0), (std::vector<uint32_t>{Placeholder::id(1)}));

    // A window seen since the press answers a Dock click by itself.
    int32_t notes = launch("com.apple.Notes", "Notes");
    track(notes);
    double pressed = now();
    open(notes, {100, 100, 500, 400});
    scan(notes);
    tiler->expectWindow("com.apple.Notes", false, pressed, CGPoint{100, 100});
    EXPECT_EQ(tiler->expected.size(), 2u);

    // Summon opening Notes awaits its activation and its first new window.
    tiler->prepareForOpening("com.apple.Notes");
    EXPECT_EQ(tiler->expectedArrival->bundleID, "com.apple.Notes");
    EXPECT_EQ(tiler->summonedArrival->existing.size(), 1u);
    EXPECT_EQ(tiler->summonActivation->pid, notes);
    EXPECT_DOUBLE_EQ(tiler->summonActivation->until, now() + 3);
}

TEST_F(TilerPlaceholders, LetsATileGoForAWindowThatDoesNotTileOrWhenNoneComesInTime) {
    int32_t slow = desktop.launch({.bundleID = "com.example.slow", .finishedLaunching = false});
    track(slow);
    tiler->expectWindow("com.example.slow", false, std::nullopt, std::nullopt);
    open(slow, {300, 300, 400, 200}, {.subrole = "AXDialog", .buttons = {.zoom = false}});
    tiler->scheduleScan(tiler->apps.at(slow), {0});
    settle(0.2);
    desktop.finishLaunching(slow);
    settle(0.3);  // the check at 0.5 s finds the dialog
    EXPECT_TRUE(
        timesLogged("com.example.slow answered with a window that doesn't tile; letting its tile go"));
    settle(0.41);
    EXPECT_EQ(tiler->expected.size(), 1u);
    settle(0.02);
    EXPECT_TRUE(tiler->expected.empty());
    EXPECT_TRUE(
        timesLogged("let go of the tile for com.example.slow: it showed a window that doesn't tile instead"));
    EXPECT_TRUE(placeholdersOn(0).empty());

    // Still launching: the tile stays past the 8 s deadline, up to 20 s.
    desktop.launch({.bundleID = "com.example.starting", .finishedLaunching = false});
    tiler->expectWindow("com.example.starting", false, std::nullopt, std::nullopt);
    settle(19.99);
    EXPECT_EQ(tiler->expected.size(), 1u);
    settle(0.5);  // the next check, every 0.5 s
    EXPECT_TRUE(tiler->expected.empty());
    EXPECT_TRUE(timesLogged("let go of the tile for com.example.starting: no window came"));
}

TEST_F(TilerPlaceholders, ADockClickHoldsATileAndStoppingLetsGoOnlyThatInstancesTiles) {
    int32_t notes = desktop.launch(
        {.bundleID = "com.apple.Notes", .name = "Notes", .bundlePath = "/Applications/Notes.app"});
    uint32_t note = open(notes, {100, 100, 600, 400});
    settle();
    show(2, {{note}});  // parked, yet there to bring forward
    ASSERT_TRUE(isParked(note));
    tiler->dockItemClicked("file:///Applications/Notes.app/", {700, 860}, now());
    tiler->dockItemClicked("file:///Applications/Nothing.app/", {700, 860}, now());
    tiler->dockItemClicked("file:///Applications/Mail.app/", {700, 860}, now());  // not running: no pid
    EXPECT_TRUE(timesLogged("Dock click on com.apple.mail, which has no windows"));
    ASSERT_EQ(tiler->expected.size(), 1u);
    EXPECT_EQ(placeholdersOn(0), (std::vector<uint32_t>{tiler->expected[0]->id}));

    int32_t first = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    tiler->expectWindow("com.apple.mail", true, std::nullopt, std::nullopt);
    tiler->stopExpecting("com.apple.mail", first + 1, "it quit");
    ASSERT_EQ(tiler->expected.size(), 1u);
    EXPECT_EQ(tiler->expected[0]->pid, first);
    tiler->stopExpecting(std::nullopt, first, "it quit");
    EXPECT_EQ(tiler->expected.size(), 1u);
    tiler->stopExpecting("com.apple.mail", first, "it couldn't open");
    EXPECT_TRUE(tiler->expected.empty());
    EXPECT_TRUE(timesLogged("let go of the tile for com.apple.mail: it couldn't open"));
    settle();
    EXPECT_FALSE(tiler->placeholderCheck.isPending());  // nothing awaited: the check stops
}

// Three windows make a grid with the first awaited tile; a second tile joins a column, and
// the grid can no longer be undone: the windows keep it, in what a restart reads too (a quit
// saves nothing more), while the tiles wait and once they are let go.
TEST_F(TilerPlaceholders, WindowsKeepTheGridOfATileInWhatIsSaved) {
    int32_t notes = launch("com.apple.Notes", "Notes");
    uint32_t a = open(notes, {100, 100, 400, 300}), b = open(notes, {100, 100, 400, 300}),
             c = open(notes, {100, 100, 400, 300});
    settle();
    show(0, {{a, b, c}});
    tiler->persist();
    auto saved = [this] {
        return Layout::fromJSON(storedJSON("layouts")[Tiler::placementKey(0, uuid(0))]).value().columns;
    };
    for (const char* awaited : {"com.example.slow", "com.example.late"}) {
        desktop.launch({.bundleID = awaited});
        tiler->expectWindow(awaited, false, std::nullopt, CGPoint{100, 100});
    }
    const Layout shown = tiler->layoutAt(0, uuid(0))->withoutPlaceholders();
    ASSERT_EQ(shown.columns.size(), 2u);
    EXPECT_EQ(saved(), shown.columns);
    tiler->stopExpecting("com.example.slow", std::nullopt, "it quit");
    settle(9);  // the other tile's 8 s wait runs out
    ASSERT_TRUE(tiler->expected.empty());
    EXPECT_EQ(tiler->layoutAt(0, uuid(0))->columns, shown.columns);
    EXPECT_EQ(saved(), shown.columns);
}

// An application's bundle names itself in bytes that are not UTF-8: its tile says so in
// valid text, as Summon's list does.
TEST_F(TilerPlaceholders, ATileNamesAnApplicationInValidText) {
    desktop.install({.bundleID = "com.example.cafe",
                     .name = "Cafe",
                     .bundlePath = "/Applications/Cafe.app",
                     .localizedName = "Caf\xc3\x28"});
    tiler->expectWindow("com.example.cafe", false, std::nullopt, std::nullopt);
    ASSERT_EQ(tiler->expected.size(), 1u);
    EXPECT_EQ(tiler->expected[0]->tile->label()->stringValue(), "Caf\uFFFD(");
}
