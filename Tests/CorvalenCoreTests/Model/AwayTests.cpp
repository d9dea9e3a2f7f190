/*
 * Tests for three pieces of code that deal with windows leaving their tiles. `AwayMemory` records
 * where a window was when it left: its Workspace, display, layout snapshot, reason and time. The
 * tests check which record stands, when windows leaving close together share one snapshot, and
 * when a full-screen window may return. `CoverWatch` tracks how long a change stays covered.
 * `OffDisplayMove` chooses between leaving a moved window where it is and sending it back to its
 * tile.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Away.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;
using Why = AwayMemory::Why;

// Only a window of the given snapshot gets a record, and only its first record counts.
TEST(AwayMemory, TheFirstRecordOfAWindowOfTheLayoutStands) {
    AwayMemory memory;
    Layout layout = layoutOf({{1}, {2, 3}});
    // The later call for 2, with another display and reason, is ignored, and 9 is absent from the
    // layout, so it gets no record at all.
    memory.left(2, 1, "A", layout, Why::appHidden, 10);
    memory.left(2, 0, "B", layoutOf({{2}}), Why::fullScreen, 11);
    memory.left(9, 1, "A", layout, Why::outOfView, 12);
    EXPECT_EQ(memory[2], (AwayMemory::Spot{
                             .space = 1, .display = "A", .layout = layout, .why = Why::appHidden, .at = 10}));
    EXPECT_FALSE(memory[9]);
}

// Window 1 leaves at 100 with `full`, which still holds 2, so 2 counts as its mate while it leaves
// within 5 seconds.
TEST(AwayMemory, WindowsLeavingTogetherShareTheEarliestSnapshot) {
    Layout full = layoutOf({{1}, {2}, {3}});
    full.spotlight = 2;
    Layout rest = layoutOf({{2}, {3}});
    auto secondAfter = [&](double seconds) {
        AwayMemory memory;
        memory.left(1, 0, "A", full, Why::appHidden, 100);
        memory.left(2, 0, "A", rest, Why::appHidden, 100 + seconds);
        return *memory[2];
    };
    // At 4.99 seconds 2 takes the earlier snapshot but keeps its own time, 104.99. At exactly 5.0
    // the window is too late and keeps its own `rest`.
    EXPECT_EQ(secondAfter(4.99).layout, full);
    EXPECT_EQ(secondAfter(4.99).at, 104.99);
    // `focus` comes from the snapshot taken: 2 is the spotlight window of `full` only.
    EXPECT_TRUE(secondAfter(4.99).focus);
    EXPECT_EQ(secondAfter(5.0).layout, rest);
    EXPECT_FALSE(secondAfter(5.0).focus);

    AwayMemory memory;
    // Earlier leavers that are no mates of 3: another Workspace, another display,
    // a snapshot without 3.
    memory.left(1, 1, "A", full, Why::appHidden, 100);
    memory.left(4, 0, "B", layoutOf({{4}, {3}}), Why::appHidden, 100);
    memory.left(5, 0, "A", layoutOf({{5}}), Why::appHidden, 100);
    // Both 2 and 6 are mates of 3. Window 6 was recorded after 2 but left earlier, at 101, so the
    // earliest time decides, not the order of the calls.
    memory.left(2, 0, "A", full, Why::appHidden, 102);
    memory.left(6, 0, "A", layoutOf({{6}, {3}}), Why::appHidden, 101);
    memory.left(3, 0, "A", rest, Why::appHidden, 103);
    EXPECT_EQ(memory[3]->layout, layoutOf({{6}, {3}}));
}

TEST(AwayMemory, FullScreenWindowsReturnOnlyToTheCurrentWorkspace) {
    AwayMemory memory;
    for (uint32_t window : {1, 2, 3}) memory.left(window, 2, "A", layoutOf({{1, 2, 3}}), Why::appHidden, 0);
    // Marking 7, which has no record, is accepted alongside the real one.
    memory.wentFullScreen(1);
    memory.wentFullScreen(7);
    // `take` hands the spot out once and removes it, so the second take finds nothing.
    AwayMemory::Spot spot = *memory.take(1);
    EXPECT_FALSE(memory.take(1));
    // A full-screen spot from Workspace 2 has no destination from Workspace 1 but returns when 2
    // is current. Window 2 was not marked, so it goes back to 2 from anywhere.
    EXPECT_EQ(AwayMemory::destination(spot, 1), std::nullopt);
    EXPECT_EQ(AwayMemory::destination(spot, 2), 2);
    EXPECT_EQ(AwayMemory::destination(*memory[2], 1), 2);
    memory.forget(2);
    EXPECT_FALSE(memory[2]);
}

TEST(CoverWatch, SeveralTilesGoneAtOnceAreCoveredForTwentySeconds) {
    CoverWatch watch;
    // The call at 100 starts the watch and sets `since`. At 119.9 the watch still covers, but at
    // 120, 20 seconds on, it stops while `since` stays 100.
    EXPECT_TRUE(watch.covered(2, 100));
    EXPECT_TRUE(watch.covered(5, 119.9));
    EXPECT_FALSE(watch.covered(2, 120));
    EXPECT_EQ(watch.since, 100);
    // A call with 1 clears `since`, and the next call with 3 starts a new watch at 130.
    EXPECT_FALSE(watch.covered(1, 121));
    EXPECT_EQ(watch.since, std::nullopt);
    EXPECT_TRUE(watch.covered(3, 130));
    EXPECT_EQ(watch.since, 130);
}

TEST(OffDisplayMove, TheUserMovedItWhenDraggedOrJustNowInItsApp) {
    // A true first argument leaves the window there whatever the time. Otherwise leaving needs a
    // true third argument and a time under 0.6: 0.59 leaves, 0.6 goes back.
    EXPECT_EQ(OffDisplayMove::decide(true, 100, false), OffDisplayMove::leaveThere);
    EXPECT_EQ(OffDisplayMove::decide(false, 0.59, true), OffDisplayMove::leaveThere);
    EXPECT_EQ(OffDisplayMove::decide(false, 0.6, true), OffDisplayMove::backToTile);
    EXPECT_EQ(OffDisplayMove::decide(false, 0.1, false), OffDisplayMove::backToTile);
}
