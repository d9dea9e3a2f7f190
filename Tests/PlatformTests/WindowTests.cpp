#include "TestSupport.h"

using namespace corvalen;
using platform_testing::KeyPanel;
using platform_testing::easeOut;

namespace {

struct KeyWatcher : NSWindowDelegate {
    int resigned = 0;
    void windowDidResignKey(NSWindow&) override { ++resigned; }
};

std::shared_ptr<NSPanel> panel(int level) {
    auto made = NSPanel::make({0, 0, 100, 100}, NSWindowStyleMask::nonactivatingPanel);
    made->setLevel(level);
    return made;
}

}  // namespace

TEST(Window, OrderFollowsLevelsThenRecency) {
    TestPlatform platform;
    auto tile = panel(CGWindowLevelForKey(CGWindowLevelKey::desktopIcon) + 1);
    auto ring = panel(NSWindowLevel::floating);
    auto badge = panel(NSWindowLevel::floating);
    auto launcher = panel(NSWindowLevel::modalPanel);
    for (auto& window : {launcher, badge, ring, tile}) window->orderFrontRegardless();
    EXPECT_EQ(NSWindow::orderedWindows(),
              (std::vector<NSWindow*>{launcher.get(), ring.get(), badge.get(), tile.get()}));
    badge->orderFront();
    EXPECT_EQ(NSWindow::orderedWindows()[1], badge.get());
    ring->orderOut();
    EXPECT_FALSE(ring->isVisible());
    EXPECT_EQ(NSWindow::orderedWindows().size(), 3u);
    EXPECT_LT(tile->level(), NSWindowLevel::normal);
    launcher.reset();  // a window that goes away leaves the order
    EXPECT_EQ(NSWindow::orderedWindows().size(), 2u);
}

TEST(Window, KeyStatusAndItsDelegate) {
    TestPlatform platform;
    auto overlay = panel(NSWindowLevel::floating);
    overlay->makeKeyAndOrderFront();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->isKeyWindow());  // borderless panels never take typing

    auto launcher = std::make_shared<KeyPanel>(CGRect{0, 0, 640, 56}, NSWindowStyleMask::nonactivatingPanel,
                                               NSBackingStoreType::buffered, false);
    auto watcher = std::make_shared<KeyWatcher>();
    launcher->delegate = watcher;
    launcher->makeKeyAndOrderFront();
    EXPECT_EQ(NSWindow::keyWindow(), launcher.get());
    auto editor = NSWindow::make({0, 0, 660, 680}, NSWindowStyleMask::titled | NSWindowStyleMask::closable |
                                                       NSWindowStyleMask::resizable);
    editor->makeKeyAndOrderFront();  // another window takes key: the launcher hears of it
    EXPECT_EQ(watcher->resigned, 1);
    launcher->makeKey();
    editor->resignKey();   // already not key: nothing
    launcher->orderOut();  // ordering out the key window resigns it
    EXPECT_EQ(watcher->resigned, 2);
    EXPECT_EQ(NSWindow::keyWindow(), nullptr);
    watcher.reset();
    launcher->makeKey();  // a delegate that went away is not called
    launcher->resignKey();
}

TEST(Window, FramesAndContent) {
    TestPlatform platform;
    auto editor = NSWindow::make({100, 100, 660, 680}, NSWindowStyleMask::titled);
    EXPECT_EQ(editor->frame(), (CGRect{100, 100, 660, 680 + NSWindow::titleBarHeight}));
    EXPECT_EQ(editor->contentView()->frame(), (CGRect{0, 0, 660, 680}));
    auto sheet = NSView::make({0, 0, 660, 680});
    sheet->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    editor->contentView()->addSubview(sheet);
    editor->setFrame({0, 0, 800, 500 + NSWindow::titleBarHeight}, true);
    EXPECT_EQ(sheet->frame(), (CGRect{0, 0, 800, 500}));
    EXPECT_EQ(sheet->window(), editor.get());
}

TEST(Window, AnimationGroupsShowTheChangeAndCompleteOnTheMainQueue) {
    TestPlatform platform;
    auto badge = panel(NSWindowLevel::floating);
    badge->setAlphaValue(0);
    bool done = false;
    const double start = platform.dispatch.now();
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext& context) {
            context.duration = 0.16;
            context.timingFunction = easeOut;
            badge->animator().setAlphaValue(1);
            badge->animator().setFrame({0, -8, 100, 100}, true);
        },
        [&] { done = badge->alphaValue() == 1; });
    EXPECT_EQ(badge->alphaValue(), 1);
    EXPECT_EQ(badge->frame().minY(), -8);
    EXPECT_EQ(badge->presentedAlphaValue(start), 0);
    EXPECT_NEAR(badge->presentedAlphaValue(start + 0.08), easeOut.value(0.5), 1e-9);
    EXPECT_EQ(badge->animation("alphaValue")->duration, 0.16);
    platform.dispatch.advance(0.15);
    EXPECT_FALSE(done);
    platform.dispatch.advance(0.02);
    EXPECT_TRUE(done);
    EXPECT_EQ(badge->animation("alphaValue"), nullptr);

    // Under Reduce Motion, read at the moment of the change, a group lasts 0 s: the value
    // jumps and the completion comes at the next turn of the main queue.
    AccessibilityDisplay::setShouldReduceMotion(true);
    int completions = 0;
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext& context) {
            context.duration = AccessibilityDisplay::shouldReduceMotion() ? 0 : 0.3;
            badge->animator().setAlphaValue(0);
        },
        [&] { ++completions; });
    AccessibilityDisplay::setShouldReduceMotion(false);
    EXPECT_EQ(badge->presentedAlphaValue(platform.dispatch.now()), 0);
    EXPECT_EQ(completions, 0);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(completions, 1);
}
