/*
 * Checks the quiet line notice, a floating capsule panel sized to one line of text and placed near
 * the bottom of a given display or the main one. It fades in, stays for a set time, then fades
 * out; a new show restarts that time and dismiss cuts it short.
 */
#include "CorvalenWM/QuietLineView.h"

#include "OverlayFixture.h"

using namespace corvalen;

namespace {

// The notice has no panel until its first show.
struct QuietLineTest : testing_support::OverlayFixture {
    QuietLineView notice;
};

}  // namespace

TEST_F(QuietLineTest, SizesToItsTextNearTheBottomOfTheDisplay) {
    notice.show("Undone", displays[0]);
    const auto& panel = *notice.panel();
    expectOverlayPanel(panel, NSWindowLevel::floating);
    // "Undone" at 12.5 pt medium: 3.38 em × 12.5 × 1.046 = 44.19, a label of 48.19; with
    // 36 around, 85 wide; 6 % of the visible 805 above its bottom at 70.
    EXPECT_EQ(panel.frame(), (CGRect{678, 118, 85, 34}));
    const NSTextField& label = *notice.label();
    EXPECT_EQ(label.font, NSFont::systemFont(12.5, NSFontWeight::medium));
    EXPECT_EQ(label.textColor, NSColor::white(1, 0.85));
    EXPECT_EQ(label.alignment, NSTextAlignment::center);
    // The label is centred in the 85-point panel: 85 / 2 = 42.5.
    EXPECT_NEAR(label.frame().midX(), 42.5, 1e-9);
    // Half the 34-point height, which makes the ends round.
    EXPECT_EQ(panel.contentView()->layer()->cornerRadius(), 17);
    EXPECT_TRUE(isEaseOut(panel.animation("alphaValue")->timingFunction));
    EXPECT_DOUBLE_EQ(panel.animation("alphaValue")->duration, 0.15);

    // Too long a line: the widest capsule, the label 18 points in from either end,
    // shortened in the middle.
    std::string sentence;
    for (int word = 0; word < 40; ++word) sentence += "window" + std::to_string(word) + " ";
    notice.show(sentence + "the end", displays[1]);
    // The second display spans x 1440 to 3360, centre 2400; 2400 - 720 / 2 = 2040.
    EXPECT_EQ(panel.frame(), (CGRect{2040, 63, 720, 34}));  // centred on the second display
    // 720 - 2 × 18 = 684.
    EXPECT_EQ(label.frame().width(), 684);
    ASSERT_EQ(label.displayedLines().size(), 1u);
    const std::string shown = label.displayedLines()[0];
    // rfind from position 0 matches only at the start, so the line must still begin with the first
    // word.
    EXPECT_EQ(shown.rfind("window0 ", 0), 0u);
    EXPECT_NE(shown.find("…"), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 7), "the end");
}

// The stay counts from the latest show: the default, 2.5 s by these steps, restarts when the
// second text replaces the first after 2 s, so the fade starts at 4.5 s.
TEST_F(QuietLineTest, StaysForItsTimeWhichANewNoticeStartsAgain) {
    notice.show("Diagnostics copied.", std::nullopt, 4.0);
    advance(3.999);
    EXPECT_EQ(notice.panel()->alphaValue(), 1);
    advance(0.002);
    EXPECT_EQ(notice.panel()->alphaValue(), 0);
    EXPECT_DOUBLE_EQ(notice.panel()->animation("alphaValue")->duration, 0.4);
    advance(0.4);
    EXPECT_FALSE(notice.panel()->isVisible());

    notice.show("Undone", displays[0]);
    advance(2.0);
    notice.show("Mail reopened in Workspace 3, where it was", displays[0]);
    EXPECT_EQ(notice.label()->stringValue(), "Mail reopened in Workspace 3, where it was");
    advance(2.499);
    EXPECT_EQ(notice.panel()->alphaValue(), 1);
    advance(0.002);
    EXPECT_EQ(notice.panel()->alphaValue(), 0);
    advance(0.4);
    EXPECT_FALSE(notice.panel()->isVisible());
}

TEST_F(QuietLineTest, DismissFadesAtOnce) {
    notice.dismiss();  // never shown: nothing to do
    EXPECT_FALSE(notice.panel());
    notice.show("Resize mode · arrows grow and shrink", displays[0]);
    advance(1);
    notice.dismiss();
    EXPECT_DOUBLE_EQ(notice.panel()->animation("alphaValue")->duration, 0.25);
    advance(0.25);
    EXPECT_FALSE(notice.panel()->isVisible());
    advance(5);  // the cancelled hide stays cancelled
    EXPECT_FALSE(notice.panel()->isVisible());

    AccessibilityDisplay::setShouldReduceMotion(true);
    notice.show("Undone", displays[0]);
    // Under Reduce Motion the panel is fully opaque on the same tick as show.
    EXPECT_EQ(notice.panel()->presentedAlphaValue(platform.dispatch.now()), 1);
    notice.dismiss();
    // Even the instant hide goes through dispatch, so a zero-length advance is needed before the
    // panel is gone.
    advance(0);
    EXPECT_FALSE(notice.panel()->isVisible());
}
