/*
 * Drives windows, buttons, a checkbox, a switch, a scroll view and layout through a simulated
 * desktop and pointer, then checks the actions sent, the rendered pixels, the animated frames, the
 * appearance notices and the application's animation tracking. GuideWindow builds one window with
 * a transparent title bar: a default button, a checkbox, a switch, a spinner, a separator and a
 * scroll view holding a constraint-sized document, all aimed at one recording Target. It then
 * launches and activates the application's own process. Tests click view points converted to
 * screen points, and read rendered images with y flipped against the 900-point display height.
 * DesktopFixture supplies `desktop` and `platform`, whose dispatch clock the animation tests
 * advance.
 */
#include "Platform/AppKit/StatusBar.h"
#include "Platform/Controls/Animations.h"
#include "Platform/Controls/Appearance.h"
#include "Platform/Views/Box.h"
#include "Platform/Views/Button.h"
#include "Platform/Views/ProgressIndicator.h"
#include "Platform/Views/ScrollView.h"
#include "Platform/Views/Switch.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

// Writes down the actions it performs and who sent them.
class Target : public NSObject {
public:
    // Each entry pairs a selector with its sender, in the order the actions arrived.
    std::vector<std::pair<std::string, NSObject*>> performed;
    // Only goNext: and toggled: are recorded here. Any other selector falls through to NSObject,
    // so it behaves as it would on a plain object.
    ActionMethod actionMethod(std::string_view selector) override {
        if (selector != "goNext:" && selector != "toggled:") return NSObject::actionMethod(selector);
        // The selector is copied into an owned string because the returned closure can outlive the
        // string_view it came from.
        return
            [this, name = std::string(selector)](NSObject* sender) { performed.emplace_back(name, sender); };
    }
};

// Counts the appearance-change notices the view receives.
class AppearanceWatcher : public NSView {
public:
    using NSView::NSView;
    int changes = 0;
    void viewDidChangeEffectiveAppearance() override { ++changes; }
};

// A guide-like window on the 1440 × 900 display, its controls at their intrinsic sizes.
struct GuideWindow : DesktopFixture {
    // Members are built in declaration order before SetUp runs. `target` must come first, because
    // `next` and `check` take it when they are constructed.
    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::shared_ptr<NSWindow> window =
        NSWindow::make({0, 0, 600, 400}, NSWindowStyleMask::titled | NSWindowStyleMask::closable |
                                             NSWindowStyleMask::fullSizeContentView);
    // The buttons get their target and action when they are made. The switch gets them in SetUp.
    std::shared_ptr<NSButton> next = NSButton::make("Continue", target, "goNext:");
    std::shared_ptr<NSButton> check = NSButton::checkbox("Show defaults", target, "toggled:");
    std::shared_ptr<NSSwitch> toggle = NSSwitch::make();
    std::shared_ptr<NSScrollView> scroll = NSScrollView::make({20, 80, 200, 100});

    void SetUp() override {
        window->titlebarAppearsTransparent = true;
        window->titleVisibility = NSWindowTitleVisibility::hidden;
        window->title = "Welcome";
        window->center();
        // A return key equivalent makes this the default button, which the drawing test expects in
        // the accent colour.
        next->keyEquivalent = "\r";
        next->controlSize = NSControlSize::large;
        toggle->target = target;
        toggle->action = "toggled:";
        place(next, 480, 20);
        place(check, 20, 20);
        place(toggle, 200, 20);
        auto spinner = NSProgressIndicator::make();
        spinner->style = NSProgressIndicatorStyle::spinning;
        spinner->controlSize = NSControlSize::small;
        spinner->startAnimation(nullptr);
        place(spinner, 260, 24);
        auto line = NSBox::make({20, 200, 560, 1});
        line->boxType = NSBoxType::separator;
        window->contentView()->addSubview(line);
        window->contentView()->addSubview(scroll);
        scroll->hasVerticalScroller = true;
        // The document view is flipped, so its y grows downward from its top edge. That is why the
        // visible rect of the scroll view starts at {0, 0}.
        auto document = std::make_shared<FlippedView>();
        scroll->setDocumentView(document);
        auto block = stage(10, 10);
        block->layer()->setBackgroundColor(CGColor{1, 0, 0, 1});
        document->addSubview(block);
        const auto clip = scroll->contentView();
        // The document is pinned to the clip view's sides and top but not its bottom, so its
        // height comes from the block. The block is 300 tall and pinned top and bottom with no
        // inset, which gives a 300-point document. Its 10-point side insets leave it 180 wide.
        NSLayoutConstraint::activate({document->leadingAnchor().constraint(clip->leadingAnchor()),
                                      document->trailingAnchor().constraint(clip->trailingAnchor()),
                                      document->topAnchor().constraint(clip->topAnchor()),
                                      block->topAnchor().constraint(document->topAnchor()),
                                      block->bottomAnchor().constraint(document->bottomAnchor()),
                                      block->leadingAnchor().constraint(document->leadingAnchor(), 10),
                                      block->trailingAnchor().constraint(document->trailingAnchor(), -10),
                                      block->heightAnchor().constraintEqualToConstant(300)});
        window->makeKeyAndOrderFront();
        int32_t own = desktop.launch({.name = "Corvalen"});
        desktop.setOwnProcess(own);
        desktop.activate(own);
    }

    // The view is sized to its intrinsic content size at (x, y) in the content view's coordinates.
    void place(const ViewRef& view, double x, double y) {
        view->setFrame({{x, y}, view->intrinsicContentSize()});
        window->contentView()->addSubview(view);
    }
    // A point of a view on the screen, bottom-left and top-left (the picture's).
    CGPoint onScreen(const NSView& view, CGPoint point) const {
        // Converting to a nil view gives window coordinates. Adding the window's origin turns them
        // into bottom-left screen coordinates.
        const CGPoint inWindow = view.convertPointToView(point, nullptr);
        return {window->frame().minX() + inWindow.x, window->frame().minY() + inWindow.y};
    }
    CGColor pixel(const CGImage& image, const NSView& view, CGPoint point) const {
        const CGPoint at = onScreen(view, point);
        // Image rows count from the top, so y is flipped against the 900-point height. For
        // example, screen y 740 becomes row 160.
        return image.color(static_cast<int>(at.x), static_cast<int>(900 - at.y));
    }
};

}  // namespace

TEST_F(GuideWindow, AClickActsThroughTheTargetAndFlipsCheckBoxesAndSwitches) {
    EXPECT_EQ(window->frame(), (CGRect{420, 340, 600, 400}));  // centred, a third of the free height down
    // A push button's intrinsic width is its title's width in the 13-point system font plus 24,
    // and its height is 22.
    EXPECT_EQ(NSButton::make("Back")->intrinsicContentSize(),
              (CGSize{TextMetrics::width("Back", NSFont::systemFont(13)) + 24, 22}));

    // Each point is in the control's own coordinates, and each click lands on a different control.
    Pointer::click(onScreen(*next, {20, 14}));
    Pointer::click(onScreen(*check, {7, 8}));
    Pointer::click(onScreen(*toggle, {19, 11}));
    EXPECT_EQ(check->state, NSControlStateValue::on);
    EXPECT_EQ(toggle->state, NSControlStateValue::on);
    // A disabled button sends nothing, so only the first three clicks are recorded.
    next->isEnabled = false;
    Pointer::click(onScreen(*next, {20, 14}));
    ASSERT_EQ(target->performed.size(), 3u);
    // The actions arrive in click order: the button, then the checkbox, then the switch.
    EXPECT_EQ(target->performed[0],
              std::make_pair(std::string("goNext:"), static_cast<NSObject*>(next.get())));
    EXPECT_EQ(target->performed[1].first, "toggled:");
    EXPECT_EQ(target->performed[2].second, toggle.get());
}

TEST_F(GuideWindow, ThePageDrawsItsControlsUnderATransparentTitleBar) {
    check->state = NSControlStateValue::on;
    toggle->state = NSControlStateValue::on;
    auto image = ScreenRenderer::render(sceneOf(desktop));
    const CGColor accent = NSColor::controlAccentColor().resolved(NSAppearance());
    const NSView& content = *window->contentView();
    // No bar and no title: the title bar's middle shows the content's background.
    const CGColor background = pixel(*image, content, {300, 340});
    const CGColor bar = pixel(*image, content, {300, 386});
    EXPECT_NEAR(bar.red, background.red, 0.02);
    EXPECT_NEAR(bar.blue, background.blue, 0.02);
    const CGPoint button = onScreen(*next, {4, 14});
    expectColor(*image, int(button.x), int(900 - button.y), accent);  // the default button
    const CGPoint box = onScreen(*check, {10, 4});
    expectColor(*image, int(box.x), int(900 - box.y), accent);
    const CGPoint track = onScreen(*toggle, {6, 11});
    expectColor(*image, int(track.x), int(900 - track.y), accent);
    // The document is as tall as its content and shows from its top, clipped by the scroll view.
    EXPECT_EQ(scroll->documentView()->frame().height(), 300);
    EXPECT_EQ(scroll->documentVisibleRect(), (CGRect{0, 0, 200, 100}));
    // The scroll view's point (100, 50) falls inside the red block, which covers document x 10 to
    // 190.
    const CGColor inside = pixel(*image, *scroll, {100, 50});
    EXPECT_GT(inside.red, 0.9);
    EXPECT_LT(inside.green, 0.1);
    // Content y 75 is just below the scroll view, which starts at y 80, so the red block cannot
    // show there.
    EXPECT_GT(pixel(*image, content, {120, 75}).green, 0.5);

    // Once the title bar is opaque, the same point must differ in red from the background by more
    // than 0.005.
    window->titlebarAppearsTransparent = false;
    EXPECT_GT(
        std::abs(pixel(*ScreenRenderer::render(sceneOf(desktop)), content, {300, 386}).red - background.red),
        0.005);
}

TEST_F(GuideWindow, AResizeAnimatesAndViewsHearTheSwitchToDark) {
    const CGRect from = window->frame();
    const CGRect to{from.minX() - 350, from.minY() - 180, 1300, 760};
    // The resize time is 0.2 s per 150 points of change in the diagonal. The diagonal grows from
    // about 721.1 to about 1505.9, a change of about 784.7 points, which gives about 1.046 s.
    const double duration = window->animationResizeTime(to);
    EXPECT_NEAR(duration, 0.2 * (std::hypot(1300, 760) - std::hypot(600, 400)) / 150, 1e-9);
    // frame() takes the target at once, while presentedFrame moves between the two frames over the
    // animation's duration.
    window->setFrame(to, true, true);
    EXPECT_EQ(window->frame(), to);
    const CGRect halfway = window->presentedFrame(platform.dispatch.now() + duration / 2);
    EXPECT_GT(halfway.width(), 600);
    EXPECT_LT(halfway.width(), 1300);
    EXPECT_EQ(window->presentedFrame(platform.dispatch.now() + duration), to);

    auto follower = std::make_shared<AppearanceWatcher>();
    auto fixed = std::make_shared<AppearanceWatcher>();
    // A view with its own appearance ignores system changes, and so does the view inside it.
    fixed->appearance = NSAppearance::named(NSAppearance::Name::aqua);
    auto inside = std::make_shared<AppearanceWatcher>();
    fixed->addSubview(inside);
    window->contentView()->addSubview(follower);
    window->contentView()->addSubview(fixed);
    window->orderOut();  // hidden windows hear it too
    // Setting dark twice counts once, since the second call changes nothing. Switching back to
    // aqua counts again, which makes two.
    SystemAppearance::set(NSAppearance::Name::darkAqua);
    SystemAppearance::set(NSAppearance::Name::darkAqua);
    SystemAppearance::set(NSAppearance::Name::aqua);
    EXPECT_EQ(follower->changes, 2);
    EXPECT_EQ(fixed->changes, 0);
    EXPECT_EQ(inside->changes, 0);
}

TEST_F(GuideWindow, AWindowCentresOnTheDisplayHoldingMostOfIt) {
    // The new display sits to the right. The moved window overlaps it by 460 of its 600 points, so
    // the window's screen is that display.
    desktop.addDisplay({.frame = {1440, 0, 1920, 1080}, .visibleFrame = CGRect{1440, 0, 1920, 1000}});
    window->setFrame({1300, 300, 600, 400}, true);
    ASSERT_TRUE(window->screen());
    EXPECT_EQ(window->screen()->frame(), (CGRect{1440, 0, 1920, 1080}));
    window->center();
    // Centring on the second display: x = 1440 + (1920 − 600) / 2 = 2100.
    EXPECT_EQ(window->frame(), (CGRect{2100, 400, 600, 400}));
}

TEST(ContentLayout, ARowIsAsTallAsTheViewsPinnedInsideItNeed) {
    auto list = NSStackView::make();
    list->orientation = NSUserInterfaceLayoutOrientation::vertical;
    list->spacing = 2;
    for (int index = 0; index < 2; ++index) {
        auto row = NSView::make();
        auto title = NSTextField::labelWithString("Focus left");
        row->addSubview(title);
        // Each row is fixed at 560 wide, with its label 200 in and 7 down. The bottom only has to
        // sit at least 6 below the label, and fittingSize takes the smallest height, so a row is 7
        // + line height + 6.
        NSLayoutConstraint::activate(
            {row->widthAnchor().constraintEqualToConstant(560),
             title->leadingAnchor().constraint(row->leadingAnchor(), 200),
             title->topAnchor().constraint(row->topAnchor(), 7),
             row->bottomAnchor().constraintGreaterThanOrEqual(title->bottomAnchor(), 6)});
        list->addArrangedSubview(row);
    }
    list->setFrameSize(list->fittingSize());
    list->layoutSubtreeIfNeeded();
    const double rowHeight = 7 + NSFont::systemFont(13).lineHeight() + 6;
    // Two rows plus one 2-point gap between them.
    EXPECT_DOUBLE_EQ(list->frame().height(), 2 * rowHeight + 2);
    EXPECT_DOUBLE_EQ(list->arrangedSubviews()[1]->frame().height(), rowHeight);
}

// What waits for the application's windows to be still: every kind of animation it
// shows holds it until the animation's end, one that repeats forever never does.
TEST_F(GuideWindow, TheApplicationAnimatesUntilItsLastAnimationEnds) {
    EXPECT_FALSE(Animations::running());
    const CGRect grown{window->frame().minX() - 350, window->frame().minY() - 180, 1300, 760};
    const double resize = window->animationResizeTime(grown);
    window->setFrame(grown, true, true);
    EXPECT_TRUE(Animations::running());
    // Advancing the clock by the resize time finishes the window animation.
    platform.dispatch.advance(resize);
    EXPECT_FALSE(Animations::running());

    // A free layer deep in a view's layer: a pulse that never ends, then a fade that
    // starts a moment later.
    auto pulse = CABasicAnimation::make("opacity");
    pulse->fromValue = 1.0;
    pulse->toValue = 0.5;
    pulse->autoreverses = true;
    pulse->repeatCount = CAAnimation::repeatForever;
    auto ring = square({0, 0, 4, 4}, CGColor{0, 0, 1, 1});
    auto holder = square({0, 0, 8, 8}, CGColor{0, 1, 0, 1});
    holder->addSublayer(ring);
    next->setWantsLayer(true);
    next->layer()->addSublayer(holder);
    ring->add(pulse, "pulse");
    // A pulse that repeats forever never counts as running.
    EXPECT_FALSE(Animations::running());
    auto fade = CABasicAnimation::make("opacity");
    fade->toValue = 0.0;
    // The fade begins 0.5 s from now and lasts 0.25 s, so it ends at 0.75 s: it is still running
    // at 0.6 s and over at 0.8 s.
    fade->beginTime = platform.dispatch.now() + 0.5;
    fade->duration = 0.25;
    ring->add(fade, "fade");
    EXPECT_TRUE(Animations::running());
    platform.dispatch.advance(0.6);
    EXPECT_TRUE(Animations::running());
    platform.dispatch.advance(0.2);
    EXPECT_FALSE(Animations::running());

    // A view moved and a window faded in an animation group; a hidden window shows nothing.
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext& context) {
        context.duration = 0.3;
        // Changes made through animator() inside the group last for the context's 0.3 s.
        check->animator().setFrame({40, 20, 120, 18});
    });
    EXPECT_TRUE(Animations::running());
    platform.dispatch.advance(0.3);
    EXPECT_FALSE(Animations::running());
    // The fade counts as running while the window is shown. Once orderOut hides the window, it no
    // longer counts.
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext&) { window->animator().setAlphaValue(0); });
    EXPECT_TRUE(Animations::running());
    window->orderOut();
    EXPECT_FALSE(Animations::running());
}
