#include <gtest/gtest.h>

#include "CorvalenCore/Activation.h"

using namespace corvalen;

TEST(ForeignFocus, TheFirstRuleThatAppliesWins) {
    struct Flags {
        bool summoned, fromDockMenu, fromDockClick;
        std::optional<uint32_t> windowHere;
        bool settling, placedForYou, openingNewWindow;
        ForeignFocus decide() const {
            return ForeignFocus::decide(summoned, fromDockMenu, fromDockClick, windowHere, settling,
                                        placedForYou, openingNewWindow);
        }
    };
    // Each rule decides with every later flag set, and its own flag cleared hands
    // the decision to the next.
    Flags all{true, true, true, 7, true, true, true};
    EXPECT_EQ(all.decide(), ForeignFocus::leaveIt());
    all.openingNewWindow = false;
    EXPECT_EQ(all.decide(), ForeignFocus::stay());
    all.placedForYou = false;
    EXPECT_EQ(all.decide(), ForeignFocus::bringHere());
    all.summoned = false;
    EXPECT_EQ(all.decide(), ForeignFocus::waitForNewWindow());
    all.fromDockMenu = false;
    EXPECT_EQ(all.decide(), ForeignFocus::focusHere(7));
    EXPECT_NE(all.decide(), ForeignFocus::focusHere(8));
    all.windowHere = std::nullopt;
    EXPECT_EQ(all.decide(), ForeignFocus::goThere());
    all.fromDockClick = false;
    EXPECT_EQ(all.decide(), ForeignFocus::stay());
    all.settling = false;
    EXPECT_EQ(all.decide(), ForeignFocus::goThere());
    // A window here counts only for a Dock click.
    EXPECT_EQ((Flags{false, false, false, 7, false, false, false}).decide(), ForeignFocus::goThere());
}
