#include <gtest/gtest.h>

#include "CorvalenCore/ShiftTapChord.h"

using namespace corvalen;

namespace {
constexpr CGEventFlags none = 0x100;  // the non-coalesced bit every real event carries
constexpr CGEventFlags shift = 0x20000 | 0x2 | none;
constexpr CGEventFlags command = 0x100000 | 0x8 | none;
constexpr CGEventFlags option = 0x80000;
constexpr CGEventFlags capsLock = 0x10000;
constexpr int64_t space = 49;
}  // namespace

TEST(ShiftTapChord, CompletesOnTheFirstKeyWhileShiftAloneIsHeld) {
    ShiftTapChord chord;
    EXPECT_FALSE(chord.keyDown(space, shift, false));  // no modifier change seen yet
    chord.flagsChanged(shift);
    EXPECT_TRUE(chord.keyDown(space, shift, false));
    EXPECT_FALSE(chord.keyDown(space, shift, false));  // the second key while Shift is held

    chord.flagsChanged(none);
    chord.flagsChanged(shift);
    chord.flagsChanged(shift | capsLock);  // Caps Lock toggled while Shift is held
    EXPECT_TRUE(chord.keyDown(space, shift | capsLock, false));

    chord.flagsChanged(none);
    chord.flagsChanged(shift);
    chord.flagsChanged(shift | 0x4);  // the other Shift key joins
    EXPECT_TRUE(chord.keyDown(space, shift | 0x4, false));
}

TEST(ShiftTapChord, RepeatsAndReleasesSpoilTheChord) {
    ShiftTapChord chord;
    chord.flagsChanged(shift);
    EXPECT_FALSE(chord.keyDown(space, shift, true));
    EXPECT_FALSE(chord.keyDown(space, shift, false));  // the repeat already used the chance

    chord.flagsChanged(none);
    chord.flagsChanged(shift);
    chord.flagsChanged(none);
    EXPECT_FALSE(chord.keyDown(space, none, false));
    EXPECT_FALSE(chord.keyDown(space, shift, false));
}

TEST(ShiftTapChord, OtherModifiersSpoilTheChord) {
    ShiftTapChord chord;
    chord.flagsChanged(command);
    chord.flagsChanged(command | shift);
    chord.flagsChanged(shift);  // Command released while Shift stays down
    EXPECT_FALSE(chord.keyDown(space, shift, false));

    chord.flagsChanged(none);
    chord.flagsChanged(shift);
    EXPECT_FALSE(chord.keyDown(space, shift | option, false));
    EXPECT_FALSE(chord.keyDown(space, shift, false));

    chord.flagsChanged(none);
    chord.flagsChanged(shift);
    chord.flagsChanged(shift | option);
    chord.flagsChanged(shift);
    EXPECT_FALSE(chord.keyDown(space, shift, false));
}
