#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Ids = std::vector<uint32_t>;

// The first scan and the folding of displays, on a 2560 x 1440 display with the Dock running.
struct TilerFirstScan : TilerFixture {
    uint32_t display = addDisplay({0, 0, 2560, 1440});
    int32_t dock = desktop.launchDock({});

    Ids tiled() const {
        const Layout* layout = tiler->layoutAt(0, uuid());
        return layout ? layout->windows() : Ids{};
    }
};

}  // namespace

TEST_F(TilerFirstScan, DecidesLeftToRightThenTopDownAndSkipsApplicationsThatQuitMeanwhile) {
    int32_t first = launch("com.example.first");
    uint32_t lower = open(first, {100, 50, 600, 400});
    uint32_t left = open(first, {50, 300, 600, 400});
    uint32_t upper = open(launch("com.example.second"), {100, 10, 600, 400});
    int32_t quitting = launch("com.example.quitting");
    uint32_t gone = open(quitting, {1500, 500, 600, 400});
    int32_t slow = launch("com.example.slow");
    open(slow, {900, 500, 600, 400});
    desktop.setLatency(slow, 0.1);  // the first layout waits for it
    make().start();
    settle(0.3);
    desktop.quit(quitting);
    settle(3);
    ASSERT_TRUE(tiler->initialScanDone);
    Ids order = tiled();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(Ids(order.begin(), order.begin() + 3), (Ids{left, upper, lower}));
    EXPECT_FALSE(tiler->window(gone));
}

TEST_F(TilerFirstScan, FinishesAtOnceWithoutApplicationsAndPrunesSavedWindowsOnlyByAList) {
    store("placement", CFTypeRef::Dictionary{{"999", "0|U"}});
    store("hiddenWindows", CFTypeRef::Array{999});
    int32_t helper = desktop.launch(
        {.bundleID = "com.example.helper", .policy = NSApplicationActivationPolicy::accessory});
    open(helper, {0, 0, 300, 200});
    int changes = 0;
    make().onChange = [&changes] { ++changes; };
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", CFTypeRef());  // every list comes back empty
    start();
    EXPECT_TRUE(tiler->initialScanDone && stored("currentSpace"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(tiler->savedPlacement.contains(999) && tiler->stashed.contains(999));

    tiler->stop();
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", std::nullopt);
    start();
    EXPECT_FALSE(tiler->savedPlacement.contains(999) || tiler->stashed.contains(999));
}

// Layouts of displays no longer used go into the main display's, as many columns as its width allows.
TEST_F(TilerFirstScan, FoldsInactiveDisplaysIntoTheMainOneAndRemembersTheirLayouts) {
    addDisplay({2560, 0, 1920, 1080});
    make().displays = Display::current();
    const std::string side = displayAt(1).uuid;
    tiler->useAllDisplays = false;
    tiler->departed[side] = {std::nullopt};  // from a time of fewer Workspaces
    for (auto [width, count, columns] : {std::tuple{2560, 3, 3u}, {799, 3, 1u}, {4000, 6, 4u}}) {
        tiler->displays[0].visible.size.width = width;
        Layout folded;
        for (uint32_t id = 1; id <= uint32_t(count); ++id) folded.columns.emplace_back(Ids{id});
        tiler->spaces = {{}, {{side, Layout({Column({9})})}}, {{side, folded}}};
        tiler->mergeInactiveDisplays();
        EXPECT_EQ(tiler->layoutAt(2, uuid())->columns.size(), columns) << width;
        EXPECT_EQ(tiler->layoutAt(2, uuid())->windows().size(), size_t(count));
        EXPECT_FALSE(tiler->layoutAt(2, side));
        EXPECT_EQ(tiler->departed.at(side),
                  (std::vector<std::optional<Layout>>{std::nullopt, Layout({Column({9})}), folded}));
    }
}

// After a restart the first scan finds the windows where they were left: each in its
// Workspace, column and row with its share, and a narrowed arrangement as narrow. A
// window new to the tiler, found among them, joins only once they are all back: three
// windows and a newcomer would make a grid of the layout.
TEST_F(TilerFirstScan, ARestartPutsEveryWindowBackWithItsShareAndTheArrangementsSize) {
    int32_t mail = launch("com.example.mail");
    int32_t notes = launch("com.example.notes");
    uint32_t a = open(mail, {100, 50, 600, 400});
    uint32_t b = open(mail, {700, 500, 600, 400});
    uint32_t c = open(notes, {1500, 50, 600, 400});
    uint32_t d = open(notes, {300, 700, 600, 400});
    uint32_t e = open(notes, {900, 700, 600, 400});
    start();
    Layout arranged(
        {Column({b, a, c}, std::vector<double>{2.0, 1.0, 1.5}, 1.3), Column({e}, std::nullopt, 0.7)});
    arranged.area = Layout::Area{.width = 0.7, .height = 0.8, .windows = {a, b, c, e}};
    for (uint32_t id : {a, b, c, d, e}) tiler->removeFromLayouts(id);
    tiler->storeLayout(0, uuid(), arranged);
    tiler->storeLayout(1, uuid(), Layout({Column({d})}));
    tiler->relayout(false);
    tiler->persist();
    settle();
    std::map<uint32_t, CGRect> shown{{a, frameOf(a)}, {b, frameOf(b)}, {c, frameOf(c)}, {e, frameOf(e)}};
    ASSERT_LT(shown[e].maxX() - shown[a].minX(), 0.75 * 2560);

    auto restart = [&] {
        tiler->stop();
        settle();
        make();
        start();
        ASSERT_TRUE(tiler->initialScanDone);
        ASSERT_TRUE(tiler->layoutAt(0, uuid()) && tiler->layoutAt(1, uuid()));
        EXPECT_EQ(tiler->layoutAt(1, uuid())->windows(), Ids{d});
        EXPECT_TRUE(isParked(d));
    };
    restart();
    EXPECT_EQ(tiler->layoutAt(0, uuid())->toJSON(), arranged.toJSON());
    for (const auto& [id, frame] : shown) EXPECT_EQ(frameOf(id), frame) << id;

    // Decided after the first column, before the second.
    uint32_t newcomer = open(mail, {shown[a].minX() + 20, 40, 300, 300});
    restart();
    std::vector<Ids> columns;
    for (const Column& column : tiler->layoutAt(0, uuid())->columns)
        if (column.windows != Ids{newcomer}) columns.push_back(column.windows);
    EXPECT_EQ(columns, (std::vector<Ids>{{b, a, c}, {e}}));  // the newcomer stands apart
    EXPECT_EQ(spaceOf(newcomer), 0);
}
