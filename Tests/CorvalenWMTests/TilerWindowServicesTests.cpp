/*
 * Tests the window services the tiler offers outside itself: the open-window list with places,
 * rate-limited window-server and title reads, going to a window or to an application's window,
 * focusing an application here, and finding and pressing a New Window menu item. The
 * WindowServices fixture builds menu bars on the simulated desktop from Item trees. addMenu
 * recurses depth first and returns element ids in that order, so tests pick items by index.
 * Summons are checked through the shared TimeBackLedger's weekly count, compared before and after.
 * newWindowItem runs the menu walk on its own queue and settles 0.1 s before reading the result.
 */
#include <algorithm>

#include "CorvalenWM/TimeBackLedger.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// One menu item; `opensAfter` makes its press open a window that late.
struct Item {
    std::string title;
    bool enabled = true;
    // Command key character; empty leaves the attribute unset.
    std::string key = {};
    std::vector<Item> submenu = {};
    // When set, the simulated press opens a window that many seconds later; unset items open none.
    std::optional<double> opensAfter = std::nullopt;
};
using Menus = std::vector<std::pair<std::string, std::vector<Item>>>;

struct WindowServices : TilerFixture {
    // A named display; the name shows in openWindows rows once a second display exists.
    uint32_t studio = addDisplay({0, 0, 1920, 1080}, "Studio");
    int32_t mail = launch("com.apple.mail", "Mail");

    const std::string& uuid() const { return displayAt(0).uuid; }
    // Ids in row order, for comparing whole lists.
    static std::vector<uint32_t> ids(const std::vector<Tiler::OpenWindow>& rows) {
        std::vector<uint32_t> listed;
        for (const auto& row : rows) listed.push_back(row.id);
        return listed;
    }
    static const Tiler::OpenWindow& row(const std::vector<Tiler::OpenWindow>& rows, uint32_t id) {
        return *std::find_if(rows.begin(), rows.end(), [id](const auto& row) { return row.id == id; });
    }
    // Current week's summoned count from the shared ledger; tests compare differences, not
    // absolute values.
    static int64_t summoned() { return TimeBackLedger::shared().week()[TimeBackAction::summoned]; }
    // Counts recorded calls under calls(0) whose name is exactly call.
    size_t count(const std::string& call) const {
        auto names = calls(0);
        return static_cast<size_t>(std::count(names.begin(), names.end(), call));
    }

    // The menu bar of the application, menus in the bar's order; answers every item's
    // part, depth first.
    std::vector<uint64_t> menuBar(int32_t pid, const Menus& menus) {
        // One AXMenuBar per call; each menu title becomes an AXMenuBarItem holding an AXMenu.
        uint64_t bar = desktop.addElement(pid, {.role = "AXMenuBar"});
        std::vector<uint64_t> parts;
        for (const auto& [title, items] : menus) {
            uint64_t menu = desktop.addElement(pid, {.parent = bar, .role = "AXMenuBarItem"});
            desktop.setElementAttribute(menu, "AXTitle", title);
            addMenu(pid, menu, items, parts);
        }
        return parts;
    }
    void addMenu(int32_t pid, uint64_t parent, const std::vector<Item>& items, std::vector<uint64_t>& parts) {
        uint64_t menu = desktop.addElement(pid, {.parent = parent, .role = "AXMenu"});
        for (const Item& item : items) {
            // Each item is an AXMenuItem; opensWindow is set only when opensAfter is, with
            // opensWindowAfter 0 otherwise.
            uint64_t part = desktop.addElement(
                pid, {.parent = menu,
                      .role = "AXMenuItem",
                      .enabled = item.enabled,
                      .opensWindow = item.opensAfter ? std::optional(WindowSpec{}) : std::nullopt,
                      .opensWindowAfter = item.opensAfter.value_or(0)});
            desktop.setElementAttribute(part, "AXTitle", item.title);
            if (!item.key.empty()) desktop.setElementAttribute(part, "AXMenuItemCmdChar", item.key);
            // The item's id is pushed before its submenu's, so indices follow depth-first order,
            // as in Shell's New Window, then Basic, then Pro.
            parts.push_back(part);
            if (!item.submenu.empty()) addMenu(pid, part, item.submenu, parts);
        }
    }
    // The walk runs off the main thread, as it must.
    std::optional<AXUIElement> newWindowItem(int32_t pid) {
        std::optional<AXUIElement> found;
        DispatchQueue("test.menus").async([&] {
            found = Tiler::newWindowMenuItem(AXUIElementCreateApplication(pid));
        });
        // found is written on that queue and read only after settle(0.1) has let it run.
        settle(0.1);
        return found;
    }
};

}  // namespace

TEST_F(WindowServices, ListsReachableWindowsRecentFirstFocusedLastWithTheirPlaces) {
    int32_t notes = launch("com.apple.notes", "Notes");
    std::vector<uint32_t> w;
    for (int i = 0; i < 5; ++i) w.push_back(open(mail, {100.0 + 10 * i, 100, 600, 400}));
    uint32_t narrow = open(notes, {50, 50, 300, 300}), small = open(notes, {60, 60, 300, 300});
    uint32_t minimized = open(notes, {0, 0, 400, 300}, {.minimized = true});
    uint32_t panel = open(notes, {70, 70, 300, 300}, {.subrole = "AXFloatingWindow"});
    start();
    arrange(1, uuid(), {{w[4]}});
    tiler->relayout(false);
    for (uint32_t id : {narrow, small}) tiler->removeFromLayouts(id);
    // narrow (99 wide) is left out of the rows, while small (100 x 80) is listed.
    tiler->window(narrow)->frame.size = {99, 200};
    tiler->window(small)->frame.size = {100, 80};
    // The stashed panel is listed with hidden set.
    tiler->stashed[panel] = now();
    tiler->window(w[0])->title = "Inbox";
    tiler->setFocusedID(w[1]);
    tiler->recentlyFocused = {w[1], w[2], w[3]};

    auto rows = tiler->openWindows();
    // The recent w2 and w3 come first, and the focused w1 comes last.
    EXPECT_EQ(ids(rows), (std::vector{w[2], w[3], w[0], w[4], small, minimized, panel, w[1]}));
    auto running = NSRunningApplication::withProcessIdentifier(mail);
    const auto& inbox = row(rows, w[0]);
    EXPECT_EQ(inbox.appName, "Mail");
    EXPECT_EQ(inbox.appID, "com.apple.mail");
    EXPECT_EQ(inbox.appURL, running->bundleURL());
    EXPECT_EQ(inbox.title, "Inbox");
    // w0 reports Workspace index 0, w4 the Workspace it was arranged on, and small, taken out of
    // the layouts, none.
    EXPECT_EQ(inbox.space, 0);
    EXPECT_EQ(row(rows, w[4]).space, 1);
    EXPECT_EQ(row(rows, small).space, std::nullopt);
    EXPECT_TRUE(row(rows, minimized).minimized);
    EXPECT_TRUE(row(rows, panel).hidden);
    EXPECT_FALSE(row(rows, small).hidden);
    // With one display, no row names a display.
    for (const auto& listed : rows) EXPECT_EQ(listed.display, std::nullopt) << listed.id;

    // Two displays: tiled windows are named by their layout's display, others by the
    // display under their middle, if any.
    addDisplay({1920, 0, 1920, 1080}, "Side");
    tiler->displays = Display::current();
    tiler->window(minimized)->frame.origin = {2000, 100};
    tiler->window(small)->frame.origin = {5000, 5000};
    rows = tiler->openWindows();
    // w4 is named by its layout's display, minimized by the display under its middle, and small,
    // off every display, by none.
    EXPECT_EQ(row(rows, w[4]).display, "Studio");
    EXPECT_EQ(row(rows, minimized).display, "Side");
    EXPECT_EQ(row(rows, small).display, std::nullopt);
}

TEST_F(WindowServices, AsksTheWindowServerAtMostOnceAQuarterSecond) {
    uint32_t loose = open(mail, {100, 100, 600, 400});
    start();
    tiler->removeFromLayouts(loose);  // reachable only while on screen
    EXPECT_EQ(tiler->openWindows().size(), 1u);
    // From here the window server answers with an empty list; the earlier answer still counts at
    // 0.1 s, and the new one is seen at 0.25 s.
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", CFTypeRef::Array{});
    settle(0.1);
    EXPECT_EQ(tiler->openWindows().size(), 1u);
    settle(0.15);
    EXPECT_EQ(tiler->openWindows().size(), 0u);
}

TEST_F(WindowServices, TitlesWaitAQuarterSecondAtMostAndLaterOnesStillLand) {
    make();
    int nothing = 0;
    // With no windows, the callback is not called inline but on the next turn, here settle(0).
    tiler->readWindowTitles([&] { ++nothing; });
    EXPECT_EQ(nothing, 0);
    settle(0);
    EXPECT_EQ(nothing, 1);

    int32_t slow = launch("com.example.slow"), hung = launch("com.example.hung");
    uint32_t inbox = open(mail, {100, 100, 600, 400}, {.title = "Inbox"});
    uint32_t draft = open(slow, {200, 100, 600, 400}, {.title = "Draft"});
    uint32_t stuck = open(hung, {300, 100, 600, 400}, {.title = "Stuck"});
    start();
    tiler->window(stuck)->title = "Known";
    // slow answers after 0.4 s; hung never answers.
    desktop.setLatency(slow, 0.4);
    desktop.setHung(hung, true);
    std::vector<double> called;
    double at = now();
    // The callback fires once, exactly 0.25 s after the call, with inbox already read and draft
    // still pending.
    tiler->readWindowTitles([&] { called.push_back(now()); });
    settle(0.2);
    EXPECT_EQ(tiler->window(inbox)->title, "Inbox");
    EXPECT_TRUE(called.empty());
    settle(0.05);
    ASSERT_EQ(called.size(), 1u);
    EXPECT_DOUBLE_EQ(called[0], at + 0.25);
    // draft's title arrives between 0.39 s and 0.41 s, after the callback, and is still stored.
    settle(0.14);
    EXPECT_EQ(tiler->window(draft)->title, std::nullopt);
    settle(0.02);
    EXPECT_EQ(tiler->window(draft)->title, "Draft");
    settle(1);
    EXPECT_EQ(tiler->window(stuck)->title, "");  // a failed read blanks what was known
    EXPECT_EQ(called.size(), 1u);
    // No second callback, and the first request's counter is untouched.
    EXPECT_EQ(nothing, 1);
}

TEST_F(WindowServices, GoesToTheAppsWindowLastFocusedOnTheCurrentWorkspaceFirst) {
    int32_t other = launch("com.example.other");
    uint32_t a1 = open(mail, {100, 100, 600, 400}), b1 = open(other, {200, 100, 600, 400});
    start();
    arrange(0, uuid(), {{a1}});
    arrange(1, uuid(), {{b1}});
    // On Workspace 2, with mail's last focus recorded on Workspace 1, the go-to lands on a1 and
    // counts one summon.
    tiler->currentSpace = 1;
    tiler->relayout(false);
    settle();
    tiler->lastFocused = {{0, a1}, {1, b1}};
    int64_t before = summoned();
    EXPECT_TRUE(tiler->goToWindowOfApp(mail));
    EXPECT_EQ(tiler->focusedID(), a1);
    EXPECT_EQ(summoned(), before + 1);
}

TEST_F(WindowServices, WithoutALastFocusedWindowPicksHereThenTiledThenVisible) {
    uint32_t minimized = open(mail, {0, 0, 600, 400}, {.minimized = true});
    uint32_t loose = open(mail, {100, 100, 600, 400}), away = open(mail, {200, 100, 600, 400});
    uint32_t here = open(mail, {300, 100, 600, 400});
    uint32_t panel = open(mail, {400, 300, 300, 200}, {.subrole = "AXFloatingWindow"});
    start();
    arrange(2, uuid(), {{away}});
    arrange(0, uuid(), {{here}});
    tiler->removeFromLayouts(loose);
    tiler->relayout(false);
    settle();

    // The focused window of the current Workspace is focused again, and nothing is counted.
    tiler->activate(here);
    int64_t before = summoned();
    EXPECT_TRUE(tiler->goToWindow(here));
    EXPECT_EQ(summoned(), before);
    // Neither the unknown id 4242 nor the floating-subrole panel can be gone to.
    EXPECT_FALSE(tiler->goToWindow(4242));
    EXPECT_FALSE(tiler->goToWindow(panel));
    // A last-focused window out of reach is not traded for another.
    tiler->lastFocused = {{0, panel}};
    EXPECT_FALSE(tiler->goToWindowOfApp(mail));

    // With no last focus, each round picks a window and then forgets it: here (current Workspace),
    // then away (tiled elsewhere), then loose (untiled, visible); minimized and panel are not
    // picked in these rounds.
    std::vector<uint32_t> picks;
    for (int round = 0; round < 3; ++round) {
        tiler->lastFocused.clear();
        ASSERT_TRUE(tiler->goToWindowOfApp(mail));
        picks.push_back(*tiler->focusedID());
        tiler->removeFromLayouts(picks.back());
        tiler->windows.erase(picks.back());
    }
    EXPECT_EQ(picks, (std::vector{here, away, loose}));

    double at = now();
    before = summoned();
    // Going to a minimized window writes AXMinimized false off the main queue and counts a summon.
    EXPECT_TRUE(tiler->goToWindow(minimized));
    settle(0.1);
    EXPECT_FALSE(desktop.window(minimized)->minimized);
    auto trail = desktop.trail();
    auto unminimized = std::find_if(trail.begin(), trail.end(), [&](const AXCall& call) {
        return call.time >= at && call.window == minimized && call.name == "AXMinimized";
    });
    ASSERT_NE(unminimized, trail.end());
    EXPECT_EQ(unminimized->value, CFTypeRef(false));
    EXPECT_NE(unminimized->queue, DispatchQueue::main().label());
    EXPECT_EQ(summoned(), before + 1);

    // A stashed window can still be gone to.
    tiler->stashed[minimized] = now();
    EXPECT_TRUE(tiler->goToWindow(minimized));
}

TEST_F(WindowServices, FocusingHereTakesTheFocusedThenTheLastThenTheLeftmostTopmostWindow) {
    int32_t other = launch("com.example.other");
    uint32_t w0 = open(mail, {0, 0, 600, 400}), w1 = open(mail, {10, 0, 600, 400}),
             w2 = open(mail, {20, 0, 600, 400});
    uint32_t x = open(other, {30, 0, 600, 400});
    start();
    // The column order makes w2 the leftmost, topmost mail window.
    arrange(0, uuid(), {{w2, w1}, {w0}, {x}});
    tiler->relayout(false);
    settle();
    std::vector<std::optional<CGRect>> frames;
    auto here = [&](const std::string& bundleID) {
        tiler->focusWindowHere(bundleID, [&](std::optional<CGRect> frame) { frames.push_back(frame); });
    };
    // Three cases: the focused mail window w1 stays; with x focused, the last focused w0; with
    // neither, w2.
    tiler->setFocusedID(w1);
    here("com.apple.mail");
    settle(0.1);
    EXPECT_EQ(tiler->focusedID(), w1);
    tiler->setFocusedID(x);
    tiler->lastFocused[0] = w0;
    here("com.apple.mail");
    settle(0.1);
    EXPECT_EQ(tiler->focusedID(), w0);
    tiler->setFocusedID(x);
    tiler->lastFocused.erase(0);
    here("com.apple.mail");
    settle(0.1);
    EXPECT_EQ(tiler->focusedID(), w2);
    ASSERT_EQ(frames.size(), 3u);
    // The frame passed on is w2's visible tile.
    EXPECT_EQ(frames[2], tiler->visibleFrames().at(w2));

    // An application that never reports the focus still gets the frame, once 0.5 s are up.
    desktop.failCalls({.pid = mail, .name = "AXFocusedWindow", .error = AXError::failure, .times = -1});
    here("com.apple.mail");
    // No frame at 0.49 s; by 0.59 s w2's frame arrives without a confirmed focus.
    settle(0.49);
    EXPECT_EQ(frames.size(), 3u);
    settle(0.1);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[3], tiler->visibleFrames().at(w2));
    // An absent bundle answers nullopt at once, without settling.
    here("com.example.absent");
    EXPECT_EQ(frames.back(), std::nullopt);

    // A wait whose deadline has passed reads once.
    desktop.clearTrail();
    std::vector<bool> told;
    // The predicate accepts any window, so the single read reports true.
    Tiler::whenFocused(
        tiler->apps.at(other), now() - 1, [](uint32_t) { return true; },
        [&](bool focused) { told.push_back(focused); });
    settle(1);
    EXPECT_EQ(told, std::vector{true});
    EXPECT_EQ(count("read AXFocusedWindow"), 1u);
}

TEST_F(WindowServices, FindsTheNewWindowItemByItsWordsInFileShellThenWindow) {
    int32_t browser = launch("com.example.browser");
    auto b = menuBar(browser,
                     {{"File", {{"New Private Window"}, {"New Incognito Window"}, {"New Terminal Window"}}}});
    // b[2], the third File item, is the one picked; the two items before it are passed over.
    EXPECT_EQ(newWindowItem(browser), desktop.partElement(b[2]));

    int32_t terminal = launch("com.example.terminal");
    // t indices: 0 is the disabled New Window, 1 the lowercase new window, 2 Shell's New Window, 3
    // Basic, 4 Pro with key n.
    auto t = menuBar(terminal, {{"File", {{"New Window", false}, {"new window"}}},
                                {"Shell", {{"New Window", true, "", {{"Basic"}, {"Pro", true, "n"}}}}}});
    desktop.setElementAttribute(t[1], "AXEnabled", 1);  // only a Boolean true counts
    // Enabled set as the number 1 does not count, so the pick falls to Pro under Shell's New
    // Window.
    EXPECT_EQ(newWindowItem(terminal), desktop.partElement(t[4]));

    int32_t editor = launch("com.example.editor");
    // e indices: 0 is the Window menu's NEW WINDOW, 1 File's New, 2 Tab, 3 Window; File's New ›
    // Window is picked ahead of the Window menu's item.
    auto e =
        menuBar(editor, {{"Window", {{"NEW WINDOW"}}}, {"File", {{"New", true, "", {{"Tab"}, {"Window"}}}}}});
    EXPECT_EQ(newWindowItem(editor), desktop.partElement(e[3]));
    EXPECT_EQ(newWindowItem(mail), std::nullopt);  // no menu bar
}

TEST_F(WindowServices, OneMenuWalkAtATimeTellsEveryoneWhoAskedMeanwhile) {
    int32_t slow = launch("com.example.slow"), other = launch("com.example.other");
    menuBar(slow, {{"File", {{"Open"}, {"New Window"}}}});
    start();
    desktop.setLatency(slow, 0.05);
    desktop.clearTrail();
    // Without a bundle ID, or for a pid with no running application, the answer is false at once.
    EXPECT_EQ(tiler->supportsNewWindow(slow, std::nullopt, nullptr), false);
    EXPECT_EQ(tiler->supportsNewWindow(4242, "com.example.gone", nullptr), false);
    int changed = 0;
    // Five asks during the walk get nullopt; one menu-bar read serves them all, each callback
    // runs, and the answer afterwards is true.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tiler->supportsNewWindow(slow, "com.example.slow", [&] { ++changed; }), std::nullopt);
    settle(2);
    EXPECT_EQ(count("read AXMenuBar"), 1u);
    EXPECT_EQ(changed, 5);
    EXPECT_EQ(tiler->supportsNewWindow(slow, "com.example.slow", nullptr), true);

    // The waiting travel with the walk: they are told even once the tiler is gone.
    tiler->supportsNewWindow(other, "com.example.other", [&] { ++changed; });
    tiler->supportsNewWindow(other, "com.example.other", [&] { ++changed; });
    tiler.reset();
    settle(1);
    // The two callbacks added before the reset also run: 5 + 2 = 7.
    EXPECT_EQ(changed, 7);
}

TEST_F(WindowServices, OpeningANewWindowArmsTheRecordsAndPressesTheItemLater) {
    uint32_t inbox = open(mail, {100, 100, 600, 400});
    menuBar(mail, {{"File", {{"New Window"}}}});
    int32_t plain = launch("com.example.plain");
    open(plain, {200, 100, 600, 400});
    start();
    tiler->summonActivation = ActivationNote{mail, now() + 3};
    tiler->expectedArrival = ExpectedArrival{"com.apple.mail", now() + 6};
    std::vector<bool> told;
    auto tell = [&](bool pressed) { told.push_back(pressed); };
    double at = now();
    // The call records mail's existing windows, a 4 s deadline, a 2 s coming-forward window and a
    // 0.6 s quiet focus, stamps the activation, and clears the summon and arrival notes.
    tiler->openNewWindow(mail, tell);
    EXPECT_EQ(tiler->pendingNewWindow->existing, std::set{inbox});
    EXPECT_DOUBLE_EQ(tiler->pendingNewWindow->deadline, at + 4.0);
    EXPECT_EQ(tiler->comingForward->existing, std::set{inbox});
    EXPECT_DOUBLE_EQ(tiler->comingForward->until, at + 2.0);
    EXPECT_DOUBLE_EQ(tiler->quietFocusUntil, at + 0.6);
    EXPECT_DOUBLE_EQ(tiler->lastActivation, at);
    EXPECT_FALSE(tiler->summonActivation);
    EXPECT_FALSE(tiler->expectedArrival);
    // The press lands between 0.11 s and 0.13 s, and pendingNewWindow stays armed for the window
    // to come.
    settle(0.11);
    EXPECT_TRUE(told.empty());
    settle(0.02);
    EXPECT_EQ(told, std::vector{true});
    EXPECT_EQ(count("AXPress"), 1u);
    EXPECT_TRUE(tiler->pendingNewWindow);

    // plain has no menu bar: it answers false and the pending record is dropped; an unknown pid
    // also answers false.
    tiler->openNewWindow(plain, tell);
    settle(0.2);
    EXPECT_EQ(told, (std::vector{true, false}));
    EXPECT_FALSE(tiler->pendingNewWindow);
    tiler->openNewWindow(4242, tell);
    EXPECT_EQ(told.back(), false);
}

TEST_F(WindowServices, ANewWindowHereMustTakeTheFocusWithinTwoSecondsOfThePress) {
    int32_t quick = launch("com.example.quick"), late = launch("com.example.late");
    open(quick, {100, 100, 600, 400});
    open(late, {200, 100, 600, 400});
    // The press opens a window 1.9 s later for quick and 2.1 s later for late, either side of the
    // two-second limit.
    menuBar(quick, {{"File", {{.title = "New Window", .opensAfter = 1.9}}}});
    menuBar(late, {{"File", {{.title = "New Window", .opensAfter = 2.1}}}});
    start();
    std::vector<std::pair<int32_t, bool>> told;
    tiler->openNewWindowHere(quick, [&](bool focused) { told.emplace_back(quick, focused); });
    tiler->openNewWindowHere(late, [&](bool focused) { told.emplace_back(late, focused); });
    settle(3);
    EXPECT_EQ(told, (std::vector<std::pair<int32_t, bool>>{{quick, true}, {late, false}}));
}
