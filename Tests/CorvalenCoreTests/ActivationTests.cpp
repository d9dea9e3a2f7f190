/*
 * Pins the rule order of ForeignFocus::decide: it starts with every input set, then clears one at
 * a time the flag whose rule gave the last answer.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Activation.h"

using namespace corvalen;

namespace {

// Holds the seven inputs of decide, all off by default, so a test sets only the ones it needs
// through designated initializers.
struct Focus {
    bool summoned = false;
    bool fromDockMenu = false;
    bool fromDockClick = false;
    std::optional<uint32_t> windowHere = std::nullopt;
    bool settling = false;
    bool placedForYou = false;
    bool openingNewWindow = false;

    ForeignFocus decide() const {
        return ForeignFocus::decide(summoned, fromDockMenu, fromDockClick, windowHere, settling,
                                    placedForYou, openingNewWindow);
    }
};

}  // namespace

TEST(ForeignFocus, TheFirstRuleThatAppliesWins) {
    EXPECT_EQ(Focus{}.decide(), ForeignFocus::goThere());
    // With every input on, openingNewWindow's rule comes first and answers leaveIt.
    Focus all{true, true, true, 7, true, true, true};
    EXPECT_EQ(all.decide(), ForeignFocus::leaveIt());
    all.openingNewWindow = false;
    // Clearing each flag in turn shows the order: placedForYou answers stay, summoned bringHere,
    // fromDockMenu waitForNewWindow, and a Dock click with window 7 focusHere(7).
    EXPECT_EQ(all.decide(), ForeignFocus::stay());
    all.placedForYou = false;
    EXPECT_EQ(all.decide(), ForeignFocus::bringHere());
    all.summoned = false;
    EXPECT_EQ(all.decide(), ForeignFocus::waitForNewWindow());
    all.fromDockMenu = false;
    EXPECT_EQ(all.decide(), ForeignFocus::focusHere(7));
    all.windowHere = std::nullopt;
    // A Dock click with no window here goes there. With the Dock click cleared too, settling alone
    // answers stay, and with nothing set the answer is goThere.
    EXPECT_EQ(all.decide(), ForeignFocus::goThere());
    all.fromDockClick = false;
    EXPECT_EQ(all.decide(), ForeignFocus::stay());
    // A window here matters only for a Dock click.
    EXPECT_EQ((Focus{.windowHere = 7}).decide(), ForeignFocus::goThere());
}

TEST(ForeignFocus, CasesCompareWithTheirWindow) {
    EXPECT_EQ(ForeignFocus::focusHere(3).window(), 3u);
    EXPECT_NE(ForeignFocus::focusHere(3), ForeignFocus::focusHere(4));
    // A case with a window never equals one without, even when the window is 0.
    EXPECT_NE(ForeignFocus::focusHere(0), ForeignFocus::goThere());
    EXPECT_EQ(ForeignFocus::goThere().window(), std::nullopt);
}
