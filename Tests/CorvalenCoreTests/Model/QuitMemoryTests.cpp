/*
 * Tests the quit memory, which records each app's window closes with a time. A quit turns that
 * app's recent closes into a record, and later lookups read that record by frame or by preferred
 * window. The helpers build one-window spots, build a memory in which mail's closes come just
 * before its quit, and read back a record's windows in order. The cases cover the five-second
 * close window and last-used spots coming first. They also cover a record lasting an hour
 * whichever app quits, spot() reading while take() consumes, and layout() putting a new window id
 * into the remembered tile.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/QuitMemory.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;
using Spot = QuitMemory::Spot;

namespace {

const std::string mail = "com.example.mail";
const std::string notes = "com.example.notes";
constexpr CGRect frame{100, 100, 800, 600};

// Each spot defaults to the shared frame and a layout holding only its own window, so frame
// matching differs only where a frame is passed.
Spot spotOf(uint32_t window, CGRect at = frame, bool usedLast = false) {
    return {.window = window, .frame = at, .layout = layoutOf({{window}}), .usedLast = usedLast};
}

// Mail with these spots, all closed at `at`, and then quit.
QuitMemory quitWith(std::vector<Spot> spots, double at = 0) {
    QuitMemory memory;
    // Every close shares the quit's time, so each falls inside the five-second window and the quit
    // keeps them all.
    for (Spot& spot : spots) memory.closed(mail, std::move(spot), at);
    memory.quit(mail, at);
    return memory;
}

std::vector<uint32_t> remembered(const QuitMemory& memory, const std::string& app) {
    std::vector<uint32_t> windows;
    // An app without a record gives an empty list instead of reaching at(), which would throw.
    if (memory.quits.contains(app))
        for (const Spot& spot : memory.quits.at(app).spots) windows.push_back(spot.window);
    return windows;
}

}  // namespace

TEST(QuitMemoryQuit, KeepsTheClosesOfTheLastFiveSecondsLastUsedFirst) {
    QuitMemory memory;
    // Quit at 100 keeps closes after 95. Window 1 at exactly 95 is dropped, 2 at 95.01 and 3 at 96
    // stay, and 3 moves ahead as the last used.
    memory.closed(mail, spotOf(1), 95);
    memory.closed(mail, spotOf(2), 95.01);
    memory.closed(mail, spotOf(3, frame, true), 96);
    memory.closed(notes, spotOf(4), 0);
    memory.quit(mail, 100);
    EXPECT_EQ(remembered(memory, mail), (std::vector<uint32_t>{3, 2}));
    EXPECT_FALSE(memory.closedWindows.contains(mail));
    // Closing for one app leaves the other's list alone; its own drops old closes.
    EXPECT_EQ(memory.closedWindows.at(notes).size(), 1u);
    // The close at 5 drops notes' close at 0 as five seconds older, so only window 5 remains.
    memory.closed(notes, spotOf(5), 5);
    EXPECT_EQ(memory.closedWindows.at(notes).back().spot.window, 5u);
    EXPECT_EQ(memory.closedWindows.at(notes).size(), 1u);

    // A quit without recent closes loses the older record.
    memory.quit(mail, 200);
    EXPECT_FALSE(memory.quits.contains(mail));
}

TEST(QuitMemoryQuit, RecordsOfEveryAppLastAnHour) {
    QuitMemory memory = quitWith({spotOf(1)}, 100);
    // The record from the quit at 100 answers until 3699.9 and is gone at 3700, exactly an hour
    // later; take() keeps the same limit.
    EXPECT_TRUE(memory.spot(mail, {}, 3699.9));
    EXPECT_FALSE(memory.spot(mail, {}, 3700));
    EXPECT_FALSE(memory.take(mail, {}, 3700, 1));

    memory.closed(notes, spotOf(2), 3699.9);
    memory.quit(notes, 3699.9);
    EXPECT_TRUE(memory.quits.contains(mail));
    memory.closed(notes, spotOf(3), 3700);
    memory.quit(notes, 3700);
    // The notes quit at 3700 is a full hour after mail's and prunes it; the quit at 3699.9 was
    // not.
    EXPECT_FALSE(memory.quits.contains(mail));
}

TEST(QuitMemorySpot, FramesMatchWithinFourPointsOnEachValue) {
    QuitMemory memory = quitWith({spotOf(1, {0, 0, 300, 300}, true), spotOf(2)});
    // Each value is exactly four points off 100, 100, 800, 600 and still matches window 2; the
    // loop below moves one value past four.
    EXPECT_EQ(memory.spot(mail, {104, 96, 804, 596}, 1)->window, 2u);
    // No match gives the first spot, the last used one.
    for (CGRect off : {CGRect{104.01, 100, 800, 600}, CGRect{100, 95.99, 800, 600},
                       CGRect{100, 100, 804.01, 600}, CGRect{100, 100, 800, 595.99}})
        EXPECT_EQ(memory.spot(mail, off, 1)->window, 1u);
    // Lookups through spot() leave the record whole.
    EXPECT_EQ(remembered(memory, mail), (std::vector<uint32_t>{1, 2}));
}

TEST(QuitMemoryTake, UsesUpSpotsPreferredWindowFirst) {
    QuitMemory memory =
        quitWith({spotOf(1), spotOf(2), spotOf(3, {0, 0, 10, 10}), spotOf(3, {5, 5, 10, 10})});
    // Every spot of the window taken goes with it.
    EXPECT_EQ(memory.take(mail, frame, 1, 3)->frame, (CGRect{0, 0, 10, 10}));
    // Window 7 is not remembered, so the frame picks window 1; without a preference the frame then
    // picks 2, and the emptied record is removed.
    EXPECT_EQ(memory.take(mail, frame, 1, 7)->window, 1u);
    EXPECT_EQ(memory.take(mail, frame, 1, std::nullopt)->window, 2u);
    EXPECT_FALSE(memory.quits.contains(mail));
}

TEST(QuitMemoryLayout, GivesTheRememberedTileToTheNewWindow) {
    // Window 3 sits second in the second column, whose weights become 1 and 2.
    Spot spot{.window = 3, .layout = layoutOf({{1}, {2, 3}})};
    spot.layout.columns[1].weights = {1, 2};
    Layout reopened = QuitMemory::layout(spot, 30);
    // The new id 30 takes window 3's place and the column weights are kept.
    EXPECT_EQ(shapeOf(reopened), (Shape{{1}, {2, 30}}));
    EXPECT_EQ(reopened.columns[1].weights, (std::vector<double>{1, 2}));
    // A spot whose window is not in its layout gets that layout back unchanged.
    spot.window = 9;
    EXPECT_EQ(QuitMemory::layout(spot, 30), spot.layout);
}
