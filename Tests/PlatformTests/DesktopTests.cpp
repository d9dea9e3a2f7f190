#include "Platform/Controls/SampleDesktop.h"
#include "TestSupport.h"

using namespace corvalen;

namespace {

struct DesktopTest : testing::Test {
    Desktop desktop;
    uint32_t left = 0, right = 0;
    int32_t app = 0;

    void SetUp() override {
        left = desktop.addDisplay({.frame = {0, 0, 1440, 900}, .spaces = 2});
        right = desktop.addDisplay({.frame = {1440, 0, 1920, 1080}});
        app = desktop.launch({.bundleID = "com.example.editor", .name = "Editor"});
    }
};

}  // namespace

TEST_F(DesktopTest, OnScreenFollowsSpacesMinimizingAndHiding) {
    uint32_t onLeft = desktop.openWindow(app, {.frame = {100, 100, 400, 300}});
    uint32_t onRight = desktop.openWindow(app, {.frame = {1600, 100, 400, 300}});
    EXPECT_EQ(desktop.window(onRight)->spaces, std::set{desktop.currentSpace(right)});
    EXPECT_TRUE(desktop.isOnScreen(onLeft));

    desktop.switchSpace(left, desktop.spaces(left)[1]);
    EXPECT_FALSE(desktop.isOnScreen(onLeft));
    EXPECT_TRUE(desktop.isOnScreen(onRight));
    desktop.switchSpace(left, desktop.spaces(left)[0]);

    desktop.setMinimized(onLeft, true);
    EXPECT_FALSE(desktop.isOnScreen(onLeft));
    desktop.hide(app);
    EXPECT_FALSE(desktop.isOnScreen(onRight));
    desktop.activate(app);
    EXPECT_TRUE(desktop.isOnScreen(onRight));
    EXPECT_EQ(desktop.frontmost(), app);

    desktop.moveToSpaces(onRight, {});  // on every Space
    desktop.switchSpace(left, desktop.spaces(left)[1]);
    EXPECT_TRUE(desktop.isOnScreen(onRight));
}

TEST_F(DesktopTest, FocusPassesToTheFrontmostRemainingWindow) {
    uint32_t first = desktop.openWindow(app, {.title = "first"});
    uint32_t second = desktop.openWindow(app, {.title = "second"});
    uint32_t third = desktop.openWindow(app, {.title = "third"});
    EXPECT_EQ(desktop.focusedWindow(app), third);
    EXPECT_EQ(desktop.windowNumbers(app), (std::vector{third, second, first}));

    desktop.focus(first);
    EXPECT_EQ(desktop.windowNumbers(app), (std::vector{first, third, second}));
    desktop.setMinimized(third, true);
    desktop.closeWindow(first);
    EXPECT_EQ(desktop.focusedWindow(app), second);  // the minimized one is passed over
    desktop.closeWindow(second, false);
    EXPECT_EQ(desktop.focusedWindow(app), std::nullopt);
    EXPECT_FALSE(desktop.window(second));
    desktop.quit(app);
    EXPECT_FALSE(desktop.window(third));
    EXPECT_EQ(desktop.openWindow(app, {}), 0u);  // a quit application opens nothing
}

TEST_F(DesktopTest, UnpluggingGathersWindowsOnTheFirstDisplay) {
    uint32_t window = desktop.openWindow(app, {.frame = {1600, 200, 400, 300}});
    desktop.removeDisplay(right);
    // The first display's visible frame starts below its 25 pt menu bar.
    EXPECT_EQ(desktop.frame(window), (CGRect{0, 25, 400, 300}));
    EXPECT_EQ(desktop.window(window)->spaces, std::set{desktop.currentSpace(left)});
    EXPECT_TRUE(desktop.isOnScreen(window));
}

TEST(DesktopBursts, OpenOneWindowPerIntervalOnTheApplicationsOwnTime) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({});
    int32_t app = desktop.launch({.name = "Terminal"});
    std::vector<uint32_t> numbers = desktop.openWindows(app, {{}, {}, {}}, 0.05);
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_TRUE(desktop.windowNumbers(app).empty());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(desktop.windowNumbers(app), (std::vector{numbers[2], numbers[1], numbers[0]}));
    EXPECT_EQ(desktop.focusedWindow(app), numbers[2]);
    // An application that quits mid-burst opens no more.
    std::vector<uint32_t> late = desktop.openWindows(app, {{}, {}}, 1.0);
    platform.dispatch.advance(0.5);
    desktop.quit(app);
    platform.dispatch.runUntilIdle();
    EXPECT_FALSE(desktop.window(late[1]));
}

TEST_F(DesktopTest, FullScreenTakesASpaceOfItsOwnAndGivesItBack) {
    uint32_t window = desktop.openWindow(app, {.frame = {1500, 100, 800, 600}});
    uint64_t before = desktop.currentSpace(right);
    desktop.setFullScreen(window, true);
    uint64_t own = desktop.currentSpace(right);
    EXPECT_NE(own, before);
    EXPECT_EQ(desktop.spaces(right).size(), 2u);
    EXPECT_EQ(desktop.window(window)->spaces, std::set{own});
    EXPECT_EQ(desktop.frame(window), (CGRect{1440, -180, 1920, 1080}));  // the whole display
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
    AXUIElementSetAttributeValue(*desktop.windowElement(stray), "AXPosition", AXValueCreate(CGPoint{50, 60}));
    EXPECT_EQ(desktop.frame(stray), (CGRect{0, 0, 1440, 900}));
    EXPECT_EQ(desktop.frameAfterFullScreen(stray), (CGRect{640, 100, 800, 600}));
    desktop.setFullScreen(stray, false);
    EXPECT_EQ(desktop.frame(stray), (CGRect{640, 100, 800, 600}));
    EXPECT_TRUE(desktop.isOnScreen(stray));
    // Its display unplugged while it is full screen: it comes back on a Space still there.
    uint32_t window = desktop.openWindow(app, {.frame = {1500, 100, 800, 600}});
    desktop.setFullScreen(window, true);
    desktop.removeDisplay(right);
    desktop.setFullScreen(window, false);
    EXPECT_EQ(desktop.frame(window), (CGRect{0, 25, 800, 600}));
    EXPECT_TRUE(desktop.isOnScreen(window));
}

TEST(SampleDesktops, HaveADockWhoseItemsNameTheirApplicationsAndDrawAsTheRendererSeesThem) {
    TestPlatform platform;
    Desktop desktop;
    SampleDesktop sample = SampleDesktop::furnish(
        desktop, {.bundleID = "com.example.app", .policy = NSApplicationActivationPolicy::accessory});
    EXPECT_EQ(desktop.frontmost(), sample.apps.at("Mail"));
    EXPECT_EQ(currentProcessIdentifier(), sample.ownProcess);
    for (const auto& [name, windows] : sample.windows)
        for (uint32_t window : windows) EXPECT_TRUE(desktop.isOnScreen(window)) << name;

    std::optional<AXUIElement> hit;
    ASSERT_EQ(AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), 680, 860, &hit),
              AXError::success);
    CFTypeRef subrole, url;
    AXUIElementCopyAttributeValue(*hit, "AXSubrole", &subrole);
    AXUIElementCopyAttributeValue(*hit, "AXURL", &url);
    EXPECT_EQ(subrole.string(), "AXApplicationDockItem");
    EXPECT_EQ(url.url(), "file:///System/Applications/Mail.app/");

    // As the renderer sees it.
    desktop.setMinimized(sample.windows.at("Finder")[0], true);
    ScreenScene scene = sceneOf(desktop);
    ASSERT_EQ(scene.displays.size(), 2u);
    EXPECT_EQ(scene.displays[1].frame, (CGRect{1440, 0, 1920, 1080}));
    EXPECT_EQ(scene.windows.size(), 4u);              // the minimized Finder window is not drawn
    EXPECT_EQ(scene.windows.back().appName, "Mail");  // activated last: in front
    EXPECT_TRUE(scene.windows.back().isFocused);
    EXPECT_EQ(std::count_if(scene.windows.begin(), scene.windows.end(),
                            [](const ScreenScene::Window& w) { return w.isFocused; }),
              1);
}

TEST_F(DesktopTest, TheMainScreenHoldsTheKeyWindowElseIsTheFirst) {
    ASSERT_TRUE(NSScreen::main());
    EXPECT_EQ(NSScreen::main()->frame(), (CGRect{0, 0, 1440, 900}));
    auto window = NSWindow::make({1500, 100, 600, 400}, NSWindowStyleMask::titled);
    window->makeKeyAndOrderFront();
    EXPECT_EQ(NSScreen::main()->frame(), (CGRect{1440, 0, 1920, 1080}));
    window->setFrame({5000, 5000, 100, 100}, false);  // on no screen
    EXPECT_EQ(NSScreen::main()->frame(), (CGRect{0, 0, 1440, 900}));
    window->orderOut();
    desktop.removeDisplay(left);
    desktop.removeDisplay(right);
    EXPECT_FALSE(NSScreen::main());
}
