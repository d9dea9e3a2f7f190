#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// A 1440 x 900 display, visible area (0, 24, 1440, 876): one column, so a second window
// stacks under the first. `run` starts tiling as after the first scan.
struct TilerBursts : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1440, 900});
    int32_t app = launch("com.example.editor");
    int relayouts = 0;

    void run(CGFloat visibleHeight = 876) {
        desktop.setVisibleFrame(display, CGRect{0, 0, 1440, visibleHeight});
        start();
        tiler->onChange = [this] { ++relayouts; };
    }
    // A new window, which its application's observer announces when the main queue turns.
    uint32_t create(int32_t pid, WindowSpec window = {}, CGRect frame = {300, 200, 600, 400}) {
        return open(pid, frame, window);
    }
    // Whether the window was written to after `since`, before its application's next scan.
    bool movedBeforeScan(int32_t pid, uint32_t id, double since) const {
        for (const AXCall& call : desktop.trail()) {
            if (call.time < since) continue;
            if (call.kind == AXCallKind::setAttribute && call.window == id) return true;
            if (call.pid == pid && call.name == "AXWindows") return false;
        }
        return false;
    }
    // The first frame written to the window.
    CGRect firstWritten(uint32_t id) const {
        auto writes = desktop.writes(id);
        return {*writes.at(0).point(), *writes.at(1).size()};
    }
    long times(uint32_t id, const std::string& what) const {
        auto lines = logged();
        return std::count(lines.begin(), lines.end(),
                          "window " + std::to_string(id) + " (com.example.editor) " + what);
    }
    void teach(uint32_t id, CGRect asked, CGRect took) {
        desktop.moveWindow(id, took);
        tiler->window(id)->target = asked;
        tiler->learnLimits(id, asked);
        settle(1);  // one at a time: what one learns lays the others out anew
    }
};

const std::string straight = "goes straight to its tile";

}  // namespace

TEST_F(TilerBursts, WindowsOpenedTogetherLandTogetherInTilesTheyFill) {
    int32_t other = launch("com.example.other");
    run();
    std::vector<double> changes;
    const double start = now();
    tiler->onChange = [&] { changes.push_back(now() - start); };
    WindowSpec plain{.frame = {300, 200, 600, 400}}, tall = plain;
    tall.quirks.minSize = CGSize{100, 400};  // taller than a third of the display
    auto ids = desktop.openWindows(app, {plain, plain, tall}, 0.05);
    settle(0.12);
    EXPECT_TRUE(times(ids[0], straight) && frameOf(ids[0]) == firstWritten(ids[0]));
    for (uint32_t id : {ids[1], ids[2]}) {
        EXPECT_EQ(times(id, "waits out of sight for the rest of its burst"), 1);
        EXPECT_TRUE(isParked(id) && frameOf(id).size == plain.frame.size);
    }
    store("layouts", nullptr);
    settle(0.06);
    EXPECT_EQ(changes.size(), 2U);  // the first window's scan, then the burst's end only
    EXPECT_TRUE(changes.back() >= 0.175 - 1e-6 && changes.back() <= 0.181);
    EXPECT_TRUE(stored("layouts").string());
    settle(0.1);
    const double end = start + changes.back();  // the held windows' watches begin 0.05 s later
    const std::vector<AXCall> trail = desktop.trail();
    auto watch = std::find_if(trail.begin(), trail.end(), [&](const AXCall& call) {
        return call.window == ids[1] && call.time > end && call.kind == AXCallKind::copyAttribute;
    });
    ASSERT_NE(watch, trail.end());
    EXPECT_NEAR(watch->time - end, 0.05, 1e-6);
    settle(2);
    EXPECT_EQ(tiler->limits.at(ids[2]).minHeight, 400);
    for (uint32_t id : ids) EXPECT_EQ(frameOf(id), tileOf(id)) << id;

    // Cut short: an application that quits has its burst's end called off; stopping
    // brings back the windows parked so far.
    desktop.openWindows(other, {{}, {}}, 0.05);
    settle(0.06);
    desktop.quit(other);
    settle(0);
    EXPECT_FALSE(tiler->burstEnd.contains(other));
    ids = desktop.openWindows(app, {{}, {}, {}}, 0.05);
    settle(0.12);
    tiler->stop();
    settle(1);
    for (uint32_t id : ids) EXPECT_TRUE(Display::current().at(0).visible.contains(frameOf(id))) << id;
}

TEST_F(TilerBursts, NewWindowsGoStraightToTheTilesTheyWillGet) {
    int32_t viewer = launch("com.example.viewer");
    run();
    Layout alone;  // a window already within 1.0 pt of its tile is left alone
    alone.insert(1, std::nullopt, 1, {}, std::nullopt);
    CGRect tile = alone.frames(Display::current().at(0).visible, Tiler::gap, {}).at(1);
    double at = now();
    uint32_t there = create(app, {}, {tile.minX() + 1, tile.minY() - 1, tile.width() + 1, tile.height()});
    settle(1);
    EXPECT_FALSE(movedBeforeScan(app, there, at) || times(there, straight));
    EXPECT_EQ(frameOf(there), tile);

    // Two applications' windows at once: the second is planned under the first, not tiled yet.
    at = now();
    uint32_t first = create(app), second = create(viewer);
    settle(1);
    EXPECT_TRUE(movedBeforeScan(app, first, at) && movedBeforeScan(viewer, second, at) &&
                times(first, straight));
    EXPECT_NE(firstWritten(first), firstWritten(second));
    EXPECT_EQ(firstWritten(second), tileOf(second));

    auto entry = std::make_shared<Tiler::Expected>(
        Tiler::Expected{Placeholder::id(0), "com.example.editor", app, {}, now(), now() + 8});
    tiler->expected.push_back(entry);
    arrange(0, uuid(), {{there, first}, {second}, {entry->id}});
    CGRect awaited =
        tiler->layoutAt(0, uuid())->frames(Display::current().at(0).visible, Tiler::gap, {}).at(entry->id);
    uint32_t filler = create(app);
    settle(0);
    EXPECT_EQ(firstWritten(filler), awaited);
}

TEST_F(TilerBursts, NothingMovesAheadOfItsScanThatMustNot) {
    addDisplay({1440, 0, 1440, 900}, "Second");
    int32_t tabbed = launch("com.example.tabs"), hidden = launch("com.example.hidden"),
            floating = launch("com.apple.screencaptureui");
    open(tabbed, {100, 100, 600, 400}, {.tabs = 2});
    run();
    tiler->useAllDisplays = false;
    desktop.hide(hidden);
    settle(1);
    auto moves = [&](int32_t pid, uint32_t id) {  // announced as the main queue turns
        double at = now();
        settle(0);
        bool moved = movedBeforeScan(pid, id, at);
        settle(1);  // no burst, no scan pending
        return moved;
    };
    desktop.mouseDown({700, 890});
    EXPECT_FALSE(moves(app, open(app, {100, 100, 600, 400})));
    desktop.mouseUp({700, 890});
    for (int32_t pid : {hidden, tabbed, floating}) EXPECT_FALSE(moves(pid, open(pid, {100, 100, 600, 400})));
    EXPECT_FALSE(moves(app, open(app, {1600, 100, 600, 400})));  // on the display that does not tile
    uint32_t saved = open(app, {100, 100, 600, 400});
    tiler->savedPlacement[saved] = {0, uuid()};
    EXPECT_FALSE(moves(app, saved));
    uint32_t away = open(app, {100, 100, 600, 400});
    tiler->away.left(away, 0, uuid(), Layout({Column({away})}), AwayMemory::Why::outOfView, now());
    EXPECT_FALSE(moves(app, away));
    EXPECT_TRUE(moves(app, open(app, {100, 100, 600, 400})));
}

TEST_F(TilerBursts, BurstsAndScansKeepStrictTime) {
    std::vector<int32_t> pids;  // their windows show late
    for (int i = 0; i < 6; ++i) pids.push_back(launch("com.example.late" + std::to_string(i)));
    run();
    auto after = [this](int32_t pid, double seconds) {
        settle(seconds);
        tiler->noteCreated(pid);
        return tiler->isBursting(pid);
    };
    after(1, 0);
    EXPECT_TRUE(after(1, 0.1199));
    after(2, 0);
    EXPECT_FALSE(after(2, 0.12) || tiler->burstSince.contains(2));
    after(3, 0);
    after(3, 0.02);
    EXPECT_DOUBLE_EQ(tiler->burstWait(3), 0.05);
    after(4, 0);  // every 0.1 s: on and on, but for 0.6 s only
    for (int i = 1; i < 5; ++i) after(4, 0.1);
    EXPECT_TRUE(after(4, 0.1));
    after(4, 0.1);
    EXPECT_FALSE(after(4, 0.1));

    const WindowSpec dialog{.subrole = "AXDialog", .buttons = {.zoom = false}};
    create(app);
    settle(0.05);
    create(app);
    settle(0.03);
    const double last = tiler->lastCreated.at(app), pause = tiler->burstPause.at(app);
    create(app, dialog);
    settle(0);
    EXPECT_TRUE(tiler->lastCreated.at(app) == last && tiler->burstPause.at(app) == pause);

    // Unreadable: scanned after 0.03 and 0.3 s, and once more by the ghost check, which
    // finds it on screen unknown; not polled. Shown late: polled for 30 s, a dialog for 2 s.
    settle(1);
    std::vector<std::pair<double, WindowSpec>> late{
        {0, {.reportsNumber = false}}, {1.003, {}}, {29.97, {}}, {30.1, {}}, {1.903, dialog}, {2.1, dialog}};
    const double at = now();
    for (size_t i = 0; i < late.size(); ++i) {
        late[i].second.appearsAfter = late[i].first;
        create(pids[i], late[i].second);
    }
    settle(31);
    auto unreadable = scans(pids[0], at);
    auto near = [&unreadable](double time) {
        return std::ranges::any_of(unreadable, [time](double scan) { return std::abs(scan - time) < 1e-6; });
    };
    ASSERT_EQ(unreadable.size(), 3U);
    EXPECT_TRUE(near(0.03) && near(0.3) && unreadable.back() < 2.1);
    auto scannedWithin = [&](size_t i, double most) {  // once it shows
        auto times = scans(pids[i], at);
        return std::any_of(times.begin(), times.end(), [&](double time) {
            return time >= late[i].first && time - late[i].first <= most + 1e-6;
        });
    };
    EXPECT_TRUE(scannedWithin(1, 0.008) && scannedWithin(2, 0.05) && scannedWithin(4, 0.008));
    // Past their polls: a dialog is never scanned again, a window only by the ghost
    // check's next round.
    EXPECT_FALSE(scannedWithin(3, 0.5) || scannedWithin(5, 28.9));
}

TEST_F(TilerBursts, OnlyDisplaysOtherThanTheMainOneAreUnmanaged) {
    addDisplay({1440, 0, 1440, 900}, "Second");
    run();
    // Parked in a burst, and so read at the parking spot: tiled where it opened all the same.
    WindowSpec there{.frame = {1700, 200, 600, 400}};
    for (uint32_t id : desktop.openWindows(app, {there, there}, 0.05)) {
        settle(1);
        EXPECT_TRUE(frameOf(id).minX() >= 1440 && !isParked(id)) << id;
    }
    EXPECT_FALSE(tiler->isOnUnmanagedDisplay({1600, 100, 400, 300}));
    tiler->useAllDisplays = false;
    EXPECT_TRUE(tiler->isOnUnmanagedDisplay({1600, 100, 400, 300}) &&
                tiler->isOnUnmanagedDisplay({1240, 100, 400, 300}));    // centred on its left edge
    EXPECT_FALSE(tiler->isOnUnmanagedDisplay({2680, 100, 400, 300}) ||  // on its right edge
                 tiler->isOnUnmanagedDisplay({100, 100, 400, 300}) ||
                 tiler->isOnUnmanagedDisplay({100, 2000, 400, 300}));

    uint32_t wanders = create(app);  // a new tile that moves itself there is put back
    settle(0.3);
    CGRect tile = tileOf(wanders);
    desktop.moveWindow(wanders, {1600, 100, 600, 400});
    settle(1);
    EXPECT_EQ(frameOf(wanders), tile);
    EXPECT_EQ(times(wanders, "moved itself onto a display CorvalenWM doesn't tile; putting it back"), 1);
}

TEST_F(TilerBursts, WindowsTeachTheSizesTheyTakeOnceAndOnlyFromAnUnmovedCentre) {
    run();
    std::vector<uint32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(open(app, {100, 100, 600, 400}));
    scan(app);
    settle(2);
    const uint32_t wide = ids[0], near = ids[1], far = ids[2], shrunk = ids[3], retargeted = ids[4];
    const CGRect asked{100, 100, 500, 800}, took{44, 100, 612, 800};
    const std::string line =
        "can't fill its tile: it takes SizeLimits(minWidth: 612, maxWidth: nil, minHeight: nil, maxHeight: "
        "nil)";
    int before = relayouts;
    desktop.moveWindow(wide, took);
    tiler->window(wide)->target = asked;
    tiler->learnLimits(wide, asked);
    settle(0.15);
    EXPECT_EQ(tiler->limits.at(wide), (SizeLimits{.minWidth = 612}));
    EXPECT_TRUE(tiler->window(wide)->settledSize == took.size && tiler->window(wide)->frame == took);
    EXPECT_TRUE(relayouts == before + 1 && times(wide, line) == 1);
    EXPECT_EQ(storedJSON("limits")["windows"][std::to_string(wide)]["limits"]["minWidth"], 612);
    settle(1);
    before = relayouts;
    teach(wide, asked, took);  // the same lesson again
    EXPECT_TRUE(relayouts == before && times(wide, line) == 1);

    double at = now();
    tiler->window(retargeted)->target = asked;
    tiler->learnLimits(retargeted, asked);
    settle(0.1);
    tiler->window(retargeted)->target = CGRect{0, 30, 700, 800};
    settle(0.1);
    EXPECT_EQ(callCount(retargeted, "read AXSize", at), 0);
    tiler->limits[shrunk] = {.maxWidth = 400};
    teach(shrunk, asked, asked);  // takes the width its limit said it couldn't
    teach(far, asked, {47.5, 100, 612, 800});
    teach(near, asked, {47, 100, 612, 800});
    EXPECT_EQ(tiler->limits.at(near).minWidth, 612);
    for (uint32_t id : {far, shrunk, retargeted}) EXPECT_FALSE(tiler->limits.contains(id)) << id;
}

TEST_F(TilerBursts, ANewWindowThatRefusesItsTileIsPlannedAgainWithWhatItTakes) {
    run();
    auto arrive = [this](WindowSpec window) {  // unlisted, so that only pre-placement moves it
        uint32_t id = open(app, {300, 200, 600, 400}, std::move(window));
        desktop.setListed(id, false);
        settle(1);
        return id;
    };
    auto list = [this](uint32_t id) {
        desktop.setListed(id, true);
        scan(app);
        settle(2);
    };
    uint32_t lone = arrive({.quirks = {.minSize = CGSize{1000, 100}}});  // the new plan is where it is
    EXPECT_EQ(times(lone,
                    "can't fill its tile: it takes SizeLimits(minWidth: 1000, maxWidth: nil, minHeight: nil, "
                    "maxHeight: nil)"),
              1);
    EXPECT_EQ(desktop.writes(lone).size(), 3U);  // position, size, centred: one move
    list(lone);
    uint32_t tall = arrive({.quirks = {.minSize = CGSize{100, 600}}});  // stacked under it
    EXPECT_EQ(tiler->limits.at(tall), (SizeLimits{.minHeight = 600}));
    CGRect replanned = frameOf(tall);
    EXPECT_GT(desktop.writes(tall).size(), 3U);
    list(tall);
    EXPECT_TRUE(frameOf(tall) == replanned && frameOf(tall) == tileOf(tall));

    uint32_t held = arrive({.quirks = {.minSize = CGSize{1000, 100}, .originBounds = CGRect{0, 0, 10, 900}}});
    uint32_t fixed = arrive({.resizable = false});
    EXPECT_FALSE(tiler->limits.contains(held));  // kept to the left: its centre moved
    EXPECT_EQ(tiler->limits.at(fixed), SizeLimits::fixed({600, 400}));
}

TEST_F(TilerBursts, SavedLimitsGoOnlyToTheWindowsTheyWereLearnedFor) {
    desktop.setBootTime(1'700'000'000);
    int32_t viewer = launch("com.example.viewer"), anonymous = desktop.launch({.name = "Anonymous"});
    uint32_t same = open(app, {0, 30, 801, 599}), grown = open(app, {0, 30, 803, 600}),
             other = open(viewer, {0, 30, 800, 600}), unnamed = open(anonymous, {0, 30, 800, 600});
    nlohmann::json windows;
    for (uint32_t id : {same, grown, other})
        windows[std::to_string(id)] = {
            {"app", "com.example.editor"}, {"width", 800}, {"height", 600}, {"limits", {{"minWidth", 700}}}};
    store("limits", nlohmann::json{{"version", 2}, {"boot", 1'700'000'000.0}, {"windows", windows}}.dump());
    run();
    EXPECT_EQ(tiler->limits.at(same), (SizeLimits{.minWidth = 700}));
    EXPECT_FALSE(tiler->limits.contains(grown) || tiler->limits.contains(other) ||
                 !tiler->savedLimits.empty());
    tiler->limits[unnamed] = {.minWidth = 700};
    tiler->persist();
    EXPECT_EQ(storedJSON("limits")["windows"].size(), 1U);  // its application has no identifier
}

// Saved limits no window could have (below 1 pt, above 100,000 pt) are dropped with one
// line; the limits beside them, those at the bounds, and a minimum above its maximum are
// kept. The windows get tiles on the display, and what is saved next holds the kept
// limits only.
TEST_F(TilerBursts, SavedLimitsNoWindowCouldHaveAreDropped) {
    desktop.setBootTime(1'700'000'000);
    std::map<std::string, std::string> stored = {
        {"odd", R"({"minWidth": -5, "maxWidth": 0, "minHeight": -1e308, "maxHeight": 500})"},
        {"crossed", R"({"minWidth": 700, "maxWidth": 300})"},
        {"none", R"({"maxWidth": -0.0, "minHeight": -1})"},
        {"huge", R"({"minWidth": 1e308, "maxWidth": 100000, "minHeight": 100000.01})"},
        {"tiny", R"({"minWidth": 1, "maxWidth": 1e-300, "minHeight": 0.999, "maxHeight": 1e-300})"}};
    std::map<std::string, uint32_t> ids;
    std::string windows;
    for (const auto& [name, limits] : stored) {
        ids[name] = open(app, {0, 30, 800, 600});
        windows += (windows.empty() ? R"(")" : R"(, ")") + std::to_string(ids[name]) +
                   R"(": {"app": "com.example.editor", "width": 800, "height": 600, "limits": )" + limits +
                   "}";
    }
    store("limits", R"({"version": 2, "boot": 1700000000, "windows": {)" + windows + "}}");
    run();
    EXPECT_EQ(tiler->limits.at(ids["odd"]), (SizeLimits{.maxHeight = 500}));
    EXPECT_EQ(tiler->limits.at(ids["crossed"]), (SizeLimits{.minWidth = 700, .maxWidth = 300}));
    EXPECT_EQ(tiler->limits.at(ids["huge"]), (SizeLimits{.maxWidth = 100'000}));
    EXPECT_EQ(tiler->limits.at(ids["tiny"]), (SizeLimits{.minWidth = 1}));
    EXPECT_FALSE(tiler->limits.contains(ids["none"]));
    EXPECT_EQ(timesLogged("dropped 10 saved size limits below 1 pt or above 100000 pt"), 1);
    const CGRect visible{0, 24, 1440, 876};
    for (const auto& [name, id] : ids) {
        const CGRect frame = frameOf(id);
        EXPECT_TRUE(frame == tileOf(id) && visible.contains(frame) && frame.width() >= 300 &&
                    frame.height() >= 100)
            << name << " " << NSStringFromRect(frame);
    }
    EXPECT_LE(frameOf(ids["odd"]).height(), 500);
    EXPECT_GE(frameOf(ids["crossed"]).width(), 700);
    const nlohmann::json saved = storedJSON("limits")["windows"];
    EXPECT_EQ(saved[std::to_string(ids["odd"])]["limits"], nlohmann::json::parse(R"({"maxHeight": 500})"));
    EXPECT_FALSE(saved.contains(std::to_string(ids["none"])));
}

TEST_F(TilerBursts, AnOverfullColumnGivesUpItsNewestArrivals) {
    run(816);  // 800 pt for the rows: 400 + 400 + 80 + 2 x 8 = 896 do not fit
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(open(app, {100, 100, 600, 400}));
    scan(app);
    const uint32_t top = ids[0], middle = ids[1], bottom = ids[2];
    tiler->limits = {{top, {.minHeight = 400}}, {middle, {.minHeight = 400}}};
    auto reconsider = [&](double age, bool focus) {
        arrange(0, uuid(), {{top, middle, bottom}});
        tiler->layoutAt(0, uuid())->spotlight = focus ? std::optional(top) : std::nullopt;
        for (uint32_t id : ids) tiler->window(id)->seenAt = now() - age--;  // the bottom one newest
        tiler->reconsiderColumn(top);
        const Layout* layout = tiler->layoutAt(0, uuid());
        return layout->columns[static_cast<size_t>(layout->position(top)->column)].windows;
    };
    EXPECT_EQ(reconsider(6.0, false), ids);  // arrived 4 s ago or more
    EXPECT_EQ(reconsider(3.0, true), ids);
    EXPECT_EQ(reconsider(3.0, false), std::vector{top});
    std::vector<std::string> moved;
    for (const std::string& line : logged())
        if (line.find("column") != std::string::npos) moved.push_back(line);
    EXPECT_EQ(moved,
              (std::vector<std::string>{
                  "window " + std::to_string(bottom) + " didn't fit its column; moved to one with room",
                  "window " + std::to_string(middle) + " didn't fit its column; moved to one with room"}));
}
