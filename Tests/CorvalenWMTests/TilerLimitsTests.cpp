#include <algorithm>

#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// A 1440 x 900 display whose visible area is (0, 24, 1440, 876); `run` starts tiling as
// after the first scan.
struct TilerLimits : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1440, 900});
    int32_t app = launch("com.example.editor");
    int relayouts = 0;

    void run(CGFloat visibleHeight = 876) {
        desktop.setVisibleFrame(display, CGRect{0, 0, 1440, visibleHeight});
        start();
        tiler->initialScanDone = true;
        tiler->onChange = [this] { ++relayouts; };
    }
    // A window tiled by a scan, its placement watch over.
    uint32_t tiled(WindowSpec spec = {}) {
        uint32_t id = open(app, {100, 100, 600, 400}, spec);
        scan(app);
        settle(2);
        return id;
    }
    // The window where the application put it, and the tiler's last request `asked`.
    void askedFor(uint32_t id, CGRect asked, CGRect took) {
        desktop.moveWindow(id, took);
        tiler->window(id)->target = asked;
        tiler->learnLimits(id, asked);
    }
    std::string uuid() const { return Display::current().at(0).uuid; }
    long times(const std::string& line) const {
        auto lines = logged();
        return std::count(lines.begin(), lines.end(), line);
    }
    std::string cantFill(uint32_t id, const std::string& limits) const {
        return "window " + std::to_string(id) + " (com.example.editor) can't fill its tile: it takes SizeLimits(" +
               limits + ")";
    }
};

}  // namespace

TEST_F(TilerLimits, AWindowThatTookAnotherSizeTeachesItsLimitsOnce) {
    run();
    uint32_t wide = tiled({.quirks = {.minSize = CGSize{612, 100}}});
    const CGRect asked{100, 100, 500, 800}, took{44, 100, 612, 800};
    int before = relayouts;
    askedFor(wide, asked, took);
    settle(0.15);
    const std::string line = cantFill(wide, "minWidth: 612, maxWidth: nil, minHeight: nil, maxHeight: nil");
    EXPECT_EQ(tiler->limits.at(wide), (SizeLimits{.minWidth = 612}));
    EXPECT_EQ(tiler->window(wide)->settledSize, took.size);
    EXPECT_EQ(tiler->window(wide)->frame, took);
    EXPECT_EQ(relayouts, before + 1);
    EXPECT_EQ(times(line), 1);
    EXPECT_EQ(storedJSON("limits")["windows"][std::to_string(wide)]["limits"]["minWidth"], 612);
    settle(1);
    EXPECT_GE(frameOf(wide).width(), 612);

    before = relayouts;
    askedFor(wide, asked, took);  // the same lesson again
    settle(0.15);
    EXPECT_EQ(relayouts, before);
    EXPECT_EQ(times(line), 1);
}

TEST_F(TilerLimits, OnlyAnUnmovedCentreAndAnUnchangedRequestTeach) {
    run();
    uint32_t near = tiled(), far = tiled(), retargeted = tiled(), shrunk = tiled();
    const CGRect asked{100, 100, 500, 800};
    double at = now();
    askedFor(retargeted, asked, {44, 100, 612, 800});
    settle(0.1);
    tiler->window(retargeted)->target = CGRect{0, 30, 700, 800};
    settle(0.1);
    auto reads = calls(retargeted, at);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "read AXSize"), 0);

    // One at a time: what one learns lays the others out anew.
    tiler->limits[shrunk] = {.maxWidth = 400};
    askedFor(shrunk, asked, asked);  // takes the width the limit said it couldn't
    settle(1);
    askedFor(far, asked, {47.5, 100, 612, 800});  // centre 3.5 pt off
    settle(1);
    askedFor(near, asked, {47, 100, 612, 800});  // 3.0 pt off
    settle(1);
    EXPECT_EQ(tiler->limits.at(near).minWidth, 612);
    for (uint32_t id : {far, shrunk, retargeted}) EXPECT_FALSE(tiler->limits.contains(id)) << id;
}

TEST_F(TilerLimits, ANewWindowThatRefusesItsTileIsPlannedAgainWithWhatItTakes) {
    run();
    // Unlisted until its moves are over, so that only pre-placement moves it.
    auto arrive = [this](WindowSpec spec) {
        uint32_t id = open(app, {300, 200, 600, 400}, std::move(spec));
        desktop.setListed(id, false);
        tiler->windowCreated(*desktop.windowElement(id), tiler->apps.at(app));
        settle(1);
        return id;
    };
    auto listed = [this](uint32_t id) {
        desktop.setListed(id, true);
        scan(app);
        settle(2);
    };
    // Alone, 1000 pt wide at least: the plan with that limit is where it already is.
    uint32_t lone = arrive({.quirks = {.minSize = CGSize{1000, 100}}});
    EXPECT_EQ(times(cantFill(lone, "minWidth: 1000, maxWidth: nil, minHeight: nil, maxHeight: nil")), 1);
    EXPECT_EQ(desktop.writes(lone).size(), 3U);  // position, size, then centred: once
    listed(lone);

    // Stacked under it, 600 pt tall at least: moved a second time, into its final tile.
    uint32_t tall = arrive({.quirks = {.minSize = CGSize{100, 600}}});
    EXPECT_EQ(tiler->limits.at(tall), (SizeLimits{.minHeight = 600}));
    CGRect replanned = frameOf(tall);
    EXPECT_GT(desktop.writes(tall).size(), 3U);
    listed(tall);
    EXPECT_EQ(frameOf(tall), replanned);
    EXPECT_EQ(frameOf(tall), tiler->visibleFrames().at(tall));

    // One the application keeps to the left: its centre moved, nothing is learned. One
    // that cannot be resized gets its own size as limits.
    uint32_t held = arrive({.quirks = {.minSize = CGSize{1000, 100}, .originBounds = CGRect{0, 0, 10, 900}}});
    uint32_t fixed = arrive({.resizable = false});
    EXPECT_FALSE(tiler->limits.contains(held));
    EXPECT_EQ(tiler->limits.at(fixed), SizeLimits::fixed({600, 400}));
    EXPECT_EQ(times(cantFill(fixed, "minWidth: 600, maxWidth: 600, minHeight: 400, maxHeight: 400")), 0);
}

TEST_F(TilerLimits, SavedLimitsGoToTheWindowsTheyWereLearnedFor) {
    desktop.setBootTime(1'700'000'000);
    int32_t viewer = launch("com.example.viewer");
    int32_t anonymous = desktop.launch({.name = "Anonymous"});
    uint32_t same = open(app, {0, 30, 801, 599}), grown = open(app, {0, 30, 803, 600}),
             other = open(viewer, {0, 30, 800, 600}), unnamed = open(anonymous, {0, 30, 800, 600});
    nlohmann::json windows;
    for (uint32_t id : {same, grown, other})
        windows[std::to_string(id)] = {
            {"app", "com.example.editor"}, {"width", 800}, {"height", 600}, {"limits", {{"minWidth", 700}}}};
    store("limits",
          nlohmann::json{{"version", 2}, {"boot", 1'700'000'000.0}, {"windows", windows}}.dump());
    run();
    EXPECT_EQ(tiler->limits.at(same), (SizeLimits{.minWidth = 700}));
    EXPECT_FALSE(tiler->limits.contains(grown) || tiler->limits.contains(other));
    EXPECT_TRUE(tiler->savedLimits.empty());

    tiler->limits[unnamed] = {.minWidth = 700};
    tiler->persist();
    EXPECT_EQ(storedJSON("limits")["windows"].size(), 1U);
}

TEST_F(TilerLimits, AnOverfullColumnGivesUpItsNewestWindows) {
    run(816);  // 800 pt for the rows
    uint32_t top = tiled(), middle = tiled(), bottom = tiled();
    auto columnOf = [this](uint32_t id) {
        const Layout* layout = tiler->layoutAt(0, uuid());
        return layout->columns[static_cast<size_t>(layout->position(id)->column)].windows;
    };
    auto arrived = [this](uint32_t id, double ago) { tiler->window(id)->seenAt = now() - ago; };
    auto reconsider = [&](double age) {
        arrange(0, uuid(), {{top, middle, bottom}});
        arrived(top, age + 2);
        arrived(middle, age + 1);
        arrived(bottom, age);
        tiler->reconsiderColumn(top);
    };
    tiler->limits[top] = {.minHeight = 400};
    tiler->limits[middle] = {.minHeight = 400};  // 400 + 400 + 80 + 2 x 8 = 896
    Layout focused({Column({top, middle, bottom})});
    focused.spotlight = top;
    tiler->storeLayout(0, uuid(), focused);
    tiler->reconsiderColumn(top);
    EXPECT_EQ(tiler->layoutAt(0, uuid())->columns.size(), 1U);
    reconsider(4.0);
    EXPECT_EQ(columnOf(top), (std::vector{top, middle, bottom}));
    auto lines = logged();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("column") != std::string::npos; }),
              0);

    reconsider(1.0);
    EXPECT_EQ(columnOf(top), std::vector{top});
    for (uint32_t id : {bottom, middle})
        EXPECT_EQ(times("window " + std::to_string(id) + " didn't fit its column; moved to one with room"), 1);

    // A window that keeps its own width gets a column of its own.
    arrange(0, uuid(), {{top, bottom}});
    tiler->limits = {{bottom, {.maxWidth = 500}}};
    tiler->reconsiderColumn(bottom);
    EXPECT_EQ(columnOf(bottom), std::vector{bottom});
    EXPECT_EQ(times("window " + std::to_string(bottom) + " keeps its own width; gave it a column"), 1);
}
