/*
 * Tests a short-lived one-line notice panel: where it sits and how wide it grows on a display, how
 * long it stays and fades, how dismissal works under Reduce Motion, and that showing it off the
 * main thread is fatal. The fixture keeps one QuietLineView, and the tests move a fake clock with
 * advance and read fade lengths with animating.
 */
#include "CorvalenWM/QuietLineView.h"

#include "TestSupport.h"

using namespace corvalen;

namespace {

struct QuietLineTest : testing_support::OverlayFixture {
    QuietLineView notice;
    double alpha() const { return notice.panel()->alphaValue(); }
};

}  // namespace

TEST_F(QuietLineTest, SizesToItsTextNearTheBottomOfTheDisplay) {
    notice.show("Undone", displays[0]);
    // "Undone" at 12.5 pt medium: 3.38 em × 12.5 × 1.046 = 44.19, its label 48.19; with
    // 36 around, 85 wide; 6 % of the visible 805 above its bottom at 70.
    EXPECT_EQ(notice.panel()->frame(), (CGRect{678, 118, 85, 34}));
    // The label is centred in the 85-pt panel: 85 / 2 = 42.5.
    EXPECT_NEAR(notice.label()->frame().midX(), 42.5, 1e-9);
    // Showing fades the panel in over 0.15 s.
    EXPECT_DOUBLE_EQ(animating(*notice.panel(), "alphaValue"), 0.15);

    // Too long a line: the widest capsule, the label 18 points in from either end,
    // shortened in the middle.
    std::string sentence;
    // Forty words make the line far wider than the widest capsule, so it must be shortened.
    for (int word = 0; word < 40; ++word) sentence += "window" + std::to_string(word) + " ";
    notice.show(sentence + "the end", displays[1]);
    EXPECT_EQ(notice.panel()->frame(), (CGRect{2040, 63, 720, 34}));
    // The label width is the 720-pt capsule less 18 pt at each end: 720 - 36 = 684.
    EXPECT_EQ(notice.label()->frame().width(), 684);
    const std::string shown = notice.label()->displayedLines().at(0);
    EXPECT_EQ(shown.rfind("window0 ", 0), 0u);
    EXPECT_NE(shown.find("…"), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 7), "the end");
}

TEST_F(QuietLineTest, StaysForItsTimeWhichANewNoticeStartsAgain) {
    notice.show("Diagnostics copied.", std::nullopt, 4.0);
    advance(3.999);
    EXPECT_EQ(alpha(), 1);
    // At 4.001 s the stay is over and the 0.4-s fade-out is running.
    advance(0.002);
    EXPECT_DOUBLE_EQ(animating(*notice.panel(), "alphaValue"), 0.4);
    advance(0.4);
    EXPECT_FALSE(notice.panel()->isVisible());

    notice.show("Undone", displays[0]);
    advance(2.0);
    notice.show("Mail reopened in Workspace 3, where it was", displays[0]);
    // The first notice's timer no longer counts. Alpha stays at 1 until 2.5 s after the second
    // show, then reads 0 as the fade-out starts.
    advance(2.499);
    EXPECT_EQ(alpha(), 1);
    advance(0.002);
    EXPECT_EQ(alpha(), 0);
}

TEST_F(QuietLineTest, DismissFadesAtOnce) {
    notice.dismiss();  // never shown: nothing to do
    notice.show("Resize mode", displays[0]);
    notice.dismiss();
    // A dismissal fades over 0.25 s, shorter than the timed 0.4-s fade.
    EXPECT_DOUBLE_EQ(animating(*notice.panel(), "alphaValue"), 0.25);
    advance(0.25);
    EXPECT_FALSE(notice.panel()->isVisible());

    AccessibilityDisplay::setShouldReduceMotion(true);
    notice.show("Undone", displays[0]);
    EXPECT_EQ(animating(*notice.panel(), "alphaValue"), 0);
    notice.dismiss();
    // Advancing by zero lets pending work run, so the instant hide lands with no time passing.
    advance(0);
    EXPECT_FALSE(notice.panel()->isVisible());
}

using QuietLineDeathTest = QuietLineTest;

TEST_F(QuietLineDeathTest, IsShownFromTheMainThreadOnly) {
    // The threadsafe style runs the death test in a freshly started child process, which the
    // dispatch threads need.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            DispatchQueue::global().async([this] { notice.show("Undone", displays[0]); });
            platform.dispatch.runUntilIdle();
        },
        "precondition failed: on main-thread, but running on global");
}
