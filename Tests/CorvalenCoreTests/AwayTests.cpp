/*
 * Tests AwayMemory, which keeps one Spot per window that left its layout: the Space, display, a
 * layout snapshot, whether it held the spotlight, why it left and when. The tests pin that the
 * first record stands, and that windows leaving less than five seconds apart from the same Space
 * and display share the earliest snapshot that holds them. They also pin how spots are marked,
 * taken, forgotten and returned. CoverWatch's twenty-second span and OffDisplayMove's rule follow.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Away.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;
using Why = AwayMemory::Why;

TEST(AwayMemory, TheFirstRecordStandsAndOnlyWindowsOfTheLayoutAreRecorded) {
    AwayMemory memory;
    Layout before = layoutOf({{1}, {2, 3}});
    memory.left(2, 1, "display-A", before, Why::appHidden, 10);
    // A second record for window 2 is ignored: the first one's Space, display, layout and time
    // stand.
    memory.left(2, 0, "display-B", layoutOf({{2}}), Why::fullScreen, 11);
    ASSERT_TRUE(memory[2]);
    EXPECT_EQ(*memory[2], (AwayMemory::Spot{.space = 1, .display = "display-A", .layout = before,
                                            .focus = false, .why = Why::appHidden, .at = 10}));

    // Window 9 is not in the snapshot, so nothing is recorded. Window 3 is in it but never left.
    memory.left(9, 1, "display-A", before, Why::outOfView, 12);
    EXPECT_FALSE(memory[9]);
    EXPECT_FALSE(memory[3]);
}

TEST(AwayMemory, WindowsLeavingTogetherShareTheFirstSnapshot) {
    Layout full = layoutOf({{1}, {2}, {3}});
    Layout withoutOne = layoutOf({{2}, {3}});
    auto leaveApart = [&](double seconds) {
        AwayMemory memory;
        memory.left(1, 0, "A", full, Why::appHidden, 100);
        memory.left(2, 0, "A", withoutOne, Why::appHidden, 100 + seconds);
        return memory;
    };
    // At 4.99 seconds after window 1 left, window 2 still counts as leaving with it; at 5.0 and
    // beyond it keeps its own snapshot.
    AwayMemory together = leaveApart(4.99);
    EXPECT_EQ(together[2]->layout, full);
    // The window keeps its own time, not its mate's.
    EXPECT_EQ(together[2]->at, 104.99);
    EXPECT_EQ(leaveApart(5.0)[2]->layout, withoutOne);
    EXPECT_EQ(leaveApart(6.0)[2]->layout, withoutOne);

    // Another Workspace or display is no mate, and neither is one whose snapshot
    // lacks the window (it was tiled after that window left).
    AwayMemory elsewhere;
    // Window 1 left from Space 1, window 4 from display B, and window 5's snapshot lacks window 2,
    // so window 2 at 102 finds no mate.
    elsewhere.left(1, 1, "A", full, Why::appHidden, 100);
    elsewhere.left(4, 0, "B", layoutOf({{4}, {2}}), Why::appHidden, 100);
    elsewhere.left(5, 0, "A", layoutOf({{5}, {3}}), Why::appHidden, 101);
    elsewhere.left(2, 0, "A", withoutOne, Why::appHidden, 102);
    EXPECT_EQ(elsewhere[2]->layout, withoutOne);
}

TEST(AwayMemory, TheEarliestMateGivesTheSnapshot) {
    AwayMemory memory;
    Layout first = layoutOf({{1}, {2}, {3}, {7}});
    Layout second = layoutOf({{2}, {3}, {7}});
    memory.left(2, 0, "A", second, Why::outOfView, 101);
    // Window 1 is recorded second but left earliest, at 100, so window 3 takes its snapshot rather
    // than window 2's.
    memory.left(1, 0, "A", first, Why::outOfView, 100);
    memory.left(3, 0, "A", layoutOf({{3}, {7}}), Why::outOfView, 102);
    EXPECT_EQ(memory[3]->layout, first);
}

TEST(AwayMemory, FocusMeansTheSnapshotsSpotlightWindow) {
    Layout layout = layoutOf({{1}, {2}});
    layout.spotlight = 2;
    AwayMemory memory;
    // Window 1's own snapshot spotlights window 2, so window 1 was not the focus.
    memory.left(1, 0, "A", layout, Why::fullScreen, 0);
    memory.left(2, 0, "A", layoutOf({{2}}), Why::fullScreen, 1);
    EXPECT_FALSE(memory[1]->focus);
    // The mate's snapshot decides, not the layout passed in.
    EXPECT_TRUE(memory[2]->focus);
}

TEST(AwayMemory, SpotsAreMarkedTakenAndForgotten) {
    AwayMemory memory;
    // Marking a window that has no spot creates nothing.
    memory.wentFullScreen(1);
    EXPECT_TRUE(memory.spots.empty());

    Layout layout = layoutOf({{1, 2, 3}});
    for (uint32_t window : {1, 2, 3}) memory.left(window, 0, "A", layout, Why::appHidden, 0);
    // Only window 1's reason changes; the other spots keep theirs.
    memory.wentFullScreen(1);
    EXPECT_EQ(memory[1]->why, Why::fullScreen);
    EXPECT_EQ(memory[2]->why, Why::appHidden);

    // take answers the spot and removes it, so a second take finds nothing.
    auto taken = memory.take(1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->why, Why::fullScreen);
    EXPECT_FALSE(memory.take(1));
    memory.forget(2);
    EXPECT_FALSE(memory[2]);
    EXPECT_TRUE(memory[3]);
    memory.forgetAll();
    EXPECT_TRUE(memory.spots.empty());
}

TEST(AwayMemory, FullScreenWindowsReturnOnlyToTheCurrentWorkspace) {
    AwayMemory::Spot spot{.space = 2, .why = Why::fullScreen};
    // A full-screen spot returns only when its Space is the current one. Spots with the other
    // reasons return to their Space from anywhere.
    EXPECT_EQ(AwayMemory::destination(spot, 1), std::nullopt);
    EXPECT_EQ(AwayMemory::destination(spot, 2), 2);
    for (Why why : {Why::appHidden, Why::outOfView}) {
        spot.why = why;
        EXPECT_EQ(AwayMemory::destination(spot, 1), 2);
    }
}

TEST(CoverWatch, SeveralTilesGoneAtOnceAreCoveredForTwentySeconds) {
    CoverWatch watch;
    EXPECT_FALSE(watch.covered(1, 100));
    EXPECT_EQ(watch.since, std::nullopt);

    // A count of 1 is not covered and starts no clock. A count of 2 or more at 100 starts it, and
    // calls stay covered while less than 20 seconds have passed: 119.9 is covered and 120 isn't,
    // though since stays 100.
    EXPECT_TRUE(watch.covered(2, 100));
    EXPECT_TRUE(watch.covered(5, 119.9));
    EXPECT_FALSE(watch.covered(2, 120));
    EXPECT_EQ(watch.since, 100);

    // A count of 0 clears the clock, and the next count of 3 restarts it at 130.
    EXPECT_FALSE(watch.covered(0, 121));
    EXPECT_EQ(watch.since, std::nullopt);
    EXPECT_TRUE(watch.covered(3, 130));
    EXPECT_EQ(watch.since, 130);
}

TEST(OffDisplayMove, TheUserMovedItWhenDraggedOrJustNowInItsApp) {
    // A true first argument leaves the window there whatever else is passed. Otherwise it stays
    // there only when the time is under 0.6 and the third argument is true.
    EXPECT_EQ(OffDisplayMove::decide(true, 100, false), OffDisplayMove::leaveThere);
    EXPECT_EQ(OffDisplayMove::decide(false, 0.59, true), OffDisplayMove::leaveThere);
    EXPECT_EQ(OffDisplayMove::decide(false, 0.6, true), OffDisplayMove::backToTile);
    EXPECT_EQ(OffDisplayMove::decide(false, 0.1, false), OffDisplayMove::backToTile);
}
