/*
 * Tests the quit memory through its public fields. closed() stacks spots per app in closedWindows.
 * quit() turns that app's recent ones into a record in quits, stamped with the quit time. spot()
 * and take() then answer a reopening window from the record. Every spot here shares one space and
 * display, so only window, frame and last-used flag vary. The cases pin the five-second close
 * window, last-used-first ordering that keeps closing order inside each group, the hour a record
 * lives, four-point frame matching, and take() using spots up with a preferred window first.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/QuitMemory.h"
#include "CorvalenCoreTests/LayoutTesting.h"

using namespace corvalen;
using Spot = QuitMemory::Spot;

namespace {

const std::string mail = "com.example.mail";
const std::string notes = "com.example.notes";

// Every spot shares space 1 and display A.
Spot spotOf(uint32_t window, CGRect frame = {100, 100, 800, 600}, bool usedLast = false) {
    return {.window = window, .space = 1, .display = "A", .frame = frame,
            .layout = layoutOf({{window}}), .usedLast = usedLast};
}

std::vector<uint32_t> windowsOf(const QuitMemory& memory, const std::string& app) {
    std::vector<uint32_t> windows;
    // find() is used so that an app without a record gives an empty list.
    auto record = memory.quits.find(app);
    if (record != memory.quits.end())
        for (const Spot& spot : record->second.spots) windows.push_back(spot.window);
    return windows;
}

}  // namespace

TEST(QuitMemoryQuit, OnlyClosesOfTheLastFiveSecondsCount) {
    QuitMemory memory;
    memory.closed(mail, spotOf(1), 94);
    memory.closed(mail, spotOf(2), 95);
    memory.closed(mail, spotOf(3), 95.01);
    // Quit at 100 keeps only the close after 95; those at 94 and exactly 95 are five or more
    // seconds old.
    memory.quit(mail, 100);
    EXPECT_EQ(windowsOf(memory, mail), (std::vector<uint32_t>{3}));
    // The record is stamped with the quit time, not with any close time.
    EXPECT_EQ(memory.quits.at(mail).at, 100);
    EXPECT_FALSE(memory.closedWindows.contains(mail));

    // A later close drops the ones five seconds older than it.
    memory.closed(notes, spotOf(4), 200);
    // 205 is exactly five seconds after 200, which is enough to drop the earlier close.
    memory.closed(notes, spotOf(5), 205);
    ASSERT_EQ(memory.closedWindows.at(notes).size(), 1u);
    EXPECT_EQ(memory.closedWindows.at(notes)[0].spot.window, 5u);
}

TEST(QuitMemoryQuit, ClosesOfOneAppLeaveTheOthersAlone) {
    QuitMemory memory;
    memory.closed(mail, spotOf(1), 0);
    memory.closed(notes, spotOf(2), 100);
    // Mail's close at 0 is far older than notes' at 100 yet survives, because a close prunes only
    // its own app's list.
    EXPECT_EQ(memory.closedWindows.at(mail).size(), 1u);
    memory.quit(notes, 100);
    // Quitting notes likewise leaves mail's pending close alone.
    EXPECT_EQ(memory.closedWindows.at(mail).size(), 1u);
    // Mail's only close is a hundred seconds before this quit, so no record is made.
    memory.quit(mail, 100);
    EXPECT_FALSE(memory.quits.contains(mail));
}

TEST(QuitMemoryQuit, LastUsedWindowsComeFirstInClosingOrder) {
    QuitMemory memory;
    memory.closed(mail, spotOf(1), 10);
    memory.closed(mail, spotOf(2, {}, true), 11);
    memory.closed(mail, spotOf(3), 12);
    memory.closed(mail, spotOf(4, {}, true), 13);
    memory.quit(mail, 14);
    // Last-used windows 2 and 4 lead in closing order, then 1 and 3, also in closing order.
    EXPECT_EQ(windowsOf(memory, mail), (std::vector<uint32_t>{2, 4, 1, 3}));
}

TEST(QuitMemoryQuit, AQuitWithoutRecentClosesLosesTheOlderRecord) {
    QuitMemory memory;
    memory.closed(mail, spotOf(1), 10);
    memory.quit(mail, 10);
    // The first quit consumed the close, so the second quit finds none and removes the record
    // rather than keeping it.
    memory.quit(mail, 20);
    EXPECT_FALSE(memory.quits.contains(mail));
}

TEST(QuitMemoryQuit, RecordsOfAnyAppRunOutAfterAnHour) {
    QuitMemory memory;
    memory.closed(mail, spotOf(1), 0);
    memory.quit(mail, 0);
    memory.closed(notes, spotOf(2), 3599.9);
    // Mail's record from 0 is not yet an hour old at 3599.9 and survives notes' quit.
    memory.quit(notes, 3599.9);
    EXPECT_TRUE(memory.quits.contains(mail));
    memory.closed(notes, spotOf(3), 3600);
    memory.quit(notes, 3600);
    EXPECT_FALSE(memory.quits.contains(mail));
    // The quit that prunes mail's record still keeps its own app's new record.
    EXPECT_EQ(windowsOf(memory, notes), (std::vector<uint32_t>{3}));
}

TEST(QuitMemorySpot, IsUsedForAnHourAfterTheQuit) {
    QuitMemory memory;
    // With no record at all, spot() finds nothing.
    EXPECT_FALSE(memory.spot(mail, {}, 0));
    memory.closed(mail, spotOf(1), 100);
    memory.quit(mail, 100);
    EXPECT_TRUE(memory.spot(mail, {}, 3699.9));
    EXPECT_FALSE(memory.spot(mail, {}, 3700));
    // An expired record is no longer offered, but these lookups do not remove it.
    EXPECT_FALSE(memory.take(mail, {}, 3700, 1));
    EXPECT_EQ(windowsOf(memory, mail), (std::vector<uint32_t>{1}));
}

TEST(QuitMemorySpot, FramesMatchWithinFourPointsOnEachValue) {
    CGRect frame{100, 100, 800, 600};
    QuitMemory memory;
    memory.closed(mail, spotOf(1, {0, 0, 300, 300}, true), 0);
    memory.closed(mail, spotOf(2, frame), 0);
    memory.quit(mail, 0);

    // Every value is exactly four points off window 2's frame and still matches.
    EXPECT_EQ(memory.spot(mail, {104, 96, 804, 596}, 1)->window, 2u);
    for (CGRect off : {CGRect{104.01, 100, 800, 600}, CGRect{100, 95.99, 800, 600},
                       CGRect{100, 100, 804.01, 600}, CGRect{100, 100, 800, 595.99}})
        // No match: the first spot, the last used one.
        EXPECT_EQ(memory.spot(mail, off, 1)->window, 1u);
    // Neither lookup removed anything from the record.
    EXPECT_EQ(windowsOf(memory, mail), (std::vector<uint32_t>{1, 2}));
}

TEST(QuitMemoryTake, UsesUpSpotsInRecordOrder) {
    CGRect frame{100, 100, 800, 600};
    QuitMemory memory;
    memory.closed(mail, spotOf(1, frame), 0);
    memory.closed(mail, spotOf(2, frame), 0);
    memory.quit(mail, 0);
    // Both frames match, so spot() gives the first in record order, window 1, and leaves it in
    // place; take() then removes it.
    EXPECT_EQ(memory.spot(mail, frame, 1)->window, 1u);
    EXPECT_EQ(memory.take(mail, frame, 1, std::nullopt)->window, 1u);
    // Taking a spot leaves the record's quit time untouched.
    EXPECT_EQ(memory.quits.at(mail).at, 0);
    EXPECT_EQ(memory.take(mail, frame, 1, std::nullopt)->window, 2u);
    EXPECT_FALSE(memory.quits.contains(mail));
    EXPECT_FALSE(memory.take(mail, frame, 1, std::nullopt));
}

TEST(QuitMemoryTake, APreferredWindowWinsOverTheFrame) {
    CGRect frame{100, 100, 800, 600};
    QuitMemory memory;
    memory.closed(mail, spotOf(1, frame), 0);
    memory.closed(mail, spotOf(2, {0, 0, 10, 10}), 0);
    memory.closed(mail, spotOf(2, {5, 5, 10, 10}), 0);
    memory.quit(mail, 0);
    // Both of window 2's spots lie far from the frame, yet the preference picks the first of them.
    EXPECT_EQ(memory.take(mail, frame, 1, 2)->frame, (CGRect{0, 0, 10, 10}));
    // Every spot of the window taken is used up with it.
    EXPECT_EQ(windowsOf(memory, mail), (std::vector<uint32_t>{1}));
    // A preferred window that is not remembered falls back to the frame.
    EXPECT_EQ(memory.take(mail, frame, 1, 7)->window, 1u);
}
