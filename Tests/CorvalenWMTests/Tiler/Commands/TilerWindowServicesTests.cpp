/*
 * Tests the tiler's window services: the list of open windows with their spaces and displays,
 * title reads under a deadline, going to an application's window, focusing an application's window
 * here, and finding and pressing a New Window menu item. Every test runs on one display named
 * Studio with Mail launched. summoned() reads this week's Summon count from the TimeBackLedger so
 * tests can see which calls count, and foundNewWindowItem() runs the menu lookup on its own queue
 * and waits 0.1 s for the answer.
 */
#include <algorithm>

#include "CorvalenWM/TimeBackLedger.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

struct WindowServices : TilerFixture {
    // Initialised before each test body runs, so the display exists before any window opens.
    uint32_t studio = addDisplay({0, 0, 1920, 1080}, "Studio");
    int32_t mail = launch("com.apple.mail", "Mail");

    static int64_t summoned() { return TimeBackLedger::shared().week()[TimeBackAction::summoned]; }
    std::optional<AXUIElement> foundNewWindowItem(int32_t pid) {  // off the main thread, as it must be
        std::optional<AXUIElement> found;
        // found is written only by the queued block; if the lookup takes longer than 0.1 s,
        // nullopt comes back.
        DispatchQueue("test").async(
            [&] { found = Tiler::newWindowMenuItem(AXUIElementCreateApplication(pid)); });
        settle(0.1);
        return found;
    }
};

}  // namespace

TEST_F(WindowServices, ListsReachableWindowsRecentFirstFocusedLastWithTheirPlaces) {
    int32_t notes = launch("com.apple.notes", "Notes");
    std::vector<uint32_t> w;
    // Five Mail windows, each 10 points right of the last.
    for (int i = 0; i < 5; ++i) w.push_back(open(mail, {100.0 + 10 * i, 100, 600, 400}));
    uint32_t narrow = open(notes, {50, 50, 300, 300}), small = open(notes, {60, 60, 300, 300});
    uint32_t minimized = open(notes, {0, 0, 400, 300}, {.minimized = true});
    uint32_t panel = open(notes, {70, 70, 300, 300}, {.subrole = "AXFloatingWindow"});
    start();
    arrange(1, uuid(), {{w[4]}});
    for (uint32_t id : {narrow, small}) tiler->removeFromLayouts(id);
    // narrow is 99 points wide and small is 80 high; of the two, only narrow drops out of the
    // list.
    tiler->window(narrow)->frame.size = {99, 200};
    tiler->window(small)->frame.size = {100, 80};
    // A stashed window is listed as hidden.
    tiler->stashed[panel] = now();
    tiler->window(w[0])->title = "Inbox";
    tiler->setFocusedID(w[1]);
    // w[1] is focused and also heads the recent list.
    tiler->recentlyFocused = {w[1], w[2], w[3]};

    std::map<uint32_t, Tiler::OpenWindow> rows;
    std::vector<uint32_t> order;
    auto list = [&] {
        rows.clear(), order.clear();
        for (const auto& row : tiler->openWindows()) order.push_back(row.id), rows.emplace(row.id, row);
    };
    list();
    // Recent windows come first, minus the focused one, then the rest, with the focused w[1] last;
    // narrow is missing.
    EXPECT_EQ(order, (std::vector{w[2], w[3], w[0], w[4], small, minimized, panel, w[1]}));
    const Tiler::OpenWindow& inbox = rows.at(w[0]);
    EXPECT_EQ(std::tie(inbox.appName, inbox.title), std::tuple("Mail", "Inbox"));
    EXPECT_EQ(std::tie(inbox.appID, inbox.space), std::tuple("com.apple.mail", 0));
    EXPECT_EQ(inbox.appURL, NSRunningApplication::withProcessIdentifier(mail)->bundleURL());
    EXPECT_EQ(rows.at(w[4]).space, 1);
    // small floats outside every layout, so it has no space.
    EXPECT_EQ(rows.at(small).space, std::nullopt);
    EXPECT_TRUE(rows.at(minimized).minimized);
    EXPECT_TRUE(rows.at(panel).hidden && !rows.at(small).hidden);
    // With one display, no row names a display.
    for (const auto& [id, row] : rows) EXPECT_EQ(row.display, std::nullopt) << id;

    // Two displays: a tiled window takes its layout's display, others the one under their middle.
    addDisplay({1920, 0, 1920, 1080}, "Side");
    tiler->displays = Display::current();
    // minimized, 400 wide, now has its middle at x 2200 on Side, while small lies on no display at
    // all.
    tiler->window(minimized)->frame.origin = {2000, 100};
    tiler->window(small)->frame.origin = {5000, 5000};
    list();
    EXPECT_EQ(rows.at(w[4]).display, "Studio");
    EXPECT_EQ(rows.at(minimized).display, "Side");
    EXPECT_EQ(rows.at(small).display, std::nullopt);
}

TEST_F(WindowServices, AsksTheWindowServerAtMostOnceAQuarterSecond) {
    uint32_t loose = open(mail, {100, 100, 600, 400});
    start();
    tiler->removeFromLayouts(loose);  // reachable only while on screen
    EXPECT_EQ(tiler->openWindows().size(), 1u);
    // From now on the window server reports no windows on screen.
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", CFTypeRef::Array{});
    settle(0.1);
    EXPECT_EQ(tiler->openWindows().size(), 1u);
    settle(0.15);
    // At 0.1 s the earlier answer is reused; by 0.25 s the server is asked again and loose drops
    // out.
    EXPECT_EQ(tiler->openWindows().size(), 0u);
}

TEST_F(WindowServices, TitlesWaitAQuarterSecondAtMostAndLaterOnesStillLand) {
    make();
    std::vector<double> called;
    tiler->readWindowTitles([&] { called.push_back(now()); });  // no windows: the next turn
    EXPECT_TRUE(called.empty());
    // The callback runs only after a zero-length settle, never inside readWindowTitles itself.
    settle(0);
    EXPECT_EQ(called.size(), 1u);

    int32_t slow = launch("com.example.slow"), hung = launch("com.example.hung");
    uint32_t inbox = open(mail, {100, 100, 600, 400}, {.title = "Inbox"});
    uint32_t draft = open(slow, {200, 100, 600, 400}, {.title = "Draft"});
    uint32_t stuck = open(hung, {300, 100, 600, 400}, {.title = "Stuck"});
    start();
    tiler->window(stuck)->title = "Known";
    // Draft's title takes 0.4 s to read, and the hung application never answers.
    desktop.setLatency(slow, 0.4);
    desktop.setHung(hung, true);
    called.clear();
    double at = now();
    tiler->readWindowTitles([&] { called.push_back(now()); });
    settle(0.2);
    EXPECT_EQ(tiler->window(inbox)->title, "Inbox");
    EXPECT_TRUE(called.empty());
    settle(0.19);
    // The callback comes at exactly 0.25 s, without waiting for the slow or hung reads.
    EXPECT_EQ(called, std::vector{at + 0.25});
    EXPECT_EQ(tiler->window(draft)->title, std::nullopt);
    settle(0.02);
    // Draft's title still lands once its read finishes after 0.4 s.
    EXPECT_EQ(tiler->window(draft)->title, "Draft");
    settle(1);
    EXPECT_EQ(tiler->window(stuck)->title, "");  // a failed read blanks what was known
    // Reads that finish later do not call back a second time.
    EXPECT_EQ(called.size(), 1u);
}

TEST_F(WindowServices, GoesToTheLastFocusedThenHereThenTiledThenVisibleWindow) {
    int32_t other = launch("com.example.other");
    uint32_t minimized = open(mail, {0, 0, 600, 400}, {.minimized = true});
    uint32_t loose = open(mail, {100, 100, 600, 400}), away = open(mail, {200, 100, 600, 400});
    uint32_t here = open(mail, {300, 100, 600, 400}), theirs = open(other, {400, 100, 600, 400});
    uint32_t panel = open(mail, {400, 300, 300, 200}, {.subrole = "AXFloatingWindow"});
    start();
    arrange(2, uuid(), {{away}});
    arrange(1, uuid(), {{theirs}});
    arrange(0, uuid(), {{here}});
    tiler->removeFromLayouts(loose);
    tiler->userFloating.insert(loose);  // else the ghost check tiles it again
    // Workspace index 1 becomes current, and it holds only the other application's window.
    tiler->switchSpace(1, std::nullopt);
    settle();

    tiler->lastFocused = {{0, here}, {1, theirs}, {2, away}};
    int64_t before = summoned();
    EXPECT_TRUE(tiler->goToWindowOfApp(mail));  // Workspace 1 has none of Mail's: then 0
    EXPECT_EQ(tiler->focusedID(), here);
    // Bringing Mail's window forward counts once as a Summon.
    EXPECT_EQ(summoned(), before + 1);
    EXPECT_EQ(tiler->currentSpace, 0);
    settle();
    EXPECT_TRUE(tiler->goToWindow(here));  // focused here already: ringed, counted no more
    EXPECT_EQ(ringFrame(), frameOf(here));
    EXPECT_EQ(summoned(), before + 1);
    EXPECT_FALSE(tiler->goToWindow(panel));
    tiler->lastFocused = {{0, panel}};  // out of reach, and not traded for another
    EXPECT_FALSE(tiler->goToWindowOfApp(mail));

    std::vector<uint32_t> picks;
    // With no last-focused windows, each round picks Mail's best remaining window and then removes
    // it: first the one tiled in the current space, then the one tiled elsewhere, then the visible
    // floating one; the minimized window and the panel are not picked.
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
    EXPECT_TRUE(tiler->goToWindow(minimized));
    settle(0.1);
    EXPECT_FALSE(desktop.window(minimized)->minimized);
    auto trail = desktop.trail();
    auto write = std::find_if(trail.begin(), trail.end(), [&](const AXCall& call) {
        return call.time >= at && call.window == minimized && call.name == "AXMinimized";
    });
    ASSERT_NE(write, trail.end());
    // The minimized flag is written off the main queue.
    EXPECT_NE(write->queue, DispatchQueue::main().label());
    EXPECT_EQ(summoned(), before + 1);
    tiler->stashed[minimized] = now();
    // A minimized window that is also stashed can still be gone to.
    EXPECT_TRUE(tiler->goToWindow(minimized));
}

TEST_F(WindowServices, FocusingHereTakesTheFocusedThenTheLastThenTheLeftmostTopmostWindow) {
    int32_t other = launch("com.example.other");
    uint32_t w0 = open(mail, {0, 0, 600, 400}), w1 = open(mail, {10, 0, 600, 400});
    uint32_t w2 = open(mail, {20, 0, 600, 400}), x = open(other, {30, 0, 600, 400});
    start();
    // w2 is on top of the first column, so it is the leftmost, topmost Mail window.
    show(0, {{w2, w1}, {w0}, {x}});
    std::vector<std::optional<CGRect>> frames;
    auto here = [&](const std::string& bundleID, double wait) {
        tiler->focusWindowHere(bundleID, [&](std::optional<CGRect> frame) { frames.push_back(frame); });
        settle(wait);
        return tiler->focusedID();
    };
    tiler->setFocusedID(w1);
    // Mail already holds the focus with w1, so w1 stays.
    EXPECT_EQ(here("com.apple.mail", 0.1), w1);
    tiler->setFocusedID(x);
    tiler->lastFocused[0] = w0;
    // With the focus elsewhere, space 0's last focused w0 wins.
    EXPECT_EQ(here("com.apple.mail", 0.1), w0);
    tiler->setFocusedID(x);
    tiler->lastFocused.erase(0);
    // With no last focused window, w2 is chosen.
    EXPECT_EQ(here("com.apple.mail", 0.1), w2);
    WindowFrames shown = tiler->visibleFrames();
    // Each call reports the chosen window's visible frame.
    EXPECT_EQ(frames, (std::vector<std::optional<CGRect>>{shown.at(w1), shown.at(w0), shown.at(w2)}));

    // An application that never reports the focus still gets the frame, once 0.5 s are up.
    desktop.failCalls({.pid = mail, .name = "AXFocusedWindow", .error = AXError::failure, .times = -1});
    here("com.apple.mail", 0.49);
    EXPECT_EQ(frames.size(), 3u);
    settle(0.1);
    // There is no callback at 0.49 s, but by 0.59 s w2's frame is reported all the same.
    EXPECT_EQ(frames.back(), shown.at(w2));
    here("com.example.absent", 0);
    // An application with no windows gets nullopt at once.
    EXPECT_EQ(frames.back(), std::nullopt);

    desktop.clearTrail();  // a deadline already past: one read
    std::vector<bool> told;
    Tiler::whenFocused(
        tiler->apps.at(other), now() - 1, [](uint32_t) { return true; },
        [&](bool focused) { told.push_back(focused); });
    settle(1);
    EXPECT_EQ(told, std::vector{true});
    // A deadline already past still gives exactly one read, and the accepting check reports true.
    EXPECT_EQ(callCount(0, "read AXFocusedWindow"), 1);
}

TEST_F(WindowServices, FindsTheNewWindowItemByItsWordsInFileShellThenWindow) {
    int32_t browser = launch("com.example.browser"), terminal = launch("com.example.terminal");
    int32_t editor = launch("com.example.editor");
    auto b = menuBar(browser,
                     {{"File", {{"New Private Window"}, {"New Incognito Window"}, {"New Terminal Window"}}}});
    // In declaration order b[3] is New Terminal Window, so the private and incognito items are
    // passed over.
    EXPECT_EQ(foundNewWindowItem(browser), desktop.partElement(b[3]));
    auto t = menuBar(terminal, {{"File", {{"New Window", {}, false}, {"new window"}}},
                                {"Shell", {{"New Window", {{"Basic"}, {"Pro", {}, true, "n"}}}}}});
    desktop.setElementAttribute(t[2], "AXEnabled", 1);  // only a Boolean true counts
    // The disabled item and the one whose AXEnabled is a number are both skipped, so the lookup
    // reaches the Shell menu's Pro item.
    EXPECT_EQ(foundNewWindowItem(terminal), desktop.partElement(t[6]));
    auto e = menuBar(editor, {{"Window", {{"NEW WINDOW"}}}, {"File", {{"New", {{"Tab"}, {"Window"}}}}}});
    // File's New submenu wins over the Window menu's item, in keeping with the File-first order.
    EXPECT_EQ(foundNewWindowItem(editor), desktop.partElement(e[5]));
    // Mail has no menu bar here, so nothing is found.
    EXPECT_EQ(foundNewWindowItem(mail), std::nullopt);
}

TEST_F(WindowServices, OneMenuWalkAtATimeTellsEveryoneWhoAskedMeanwhile) {
    int32_t slow = launch("com.example.slow"), other = launch("com.example.other");
    menuBar(slow, {{"File", {{"Open"}, {"New Window"}}}});
    start();
    desktop.setLatency(slow, 0.05);
    desktop.clearTrail();
    // Without a bundle identifier, or for an unknown pid, the answer is false at once.
    EXPECT_EQ(tiler->supportsNewWindow(slow, std::nullopt, nullptr), false);
    EXPECT_EQ(tiler->supportsNewWindow(4242, "com.example.gone", nullptr), false);
    int changed = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tiler->supportsNewWindow(slow, "com.example.slow", [&] { ++changed; }), std::nullopt);
    settle(2);
    EXPECT_EQ(callCount(0, "read AXMenuBar"), 1);
    // A single menu bar read served all five askers, and each callback ran.
    EXPECT_EQ(changed, 5);
    // The result is then answered without a new walk.
    EXPECT_EQ(tiler->supportsNewWindow(slow, "com.example.slow", nullptr), true);
    for (int i = 0; i < 2; ++i) tiler->supportsNewWindow(other, "com.example.other", [&] { ++changed; });
    tiler.reset();  // the waiting travel with the walk
    settle(1);
    // The two later callbacks still run after the tiler is destroyed, bringing the count to 7.
    EXPECT_EQ(changed, 7);
}

TEST_F(WindowServices, ANewWindowIsPressedForLaterAndMustTakeTheFocusWithinTwoSeconds) {
    uint32_t inbox = open(mail, {100, 100, 600, 400});
    menuBar(mail, {{"File", {{"New Window"}}}});
    int32_t plain = launch("com.example.plain"), quick = launch("com.example.quick"),
            late = launch("com.example.late");
    for (int32_t pid : {plain, quick, late}) open(pid, {200, 100, 600, 400});
    newWindowItem(quick, 1.9);
    // The second argument sits on either side of the two-second limit: 1.9 for quick, 2.1 for
    // late.
    newWindowItem(late, 2.1);
    start();
    tiler->summonActivation = ActivationNote{mail, now() + 3};
    tiler->expectedArrival = ExpectedArrival{"com.apple.mail", now() + 6};
    std::vector<bool> told;
    auto tell = [&](bool pressed) { told.push_back(pressed); };
    double at = now();
    tiler->openNewWindow(mail, tell);
    EXPECT_EQ(std::tie(tiler->pendingNewWindow->existing, tiler->pendingNewWindow->deadline),
              std::tuple(std::set{inbox}, at + 4.0));
    EXPECT_EQ(std::tie(tiler->comingForward->existing, tiler->comingForward->until),
              std::tuple(std::set{inbox}, at + 2.0));
    EXPECT_EQ(std::tie(tiler->quietFocusUntil, tiler->lastActivation), std::tuple(at + 0.6, at));
    // Opening a new window drops the earlier Summon notes.
    EXPECT_FALSE(tiler->summonActivation || tiler->expectedArrival);
    settle(0.11);
    EXPECT_TRUE(told.empty());
    settle(0.02);
    // The press is reported between 0.11 s and 0.13 s after the call, and the new-window wait
    // stays in place.
    EXPECT_EQ(told, std::vector{true});
    EXPECT_TRUE(tiler->pendingNewWindow);
    menuBar(plain, {{"File", {{"New Window"}}}});
    desktop.failCalls({.pid = plain, .kind = AXCallKind::performAction, .name = "AXPress"});
    tiler->openNewWindow(plain, tell);
    settle(0.2);
    EXPECT_EQ(told.back(), false);
    // A failed press reports false and ends the wait.
    EXPECT_FALSE(tiler->pendingNewWindow);

    told.clear();
    tiler->openNewWindowHere(quick, tell);
    tiler->openNewWindowHere(late, tell);
    settle(3);
    // quick's window took the focus within two seconds and late's did not.
    EXPECT_EQ(told, (std::vector{true, false}));
}
