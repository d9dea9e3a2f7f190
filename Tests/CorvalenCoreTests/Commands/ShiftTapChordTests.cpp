#include <gtest/gtest.h>

#include "CorvalenCore/ShiftTapChord.h"

using namespace corvalen;

namespace {
constexpr CGEventFlags none = 0x100;  // the non-coalesced bit every real event carries
constexpr CGEventFlags shift = 0x20000 | 0x2 | none;
constexpr CGEventFlags command = 0x100000 | 0x8 | none;
constexpr CGEventFlags option = 0x80000;
constexpr CGEventFlags capsLock = 0x10000;

// A modifier change, or a press of Space (a repeat when `repeat`).
struct Event {
    CGEventFlags flags;
    bool key = false;
    bool repeat = false;
};

Event change(CGEventFlags flags) { return {flags}; }
Event press(CGEventFlags flags, bool repeat = false) { return {flags, true, repeat}; }

// What each key press of the sequence gave, in order.
std::vector<bool> play(std::initializer_list<Event> events) {
    ShiftTapChord chord;
    std::vector<bool> completed;
    for (const Event& event : events) {
        if (event.key)
            completed.push_back(chord.keyDown(49, event.flags, event.repeat));
        else
            chord.flagsChanged(event.flags);
    }
    return completed;
}

using Results = std::vector<bool>;
}  // namespace

// Each sequence releases Shift between its cases, so re-arming is checked too.
TEST(ShiftTapChord, CompletesOnTheFirstKeyWhileShiftAloneIsHeld) {
    // No modifier change seen yet; then the second key while Shift is held; then
    // Caps Lock toggled, or the other Shift key joining, while Shift is held.
    EXPECT_EQ(play({press(shift), change(shift), press(shift), press(shift), change(none), change(shift),
                    change(shift | capsLock), press(shift | capsLock), change(none), change(shift),
                    change(shift | 0x4), press(shift | 0x4)}),
              (Results{false, true, false, true, true}));
}

TEST(ShiftTapChord, RepeatsReleasesAndOtherModifiersSpoilTheChord) {
    EXPECT_EQ(play({change(shift), press(shift, true), press(shift), change(none), change(shift),
                    change(none), press(none), press(shift)}),
              (Results{false, false, false, false}));
    // Command released while Shift stays down; Option with the key; Option and back.
    EXPECT_EQ(play({change(command), change(command | shift), change(shift), press(shift), change(none),
                    change(shift), press(shift | option), press(shift), change(none), change(shift),
                    change(shift | option), change(shift), press(shift)}),
              (Results{false, false, false, false}));
}
