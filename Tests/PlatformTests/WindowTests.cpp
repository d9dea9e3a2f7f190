#include "TestSupport.h"

using namespace corvalen;
using platform_testing::easeOut;
using platform_testing::KeyPanel;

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

// Counts the layout passes it is given, as a view that redraws its layers in `layout`
// would run them.
class Counting : public NSView {
public:
    using NSView::NSView;
    void layout() override {
        NSView::layout();
        ++passes;
    }
    int passes = 0;
};

class Pad : public NSView {
public:
    using NSView::NSView;
    void mouseDown(const NSEvent&) override { ++presses; }
    int presses = 0;
};

void pin(NSView& view, std::vector<ConstraintRef> constraints) {
    view.translatesAutoresizingMaskIntoConstraints = false;
    NSLayoutConstraint::activate(std::move(constraints));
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

// Nobody lays a window's views out by hand: a page built while the window is up shows
// where its constraints put it in the next picture and takes clicks there, and a view
// is given a layout pass when its size changes, not each time it is drawn.
TEST(Window, LaysItsViewsOutBeforeItDrawsOrIsClicked) {
    TestPlatform platform;
    ScreenScene screen;
    screen.displays = {{1, "Display", {0, 0, 800, 600}, {0, 24, 800, 576}}};
    auto guide = NSWindow::make({100, 100, 400, 300},
                                NSWindowStyleMask::titled | NSWindowStyleMask::fullSizeContentView);
    guide->makeKeyAndOrderFront();
    const ViewRef content = guide->contentView();
    auto title = NSTextField::labelWithString("MMMM");
    title->font = NSFont::systemFont(30, NSFontWeight::bold);
    title->textColor = NSColor::srgb(1, 0, 0);
    auto strip = std::make_shared<Counting>();
    content->addSubview(title);
    content->addSubview(strip);
    pin(*title, {title->centerXAnchor().constraint(content->centerXAnchor()),
                 title->topAnchor().constraint(content->topAnchor(), 40)});
    pin(*strip, {strip->leadingAnchor().constraint(content->leadingAnchor(), 10),
                 strip->trailingAnchor().constraint(content->trailingAnchor(), -10),
                 strip->bottomAnchor().constraint(content->bottomAnchor(), -10),
                 strip->heightAnchor().constraintEqualToConstant(20)});

    // The title's band, 40 points under the window's top (200 on the screen), centred.
    auto redInTitleBand = [&] {
        auto picture = ScreenRenderer::render(screen);
        int red = 0;
        for (int y = 240; y < 276; ++y)
            for (int x = 240; x < 360; ++x) {
                const CGColor seen = picture->color(x, y);
                red += seen.red > 0.8 && seen.green < 0.3;
            }
        return red;
    };
    EXPECT_GT(redInTitleBand(), 300);
    EXPECT_NEAR(title->frame().midX(), 200, 1e-9);
    EXPECT_EQ(strip->frame(), (CGRect{10, 10, 380, 20}));
    EXPECT_EQ(strip->passes, 1);
    redInTitleBand();
    EXPECT_EQ(strip->passes, 1);

    // Redrawn at a new size: laid out at once, the strip with a pass of its own.
    guide->setFrame({100, 100, 500, 300}, true);
    EXPECT_EQ(strip->frame().width(), 480);
    EXPECT_EQ(strip->passes, 2);
    EXPECT_NEAR(title->frame().midX(), 250, 1e-9);

    // A control added since the last picture is where the click lands.
    auto pad = std::make_shared<Pad>();
    content->addSubview(pad);
    pin(*pad, {pad->trailingAnchor().constraint(content->trailingAnchor(), -20),
               pad->topAnchor().constraint(content->topAnchor(), 20),
               pad->widthAnchor().constraintEqualToConstant(40),
               pad->heightAnchor().constraintEqualToConstant(40)});
    EXPECT_EQ(Pointer::click({560, 360}), pad.get());
    EXPECT_EQ(pad->presses, 1);
}
