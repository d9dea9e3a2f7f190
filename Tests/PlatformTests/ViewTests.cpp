/*
 * Exercises the view layer of the platform: building view trees inside windows, resolving
 * appearance and hidden state up the tree, backing views with layers and animating them in
 * animation groups, sizing text fields from their text, and laying out stack views. Each test
 * makes its own TestPlatform before any view and advances its dispatch clock to let animations
 * finish.
 */
#include "TestSupport.h"

using namespace corvalen;

TEST(ViewTree, SubviewsWindowsAndAppearance) {
    TestPlatform platform;
    auto panel = NSPanel::make({0, 0, 300, 200}, NSWindowStyleMask::nonactivatingPanel);
    auto outer = NSView::make({0, 0, 100, 100});
    auto inner = NSView::make({10, 10, 50, 50});
    outer->addSubview(inner);
    panel->contentView()->addSubview(outer);
    EXPECT_EQ(inner->window(), panel.get());
    // outer is already inner's superview, so this call is refused; the checks after it expect
    // outer to keep its place and inner to stay without subviews.
    inner->addSubview(outer);  // a view never goes inside its own subtree
    EXPECT_EQ(outer->superview(), panel->contentView().get());
    EXPECT_TRUE(inner->subviews().empty());

    // Appearance: the view's own, else the nearest superview's, else the window's, else
    // the system's (light).
    EXPECT_FALSE(inner->effectiveAppearance().isDark());
    // With no appearance of its own or on outer, inner now takes the panel's dark one.
    panel->appearance = NSAppearance(NSAppearance::Name::darkAqua);
    EXPECT_TRUE(inner->effectiveAppearance().isDark());
    // The nearer superview wins over the window, so inner reports outer's name rather than the
    // panel's.
    outer->appearance = NSAppearance(NSAppearance::Name::vibrantLight);
    EXPECT_EQ(inner->effectiveAppearance().name(), NSAppearance::Name::vibrantLight);

    outer->setHidden(true);
    // Hidden state is read two ways: through the ancestors, true because outer is hidden, and on
    // inner itself, which was never hidden.
    EXPECT_TRUE(inner->isHiddenOrHasHiddenAncestor());
    EXPECT_FALSE(inner->isHidden());
    outer->removeFromSuperview();
    // Taking outer out of the window takes its whole subtree with it, so inner loses the window
    // too.
    EXPECT_EQ(inner->window(), nullptr);
    // A view that goes away leaves its subviews without a superview.
    outer.reset();
    EXPECT_EQ(inner->superview(), nullptr);
    // Replacing the content view hands the window to the new one only.
    auto replaced = panel->contentView();
    panel->setContentView(inner);
    EXPECT_EQ(replaced->window(), nullptr);
    // The new content view takes the panel's full 300 by 200 area, not its own earlier 50 by 50
    // size.
    EXPECT_EQ(inner->frame(), (CGRect{0, 0, 300, 200}));
}

TEST(ViewTree, ViewAnimatorsAndLayerBacking) {
    TestPlatform platform;
    auto page = NSView::make({0, 0, 200, 100});
    page->setWantsLayer(true);
    // Turning layer backing on gives a layer sized to the view's bounds, and later frame changes
    // carry through to the layer's frame.
    EXPECT_EQ(page->layer()->bounds(), (CGRect{0, 0, 200, 100}));
    EXPECT_TRUE(page->layer()->backsView());
    page->setFrame({10, 20, 300, 150});
    EXPECT_EQ(page->layer()->frame(), (CGRect{10, 20, 300, 150}));

    page->setAlphaValue(0);
    // start is read before the group begins, so start + 0.14 is the midpoint of the 0.28 s fade.
    const double start = CACurrentMediaTime();
    bool faded = false;
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext& context) {
            context.duration = 0.28;
            context.timingFunction = CAMediaTimingFunction(0.2, 0.9, 0.3, 1.0);
            page->animator().setAlphaValue(1);
        },
        [&] { faded = true; });
    // The timing curve's control points sit at y 0.9 and 1.0, so it rises steeply early and the
    // presented alpha is already past 0.5 at the midpoint.
    EXPECT_GT(page->presentedAlphaValue(start + 0.14), 0.5);
    ASSERT_TRUE(page->animation("alphaValue"));
    EXPECT_EQ(page->animation("alphaValue")->timingFunction, CAMediaTimingFunction(0.2, 0.9, 0.3, 1.0));
    // Setting the value directly ends the animation at once.
    page->setAlphaValue(0.5);
    // After the direct set, the presented value at that same moment is the new 0.5, not a point on
    // the curve.
    EXPECT_EQ(page->presentedAlphaValue(start + 0.14), 0.5);
    // 0.3 s passes the 0.28 s duration, so the group's completion has run by now.
    platform.dispatch.advance(0.3);
    EXPECT_TRUE(faded);
}

TEST(TextField, IntrinsicSizesOfLabelsFieldsAndPlaceholders) {
    TestPlatform platform;
    const NSFont font = NSFont::systemFont(13);
    auto wrapping =
        NSTextField::wrappingLabelWithString("Every window, right where it belongs. In about a minute");
    wrapping->font = font;
    wrapping->preferredMaxLayoutWidth = 120;
    const CGSize wrapped = wrapping->intrinsicContentSize();
    EXPECT_LE(wrapped.width, 120);
    const auto lines =
        TextMetrics::wrapped(wrapping->stringValue(), font, 120 - 2 * NSTextField::cellPadding);
    EXPECT_EQ(wrapped.height, font.lineHeight() * static_cast<double>(lines.size()));
    wrapping->maximumNumberOfLines = 2;
    EXPECT_EQ(wrapping->intrinsicContentSize().height, 2 * font.lineHeight());

    auto field = NSTextField::make();
    field->font = NSFont::systemFont(24);
    field->placeholderString = "Summon an app, window or website";
    EXPECT_TRUE(field->showsPlaceholder());
    // An empty field showing its placeholder is as wide as the placeholder text in its font plus
    // the padding on both sides.
    EXPECT_NEAR(field->intrinsicContentSize().width,
                TextMetrics::width(*field->placeholderString, field->font) + 2 * NSTextField::cellPadding,
                1e-9);
    field->setStringValue("mail");
    EXPECT_FALSE(field->showsPlaceholder());

    // An attributed label keeps its runs until plain text replaces them.
    NSMutableAttributedString styled("Welcome to CorvalenWM",
                                     {.font = NSFont::systemFont(30, NSFontWeight::semibold)});
    // The range starts at 19 and spans 2 characters, the closing "WM", so the string splits into
    // two runs: the rest in the base attributes and these two in blue.
    styled.addForegroundColor(NSColor::systemBlue(), {19, 2});
    auto title = NSTextField::labelWithAttributedString(styled);
    EXPECT_EQ(title->stringValue(), "Welcome to CorvalenWM");
    EXPECT_EQ(title->attributedStringValue()->runs().size(), 2u);
    title->setStringValue("Make it yours");
    // Setting plain text drops the attributed value entirely, so it reads as empty rather than as
    // one run.
    EXPECT_FALSE(title->attributedStringValue());
}

TEST(StackView, ArrangementGravityAndAlignment) {
    TestPlatform platform;
    auto check = NSView::make({0, 0, 18, 18});
    auto holder = NSView::make({0, 0, 212, 22});
    auto label = NSTextField::labelWithString("Move focus in any direction");
    auto row = NSStackView::make();
    row->addView(check, NSStackViewGravity::leading);
    row->addView(holder, NSStackViewGravity::leading);
    row->addView(label, NSStackViewGravity::leading);
    EXPECT_EQ(row->views(NSStackViewGravity::leading).size(), 3u);
    EXPECT_TRUE(row->views(NSStackViewGravity::trailing).empty());

    row->removeArrangedSubview(holder.get());  // still a subview, no longer arranged
    EXPECT_EQ(holder->superview(), row.get());
    EXPECT_EQ(row->arrangedSubviews().size(), 2u);
    // arrangedSubviews now holds only check and label, so index 1 puts holder back between them.
    row->insertArrangedSubview(holder, 1);
    EXPECT_EQ(row->arrangedSubviews()[1], holder);

    // Edge insets and bottom alignment in a row; y counts up from the bottom.
    row->edgeInsets = {4, 6, 4, 6};
    row->alignment = NSLayoutAttribute::bottom;
    row->setFrameSize(row->fittingSize());
    row->layoutSubtreeIfNeeded();
    EXPECT_EQ(check->frame().minX(), 6);
    // check starts at the 6-point left inset; bottom alignment with y counting up puts it on the
    // 4-point bottom inset.
    EXPECT_EQ(check->frame().minY(), 4);
    // holder follows the 6-point inset, check's 18-point width and the default 8-point spacing
    // between arranged views.
    EXPECT_EQ(holder->frame().minX(), 6 + 18 + 8);

    // A column lays out from the top, leading-aligned.
    auto column = NSStackView::make({NSView::make({0, 0, 40, 10}), NSView::make({0, 0, 80, 20})});
    column->orientation = NSUserInterfaceLayoutOrientation::vertical;
    column->alignment = NSLayoutAttribute::leading;
    column->spacing = 12;
    column->setFrameSize(column->fittingSize());
    // The width is the widest view, 80; the height is 10 plus 20 plus one 12-point gap, 42.
    EXPECT_EQ(column->frame().size, (CGSize{80, 42}));
    column->layoutSubtreeIfNeeded();
    // Laid out from the top with y counting up, the first view's bottom is at 42 minus 10, so 32;
    // the second ends at 0, and both start at x 0 for leading alignment.
    EXPECT_EQ(column->arrangedSubviews()[0]->frame(), (CGRect{0, 32, 40, 10}));
    EXPECT_EQ(column->arrangedSubviews()[1]->frame(), (CGRect{0, 0, 80, 20}));
}
