/*
 * Tests a simulated desktop that models displays, Spaces, applications and windows: what is on
 * screen, focus order, full screen, unplugged displays, timed window bursts, restarts, title-bar
 * clicks, standard keys and the Dock. The DesktopTest fixture gives each test two displays side by
 * side and one launched application. Tests that need delayed work create a TestPlatform and move
 * its dispatch clock by hand, so timed events happen at known moments. Many checks go through the
 * accessibility, workspace and screen APIs and sceneOf, so they test that those views agree with
 * the Desktop's own state.
 */
#include "Platform/Controls/SampleDesktop.h"
#include "Platform/Views/WindowButton.h"
#include "TestSupport.h"

using namespace corvalen;

namespace {

// Fixture state filled by SetUp: two display IDs from addDisplay and the pid from launch; all stay
// zero until SetUp runs.
struct DesktopTest : testing::Test {
    Desktop desktop;
    uint32_t left = 0, right = 0;
    int32_t app = 0;

    void SetUp() override {
        // The left display has two Spaces; the right one starts at x 1440, exactly where the left
        // one's 1440 pt width ends, so a window frame with x of 1440 or more lands on it.
        left = desktop.addDisplay({.frame = {0, 0, 1440, 900}, .spaces = 2});
        right = desktop.addDisplay({.frame = {1440, 0, 1920, 1080}});
        app = desktop.launch({.bundleID = "com.example.editor", .name = "Editor"});
    }
};

}  // namespace

// Checks the on-screen state as Space switches, minimizing, hiding and activation change it.
TEST_F(DesktopTest, OnScreenFollowsSpacesMinimizingAndHiding) {
    // Each window's x coordinate picks its display: 100 falls on the left one, 1600 on the right.
    uint32_t onLeft = desktop.openWindow(app, {.frame = {100, 100, 400, 300}});
    uint32_t onRight = desktop.openWindow(app, {.frame = {1600, 100, 400, 300}});
    // A new window joins only the current Space of the display its frame lies on.
    EXPECT_EQ(desktop.window(onRight)->spaces, std::set{desktop.currentSpace(right)});
    EXPECT_TRUE(desktop.isOnScreen(onLeft));

    // Spaces are switched per display: moving the left display to its second Space hides onLeft
    // but leaves onRight on screen.
    desktop.switchSpace(left, desktop.spaces(left)[1]);
    EXPECT_FALSE(desktop.isOnScreen(onLeft));
    EXPECT_TRUE(desktop.isOnScreen(onRight));
    // Switching back lets the following steps test minimizing and hiding on their own.
    desktop.switchSpace(left, desktop.spaces(left)[0]);

    desktop.setMinimized(onLeft, true);
    EXPECT_FALSE(desktop.isOnScreen(onLeft));
    // Hiding the application takes onRight off screen although its Space is current; activating it
    // undoes that and makes the application frontmost.
    desktop.hide(app);
    EXPECT_FALSE(desktop.isOnScreen(onRight));
    desktop.activate(app);
    EXPECT_TRUE(desktop.isOnScreen(onRight));
    EXPECT_EQ(desktop.frontmost(), app);

    desktop.moveToSpaces(onRight, {});  // on every Space
    desktop.switchSpace(left, desktop.spaces(left)[1]);
    EXPECT_TRUE(desktop.isOnScreen(onRight));
}

// windowNumbers lists windows front to back: each new window goes in front, and focus moves one
// window to the front while the others keep their order, e.g. third, second, first becomes first,
// third, second.
TEST_F(DesktopTest, FocusPassesToTheFrontmostRemainingWindow) {
    uint32_t first = desktop.openWindow(app, {.title = "first"});
    uint32_t second = desktop.openWindow(app, {.title = "second"});
    uint32_t third = desktop.openWindow(app, {.title = "third"});
    EXPECT_EQ(desktop.focusedWindow(app), third);
    EXPECT_EQ(desktop.windowNumbers(app), (std::vector{third, second, first}));

    desktop.focus(first);
    EXPECT_EQ(desktop.windowNumbers(app), (std::vector{first, third, second}));
    desktop.setMinimized(third, true);
    // Closing the focused window passes focus to the frontmost window left; third is in front but
    // minimized, so second gets it.
    desktop.closeWindow(first);
    EXPECT_EQ(desktop.focusedWindow(app), second);  // the minimized one is passed over
    desktop.closeWindow(second, false);
    // With only the minimized window left, the application has no focused window.
    EXPECT_EQ(desktop.focusedWindow(app), std::nullopt);
    EXPECT_FALSE(desktop.window(second));
    // Quitting removes the windows the application still has, the minimized one included.
    desktop.quit(app);
    EXPECT_FALSE(desktop.window(third));
    EXPECT_EQ(desktop.openWindow(app, {}), 0u);  // a quit application opens nothing
}

TEST_F(DesktopTest, UnpluggingGathersWindowsOnTheFirstDisplay) {
    uint32_t window = desktop.openWindow(app, {.frame = {1600, 200, 400, 300}});
    // Removing the right display moves its window onto the left display's current Space, at the
    // top-left of its visible frame, with the same 400 by 300 size.
    desktop.removeDisplay(right);
    // The first display's visible frame starts below its 25 pt menu bar.
    EXPECT_EQ(desktop.frame(window), (CGRect{0, 25, 400, 300}));
    EXPECT_EQ(desktop.window(window)->spaces, std::set{desktop.currentSpace(left)});
    EXPECT_TRUE(desktop.isOnScreen(window));
}

// openWindows reserves window numbers at once but opens the windows only as the dispatch clock
// runs, one per interval.
TEST(DesktopBursts, OpenOneWindowPerIntervalOnTheApplicationsOwnTime) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({});
    int32_t app = desktop.launch({.name = "Terminal"});
    // Three default windows, 0.05 s apart.
    std::vector<uint32_t> numbers = desktop.openWindows(app, {{}, {}, {}}, 0.05);
    ASSERT_EQ(numbers.size(), 3u);
    // No window exists yet, because the dispatch queue has not run.
    EXPECT_TRUE(desktop.windowNumbers(app).empty());
    platform.dispatch.runUntilIdle();
    // The windows opened in request order, so the last one is in front and focused.
    EXPECT_EQ(desktop.windowNumbers(app), (std::vector{numbers[2], numbers[1], numbers[0]}));
    EXPECT_EQ(desktop.focusedWindow(app), numbers[2]);
    // An application that quits mid-burst opens no more.
    std::vector<uint32_t> late = desktop.openWindows(app, {{}, {}}, 1.0);
    // Halfway through the first 1.0 s interval the application quits, so late[1] is never created.
    platform.dispatch.advance(0.5);
    desktop.quit(app);
    platform.dispatch.runUntilIdle();
    EXPECT_FALSE(desktop.window(late[1]));
}

// Checks that full screen adds a Space on the window's display and that leaving full screen
// removes it.
TEST_F(DesktopTest, FullScreenTakesASpaceOfItsOwnAndGivesItBack) {
    uint32_t window = desktop.openWindow(app, {.frame = {1500, 100, 800, 600}});
    uint64_t before = desktop.currentSpace(right);
    // Full screen adds a Space on the right display and makes it current, so that display now has
    // two.
    desktop.setFullScreen(window, true);
    uint64_t own = desktop.currentSpace(right);
    EXPECT_NE(own, before);
    EXPECT_EQ(desktop.spaces(right).size(), 2u);
    EXPECT_EQ(desktop.window(window)->spaces, std::set{own});
    // y is −180 because the display's frame is flipped about the first display's 900 pt height:
    // 900 − (0 + 1080) = −180.
    EXPECT_EQ(desktop.frame(window), (CGRect{1440, -180, 1920, 1080}));  // the whole display
    // Leaving full screen removes the added Space, switches back to the one before and restores
    // the earlier frame.
    desktop.setFullScreen(window, false);
    EXPECT_EQ(desktop.spaces(right), std::vector{before});
    EXPECT_EQ(desktop.currentSpace(right), before);
    EXPECT_EQ(desktop.frame(window), (CGRect{1500, 100, 800, 600}));
    EXPECT_TRUE(desktop.isOnScreen(window));
}

TEST_F(DesktopTest, AFullScreenWindowRefusesMovesAndComesBackOntoADisplayThatIsThere) {
    // Left where no display is: it goes full screen on the first one.
    uint32_t stray = desktop.openWindow(app, {.frame = {3500, 100, 800, 600}});
    desktop.setFullScreen(stray, true);
    // This position write comes while the window is full screen, and the frame check below shows
    // it had no effect.
    AXUIElementSetAttributeValue(*desktop.windowElement(stray), "AXPosition", AXValueCreate(CGPoint{50, 60}));
    EXPECT_EQ(desktop.frame(stray), (CGRect{0, 0, 1440, 900}));
    // The frame the window will return to is moved onto the first display: x 640 = 1440 − 800, the
    // furthest right the 800 pt width fits, and y 100 is kept.
    EXPECT_EQ(desktop.frameAfterFullScreen(stray), (CGRect{640, 100, 800, 600}));
    desktop.setFullScreen(stray, false);
    EXPECT_EQ(desktop.frame(stray), (CGRect{640, 100, 800, 600}));
    EXPECT_TRUE(desktop.isOnScreen(stray));
    // Its display unplugged while it is full screen: it comes back on a Space still there.
    uint32_t window = desktop.openWindow(app, {.frame = {1500, 100, 800, 600}});
    desktop.setFullScreen(window, true);
    desktop.removeDisplay(right);
    desktop.setFullScreen(window, false);
    // Its Space went with the display, so it lands at the left display's visible top-left (0, 25)
    // and keeps its 800 by 600 size.
    EXPECT_EQ(desktop.frame(window), (CGRect{0, 25, 800, 600}));
    EXPECT_TRUE(desktop.isOnScreen(window));
}

// Furnishes the sample desktop with the system under test as an accessory application, then checks
// its Dock and what the renderer draws.
TEST(SampleDesktops, HaveADockWhoseItemsNameTheirApplicationsAndDrawAsTheRendererSeesThem) {
    TestPlatform platform;
    Desktop desktop;
    SampleDesktop sample = SampleDesktop::furnish(
        desktop, {.bundleID = "com.example.app", .policy = NSApplicationActivationPolicy::accessory});
    EXPECT_EQ(desktop.frontmost(), sample.apps.at("Mail"));
    // The process under test is given the pid that furnish records as ownProcess.
    EXPECT_EQ(currentProcessIdentifier(), sample.ownProcess);
    for (const auto& [name, windows] : sample.windows)
        for (uint32_t window : windows) EXPECT_TRUE(desktop.isOnScreen(window)) << name;

    std::optional<AXUIElement> hit;
    // In the sample layout the point (680, 860) falls on Mail's Dock item, which reports its
    // subrole and application bundle URL.
    ASSERT_EQ(AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), 680, 860, &hit),
              AXError::success);
    CFTypeRef subrole, url;
    AXUIElementCopyAttributeValue(*hit, "AXSubrole", &subrole);
    AXUIElementCopyAttributeValue(*hit, "AXURL", &url);
    EXPECT_EQ(subrole.string(), "AXApplicationDockItem");
    EXPECT_EQ(url.url(), "file:///System/Applications/Mail.app/");

    // As the renderer sees it.
    desktop.setMinimized(sample.windows.at("Finder")[0], true);
    // sceneOf lists windows back to front, so the last entry is the frontmost window.
    ScreenScene scene = sceneOf(desktop);
    ASSERT_EQ(scene.displays.size(), 2u);
    EXPECT_EQ(scene.displays[1].frame, (CGRect{1440, 0, 1920, 1080}));
    EXPECT_EQ(scene.windows.size(), 4u);              // the minimized Finder window is not drawn
    EXPECT_EQ(scene.windows.back().appName, "Mail");  // activated last: in front
    EXPECT_TRUE(scene.windows.back().isFocused);
    // Only one window in the scene is drawn as focused.
    EXPECT_EQ(std::count_if(scene.windows.begin(), scene.windows.end(),
                            [](const ScreenScene::Window& w) { return w.isFocused; }),
              1);
}

// An installed application opens one standard window a moment after the workspace
// launches it, and no second one when asked again while it shows it; one installed
// without such a window opens none.
TEST(SampleDesktops, InstalledApplicationsOpenTheirWindowAMomentAfterTheyAreLaunched) {
    TestPlatform platform;
    Desktop desktop;
    SampleDesktop::furnish(desktop, {.bundleID = "com.example.app"});
    desktop.install(
        {.bundleID = "com.example.quiet", .name = "Quiet", .bundlePath = "/Applications/Quiet.app"});
    // Asks the shared workspace to open an application by bundle ID with activation and ignores
    // the completion result.
    auto open = [](const char* bundleID) {
        NSWorkspace& workspace = NSWorkspace::shared();
        workspace.openApplication(*workspace.urlForApplication(bundleID), {.activates = true},
                                  [](std::optional<NSRunningApplication>, std::optional<NSError>) {});
    };
    // Returns 0 unless exactly one instance with that bundle ID is running, so a second launch
    // would also fail the checks.
    auto pidOf = [](const char* bundleID) {
        auto running = NSRunningApplication::runningApplicationsWithBundleIdentifier(bundleID);
        return running.size() == 1 ? running[0].processIdentifier() : 0;
    };
    open("com.apple.Maps");
    // Just before the delay ends, Maps is already running and frontmost but has no window.
    platform.dispatch.advance(SampleDesktop::installedWindowDelay - 0.05);
    const int32_t maps = pidOf("com.apple.Maps");
    ASSERT_NE(maps, 0);
    EXPECT_EQ(desktop.frontmost(), maps);
    EXPECT_TRUE(desktop.windowNumbers(maps).empty());
    // Now 0.05 s past the delay, its single standard window is open, titled after the application,
    // and focused.
    platform.dispatch.advance(0.1);
    ASSERT_EQ(desktop.windowNumbers(maps).size(), 1u);
    const uint32_t window = desktop.windowNumbers(maps)[0];
    EXPECT_EQ(desktop.window(window)->title, "Maps");
    EXPECT_EQ(desktop.window(window)->subrole, "AXStandardWindow");
    EXPECT_TRUE(desktop.isOnScreen(window));
    EXPECT_EQ(desktop.focusedWindow(maps), window);

    // Opening Maps again while its window shows neither starts a second process nor opens another
    // window.
    open("com.apple.Maps");
    open("com.example.quiet");
    platform.dispatch.advance(1);
    EXPECT_EQ(pidOf("com.apple.Maps"), maps);
    EXPECT_EQ(desktop.windowNumbers(maps).size(), 1u);
    ASSERT_NE(pidOf("com.example.quiet"), 0);
    // Quiet was installed with no standard window, so it runs with none.
    EXPECT_TRUE(desktop.windowNumbers(pidOf("com.example.quiet")).empty());
}

// When only the system under test restarts, the other applications run on as they were:
// the same pids, window numbers, frames, titles and order, the same one in front and
// hidden; the system itself gets a new pid, and new windows numbers after theirs.
TEST(SampleDesktops, StartAgainAsTheyWereLeftWhenOnlyTheSystemRestarts) {
    TestPlatform platform;
    const AppSpec own{.bundleID = "com.example.app", .policy = NSApplicationActivationPolicy::accessory};
    auto desktop = std::make_unique<Desktop>();
    SampleDesktop first = SampleDesktop::furnish(*desktop, own);
    // Set before the snapshot so that the boot time is carried into the new desktop.
    desktop->setBootTime(1'700'000'000.5);
    const std::vector<AppSpec> installed = SampleDesktop::installed();
    const int32_t maps = desktop->launch(*std::ranges::find(installed, "Maps", &AppSpec::name));
    desktop->openWindow(maps, {.frame = {300, 200, 700, 500}, .title = "Lisbon"});
    desktop->moveWindow(first.windows.at("Mail")[1], {40, 60, 500, 400});
    desktop->closeWindow(first.windows.at("Finder")[0]);
    desktop->hide(first.apps.at("Terminal"));
    desktop->activate(first.apps.at("Safari"));
    // What the comparison keeps for each window; the defaulted == compares all four fields.
    struct Seen {
        uint32_t number;
        std::string title;
        CGRect frame;
        bool onScreen;
        bool operator==(const Seen&) const = default;
    };
    // Lists the windows in windowOrder with their title, frame and on-screen state, leaving out
    // those owned by the sample's own process and Dock.
    auto others = [](const Desktop& on, const SampleDesktop& sample) {
        std::vector<Seen> seen;
        std::set<uint32_t> skipped;
        for (int32_t pid : {sample.ownProcess, sample.dock})
            for (uint32_t number : on.windowNumbers(pid)) skipped.insert(number);
        for (uint32_t number : on.windowOrder())
            if (!skipped.contains(number))
                seen.push_back({number, on.window(number)->title, on.frame(number), on.isOnScreen(number)});
        return seen;
    };
    const std::vector<Seen> before = others(*desktop, first);
    const SampleDesktop::Running left = first.running(*desktop);
    EXPECT_EQ(left.apps.size(), 5u);
    // The largest window number before the restart; windows opened afterwards must be numbered
    // above it.
    uint32_t highest = 0;
    for (const auto& window : left.windows) highest = std::max(highest, window.number);

    // The first Desktop is destroyed before the second is made, so only `left` and the saved
    // values carry state across.
    desktop.reset();
    desktop = std::make_unique<Desktop>();
    // Passing the snapshot makes furnish bring back the running applications and their windows.
    SampleDesktop again = SampleDesktop::furnish(*desktop, own, left);
    EXPECT_EQ(others(*desktop, again), before);
    EXPECT_EQ(again.apps, (std::map<std::string, int32_t>{{"Finder", first.apps.at("Finder")},
                                                          {"Mail", first.apps.at("Mail")},
                                                          {"Safari", first.apps.at("Safari")},
                                                          {"Terminal", first.apps.at("Terminal")},
                                                          {"Maps", maps}}));
    EXPECT_EQ(again.windows.at("Mail"), first.windows.at("Mail"));
    EXPECT_EQ(again.desktopWindow, first.desktopWindow);
    EXPECT_EQ(desktop->frontmost(), first.apps.at("Safari"));
    EXPECT_TRUE(desktop->isHidden(first.apps.at("Terminal")));
    EXPECT_EQ(desktop->bootTime(), 1'700'000'000.5);
    // The restarted system under test gets a pid above the ones kept from before.
    EXPECT_GT(again.ownProcess, maps);
    EXPECT_EQ(currentProcessIdentifier(), again.ownProcess);
    EXPECT_GT(desktop->openWindow(maps, {}), highest);
    // A number already taken goes to the next free one.
    EXPECT_GT(desktop->openWindow(maps, {}, first.windows.at("Mail")[0]), highest);
}

// Checks which display NSScreen::main reports as windows move and displays are removed.
TEST_F(DesktopTest, TheMainScreenHoldsTheKeyWindowElseIsTheFirst) {
    ASSERT_TRUE(NSScreen::main());
    // With no key window, the first display is the main screen.
    EXPECT_EQ(NSScreen::main()->frame(), (CGRect{0, 0, 1440, 900}));
    auto window = NSWindow::make({1500, 100, 600, 400}, NSWindowStyleMask::titled);
    window->makeKeyAndOrderFront();
    EXPECT_EQ(NSScreen::main()->frame(), (CGRect{1440, 0, 1920, 1080}));
    window->setFrame({5000, 5000, 100, 100}, false);  // on no screen
    // A key window that lies on no screen leaves the first display as main.
    EXPECT_EQ(NSScreen::main()->frame(), (CGRect{0, 0, 1440, 900}));
    window->orderOut();
    desktop.removeDisplay(left);
    desktop.removeDisplay(right);
    // With every display removed there is no main screen.
    EXPECT_FALSE(NSScreen::main());
}

namespace {

// A left press and release at a title-bar button of a window, the release `off` its centre.
void clickButton(Desktop& desktop, uint32_t window, NSWindowButton button, CGPoint off = {}) {
    // Button centres are offsets from the window frame's top-left corner; `off` moves only the
    // release, so {20, 0} releases 20 pt to the right of the press.
    const CGPoint centre = windowButtons::centre(button);
    const CGRect frame = desktop.frame(window);
    desktop.mouseDown({frame.minX() + centre.x, frame.minY() + centre.y});
    desktop.mouseUp({frame.minX() + centre.x + off.x, frame.minY() + centre.y + off.y});
}

}  // namespace

// Once the desktop lets them, the title bar's buttons answer a click as on a Mac, without
// bringing their window forward; before, a press there only grabs the title bar.
TEST(DesktopClicks, TitleBarButtonsTakeAClickOnceTheDesktopLetsThem) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({});
    const int32_t app = desktop.launch({.name = "Editor"});
    const int32_t other = desktop.launch({.name = "Other"});
    const uint32_t window = desktop.openWindow(app, {.frame = {100, 100, 400, 300}});
    const uint32_t fixed = desktop.openWindow(
        app, {.frame = {600, 100, 400, 300}, .buttons = {.minimizeEnabled = false}, .resizable = false});
    // Another application is made frontmost so the checks can tell whether a click brings the
    // window's application forward.
    desktop.activate(other);
    clickButton(desktop, window, NSWindowButton::closeButton);
    EXPECT_TRUE(desktop.isOnScreen(window));
    // Before configure, the press only grabs the title bar, which activates the application
    // without closing the window.
    EXPECT_EQ(desktop.frontmost(), app);

    desktop.activate(other);
    // From here title-bar buttons take clicks; the three that follow must all do nothing.
    desktop.configure({.titleBarButtons = true});
    clickButton(desktop, fixed, NSWindowButton::miniaturizeButton);     // disabled
    clickButton(desktop, fixed, NSWindowButton::zoomButton);            // cannot be resized
    clickButton(desktop, fixed, NSWindowButton::closeButton, {20, 0});  // released beside it
    EXPECT_TRUE(desktop.isOnScreen(fixed));
    EXPECT_FALSE(desktop.window(fixed)->fullScreen);
    // None of the clicks on the buttons activated the application.
    EXPECT_EQ(desktop.frontmost(), other);

    // Zoom on a resizable window enters full screen, filling the whole 1440 by 900 display; a
    // second zoom restores the frame.
    clickButton(desktop, window, NSWindowButton::zoomButton);
    EXPECT_TRUE(desktop.window(window)->fullScreen);
    EXPECT_EQ(desktop.frame(window), (CGRect{0, 0, 1440, 900}));
    clickButton(desktop, window, NSWindowButton::zoomButton);
    EXPECT_EQ(desktop.frame(window), (CGRect{100, 100, 400, 300}));
    clickButton(desktop, window, NSWindowButton::miniaturizeButton);
    EXPECT_TRUE(desktop.window(window)->minimized);
    clickButton(desktop, fixed, NSWindowButton::closeButton);
    EXPECT_FALSE(desktop.window(fixed));
}

// On the sample desktop the front application answers Command-N (Terminal's item in its
// submenu of profiles), -W, -M, -H and -Q, with Command alone; the Finder never quits.
TEST(SampleDesktops, TheFrontApplicationAnswersTheStandardKeys) {
    TestPlatform platform;
    Desktop desktop;
    const SampleDesktop sample = SampleDesktop::furnish(desktop, {.bundleID = "com.example.app"});
    const int32_t terminal = sample.apps.at("Terminal");
    const uint32_t first = sample.windows.at("Terminal")[0];
    desktop.activate(terminal);
    // Sends key down and up, with Command alone unless flags are given, then moves the clock 0.2 s
    // so the application's handling runs.
    auto press = [&](uint16_t code, uint64_t flags = NSEventModifierFlags::command) {
        desktop.keyDown(code, flags);
        desktop.keyUp(code, flags);
        platform.dispatch.advance(0.2);
    };
    enum : uint16_t { h = 4, q = 12, w = 13, n = 45, m = 46 };

    // With Shift added, Command-W is not taken, so the window stays open.
    press(w, NSEventModifierFlags::command | NSEventModifierFlags::shift);
    EXPECT_TRUE(desktop.window(first));
    press(n);
    ASSERT_EQ(desktop.windowNumbers(terminal).size(), 2u);
    // Command-W closes the new front window, and focus returns to the first.
    press(w);
    EXPECT_EQ(desktop.focusedWindow(terminal), first);
    press(m);
    EXPECT_TRUE(desktop.window(first)->minimized);
    press(h);
    EXPECT_TRUE(desktop.isHidden(terminal));
    desktop.activate(sample.apps.at("Finder"));
    // The Finder ignores Command-Q; Terminal quits when it gets the same keys.
    press(q);
    desktop.activate(terminal);
    press(q);
    std::set<std::string> running;
    for (const AppSpec& app : desktop.runningApplications()) running.insert(app.name);
    EXPECT_TRUE(running.contains("Finder"));
    EXPECT_FALSE(running.contains("Terminal"));
}

// Once the desktop lets it, every running application with a bundle that the Dock does not
// keep has an item past a separator while it runs, which brings it forward when clicked.
TEST(DesktopDock, ShowsTheRunningApplicationsItDoesNotKeepOnceTheDesktopLetsIt) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({});
    // The Dock keeps only Mail; Notes is launched before the desktop lets the Dock show running
    // applications, so it has no item yet.
    desktop.launchDock({{.name = "Mail", .bundlePath = "/Applications/Mail.app"}});
    const int32_t notes = desktop.launch(
        {.bundleID = "com.apple.Notes", .name = "Notes", .bundlePath = "/System/Applications/Notes.app"});
    // Launched without a bundle, so it never gets a Dock item.
    desktop.launch({.name = "Unbundled"});
    EXPECT_FALSE(desktop.dockItemFrame("Notes"));

    desktop.configure({.dockShowsRunning = true});
    desktop.launch({.bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    // Renders the Dock items: "|" for a separator, otherwise the name, with "*" appended while the
    // application runs.
    auto shown = [&] {
        std::vector<std::string> items;
        const ScreenScene scene = sceneOf(desktop);
        for (const auto& item : scene.dock->items)
            items.push_back(item.isSeparator ? "|" : item.name + (item.isRunning ? "*" : ""));
        return items;
    };
    // Mail's kept item is marked running, and Notes gets its own item after a separator.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Mail*", "|", "Notes*"}));
    const std::optional<CGRect> item = desktop.dockItemFrame("Notes");
    ASSERT_TRUE(item);
    std::optional<AXUIElement> hit;
    ASSERT_EQ(
        AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), static_cast<float>(item->midX()),
                                         static_cast<float>(item->midY()), &hit),
        AXError::success);
    CFTypeRef url;
    AXUIElementCopyAttributeValue(*hit, "AXURL", &url);
    EXPECT_EQ(url.url(), "file:///System/Applications/Notes.app/");

    desktop.hide(notes);
    // Clicking the item of the hidden Notes shows it again and brings it forward.
    desktop.mouseDown({item->midX(), item->midY()});
    desktop.mouseUp({item->midX(), item->midY()});
    EXPECT_EQ(desktop.frontmost(), notes);
    EXPECT_FALSE(desktop.isHidden(notes));
    desktop.quit(notes);
    // Quitting Notes removes its item and the separator along with it.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Mail*"}));
}
