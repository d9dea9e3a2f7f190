/*
 * Checks how the platform's layout engine sizes and places views from constraints, stack views and
 * text labels. Each test builds a small view tree, activates constraints, then either asks for
 * intrinsic or fitting sizes or calls layoutSubtreeIfNeeded and reads frames back. Stack views
 * supply their own spacing, hiding and custom-gap rules; labels supply their own widths, padding
 * and truncation. The helpers make fixed squares and centre one view in another, and one test
 * checks that constraints let go of views that are released.
 */
#include "TestSupport.h"

using namespace corvalen;
using platform_testing::FlippedView;

namespace {

// Sized only by two activated constant constraints, so every stack holding it sees a side-by-side
// square.
std::shared_ptr<NSView> fixedSquare(double side) {
    auto view = NSView::make();
    NSLayoutConstraint::activate({view->widthAnchor().constraintEqualToConstant(side),
                                  view->heightAnchor().constraintEqualToConstant(side)});
    return view;
}

// Fixes only position; each caller's size comes from intrinsic size, fitting size or other
// constraints.
void centre(NSView& view, NSView& in) {
    NSLayoutConstraint::activate({view.centerXAnchor().constraint(in.centerXAnchor()),
                                  view.centerYAnchor().constraint(in.centerYAnchor())});
}

}  // namespace

TEST(Layout, CentredRowOfLabelAndDotsFitsItsContent) {
    TestPlatform platform;
    auto background = NSVisualEffectView::make({0, 0, 220, 44});
    auto title = NSTextField::labelWithString("Workspace 3");
    title->font = NSFont::systemFont(14, NSFontWeight::semibold);
    auto dots = NSStackView::make(
        {fixedSquare(20), fixedSquare(20), fixedSquare(20), fixedSquare(20), fixedSquare(20)});
    dots->spacing = 6;
    auto row = NSStackView::make({title, dots});
    row->spacing = 14;
    background->addSubview(row);
    centre(*row, *background);

    // The label's expected width is the product shown plus one cellPadding on each side, checked
    // to within 1e-9.
    const double titleWidth = 5.94 * 14 * 1.06 + 2 * NSTextField::cellPadding;
    EXPECT_NEAR(title->intrinsicContentSize().width, titleWidth, 1e-9);
    // The fitting width adds the 14 row gap, five 20-wide dots and the four 6-point gaps between
    // them, so titleWidth + 138.
    EXPECT_NEAR(row->fittingSize().width, titleWidth + 14 + 5 * 20 + 4 * 6, 1e-9);

    background->layoutSubtreeIfNeeded();
    const CGRect rowFrame = row->frame();
    // The row is centred in the 220 by 44 background, so its centre lands at 110, 22.
    EXPECT_NEAR(rowFrame.midX(), 110, 1e-9);
    EXPECT_NEAR(rowFrame.midY(), 22, 1e-9);
    // The dots sit side by side, centred on the row's height.
    const auto& placed = dots->arrangedSubviews();
    // The second dot starts after the first dot's 20 and one 6-point gap, at x 26 in the dots
    // stack's own coordinates.
    EXPECT_EQ(placed[1]->frame(), (CGRect{26, 0, 20, 20}));
    EXPECT_NEAR(dots->frame().minX(), titleWidth + 14, 1e-9);
    EXPECT_NEAR(title->frame().midY(), rowFrame.height() / 2, 1e-9);

    // A hidden dot takes no room; a custom gap replaces the spacing after its view.
    placed[4]->setHidden(true);
    dots->setCustomSpacing(20, placed[0].get());
    // Four visible dots give 80, the custom 20 replaces the gap after dot 0, and the 6-point gaps
    // between dots 1, 2 and 3 add 12, for 112.
    EXPECT_NEAR(dots->fittingSize().width, 4 * 20 + 20 + 2 * 6, 1e-9);
}

TEST(Layout, CentredLabelKeepsItsDistanceFromTheEdgeAndTruncates) {
    TestPlatform platform;
    auto background = NSView::make({0, 0, 720, 34});
    // A run of 120 characters far wider than 720, so the label must be squeezed and truncated.
    std::string text(120, 'm');
    auto label = NSTextField::labelWithString(text);
    label->font = NSFont::systemFont(12.5, NSFontWeight::medium);
    label->lineBreakMode = NSLineBreakMode::byTruncatingMiddle;
    background->addSubview(label);
    centre(*label, *background);
    NSLayoutConstraint::activate(
        {label->leadingAnchor().constraintGreaterThanOrEqual(background->leadingAnchor(), 18)});
    background->layoutSubtreeIfNeeded();
    EXPECT_EQ(label->frame().minX(), 18);
    EXPECT_EQ(label->frame().width(), 684);
    const auto lines = label->displayedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\u2026"), std::string::npos);
    // The truncated line must fit inside the label's frame less the padding on both sides.
    EXPECT_LE(TextMetrics::width(lines[0], label->font), 684 - 2 * NSTextField::cellPadding);

    // A short text keeps its own width, centred.
    label->setStringValue("Tidied");
    background->layoutSubtreeIfNeeded();
    // With the same constraints, the short text falls back to its intrinsic width, centred at 720
    // / 2.
    EXPECT_NEAR(label->frame().midX(), 360, 1e-9);
    EXPECT_NEAR(label->frame().width(), label->intrinsicContentSize().width, 1e-9);
}

TEST(Layout, SquaresCapsAndTopDownConstants) {
    TestPlatform platform;
    auto background = NSView::make({0, 0, 150, 300});
    auto icon = NSImageView::make(std::make_shared<NSImage>(CGSize{128, 128}, "Notes"));
    icon->imageScaling = NSImageScaling::scaleProportionallyUpOrDown;
    // Kept so its constant can be changed after activation; the height constraint follows it.
    auto width = icon->widthAnchor().constraintEqualToConstant(96);
    NSLayoutConstraint::activate({width, icon->heightAnchor().constraint(icon->widthAnchor())});
    auto label = NSTextField::labelWithString("A name far too long for so narrow a tile");
    label->lineBreakMode = NSLineBreakMode::byTruncatingTail;
    NSLayoutConstraint::activate(
        {label->widthAnchor().constraintLessThanOrEqual(background->widthAnchor(), -24)});
    auto stack = NSStackView::make({icon, label});
    stack->orientation = NSUserInterfaceLayoutOrientation::vertical;
    stack->spacing = 10;
    background->addSubview(stack);
    centre(*stack, *background);
    // Changed after activation but before layout, so the first layout already sees 40, and the
    // equal-height tie makes the icon 40 by 40.
    width->setConstant(40);
    background->layoutSubtreeIfNeeded();
    EXPECT_EQ(icon->frame().size, (CGSize{40, 40}));
    EXPECT_EQ(icon->imageRect(), (CGRect{0, 0, 40, 40}));
    EXPECT_EQ(label->frame().width(), 126);
    // Vertical stacks run from the top: the icon above the label.
    EXPECT_GT(icon->frame().minY(), label->frame().maxY());
    // The centred stack sits at 300 / 2, whatever the heights of its icon and label.
    EXPECT_NEAR(stack->frame().midY(), 150, 1e-9);

    // Top and leading constants count down and right, flipped or not.
    for (bool flipped : {false, true}) {
        auto content =
            flipped ? std::make_shared<FlippedView>(CGRect{0, 0, 640, 56}) : NSView::make({0, 0, 640, 56});
        auto field = NSTextField::make();
        field->font = NSFont::systemFont(24);
        content->addSubview(field);
        NSLayoutConstraint::activate({field->leadingAnchor().constraint(content->leadingAnchor(), 20),
                                      field->trailingAnchor().constraint(content->trailingAnchor(), -20),
                                      field->topAnchor().constraint(content->topAnchor(), 13)});
        content->layoutSubtreeIfNeeded();
        EXPECT_EQ(field->frame().minX(), 20);
        // This is 640 less 20 on each side; the trailing constant is negative because it runs back
        // toward the leading edge.
        EXPECT_EQ(field->frame().width(), 600);
        // In a flipped view the top gap is the frame's minY; otherwise y grows upward, so the gap
        // is measured from the 56-point height down to maxY.
        EXPECT_NEAR(flipped ? field->frame().minY() : 56 - field->frame().maxY(), 13, 1e-9);
        EXPECT_EQ(field->convertPointToView({0, 0}, nullptr).x, 20);
    }
}

TEST(Layout, ConstraintsForgetViewsThatGoAway) {
    TestPlatform platform;
    auto container = NSView::make({0, 0, 100, 100});
    auto child = NSView::make();
    container->addSubview(child);
    auto pin = child->leadingAnchor().constraint(container->leadingAnchor(), 5);
    pin->setActive(true);
    // While the child is attached, the container counts the constraint.
    EXPECT_EQ(container->constraintsAffectingLayout().size(), 1u);
    child->removeFromSuperview();
    child.reset();  // the first view goes: the constraint no longer points at it
    // Releasing the referenced view deactivates the constraint, nulls its first item and takes it
    // off the container.
    EXPECT_FALSE(pin->isActive());
    EXPECT_EQ(pin->firstItem(), nullptr);
    EXPECT_TRUE(container->constraintsAffectingLayout().empty());

    auto other = NSView::make();
    auto follower = NSView::make();
    auto tie = follower->widthAnchor().constraint(other->widthAnchor());
    tie->setActive(true);
    other.reset();  // the second view goes: the first drops the constraint
    EXPECT_FALSE(tie->isActive());
    EXPECT_TRUE(follower->constraints().empty());
    // Layout after the release must not reach the released view; the test passes if this returns.
    follower->layoutSubtreeIfNeeded();
}

TEST(Layout, FlexibleViewsTakeTheRoomOfAFixedWidthRow) {
    TestPlatform platform;
    auto title = NSTextField::labelWithString("Tile on every display");
    auto spacer = NSView::make();
    auto toggle = fixedSquare(24);
    auto row = NSStackView::make({title, spacer, toggle});
    row->spacing = 10;
    auto holder = NSView::make({0, 0, 600, 40});
    holder->addSubview(row);
    NSLayoutConstraint::activate({row->widthAnchor().constraintEqualToConstant(440),
                                  row->leadingAnchor().constraint(holder->leadingAnchor())});
    holder->layoutSubtreeIfNeeded();
    EXPECT_EQ(row->frame().width(), 440);
    EXPECT_EQ(toggle->frame().maxX(), 440);
    // The spacer has no intrinsic width, so it takes what remains: 440 less the title, the
    // 24-point toggle and two 10-point gaps.
    EXPECT_NEAR(spacer->frame().width(), 440 - title->intrinsicContentSize().width - 24 - 20, 1e-9);
}

// A holder as tall as the keys it holds (pinned by their leading edge and centre only)
// takes their height in its row; a row as wide as its column, a tie back to the view
// being sized, takes the column's width.
TEST(Layout, SizesTiedToOtherViewsTakeTheirConstrainedSizes) {
    TestPlatform platform;
    auto keys = NSStackView::make({fixedSquare(20), fixedSquare(30)});
    auto holder = NSView::make();
    holder->addSubview(keys);
    auto row = NSStackView::make({fixedSquare(18), holder});
    auto column = NSStackView::make({row});
    column->orientation = NSUserInterfaceLayoutOrientation::vertical;
    auto background = NSView::make({0, 0, 300, 200});
    background->addSubview(column);
    NSLayoutConstraint::activate({holder->widthAnchor().constraintEqualToConstant(80),
                                  holder->heightAnchor().constraint(keys->heightAnchor()),
                                  keys->leadingAnchor().constraint(holder->leadingAnchor()),
                                  keys->centerYAnchor().constraint(holder->centerYAnchor()),
                                  row->widthAnchor().constraint(column->widthAnchor()),
                                  column->widthAnchor().constraintEqualToConstant(200),
                                  column->topAnchor().constraint(background->topAnchor())});
    // Width is its constant 80; height comes through the tie to keys, whose tallest square is 30.
    EXPECT_EQ(holder->fittingSize(), (CGSize{80, 30}));
    // The column's width is fixed at 200, and its height is the row's 30, the taller of the 18
    // square and the holder.
    EXPECT_EQ(column->fittingSize(), (CGSize{200, 30}));
    background->layoutSubtreeIfNeeded();
    // The row takes the column's 200 through the width tie while the column is laid out.
    EXPECT_EQ(row->frame().size, (CGSize{200, 30}));
    // Keys, converted into row coordinates, lie within the row, so the holder's height tie placed
    // them inside it.
    EXPECT_TRUE(row->bounds().contains(keys->convertRectToView(keys->bounds(), row.get())));
}
