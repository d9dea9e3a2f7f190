/*
 * Tests the ledger that counts time-back actions per day and saves them as JSON in the Learning
 * folder, both on the test platform's simulated dispatch. Saves happen only when a test advances
 * the clock or runs the queue until idle. The ledger must load the file before it writes, and
 * counts made before the load are added to what the file holds. The stored helper reads the file
 * on its own through TimeBackFile, so each check sees what reached disk and not what the ledger
 * keeps in memory. Damaged files and counts out of range are reported once, by the load that reads
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/TimeBackWords.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Clock.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;
namespace fs = std::filesystem;

namespace {

// Members are built in declaration order, so platform must come before folder and folder before
// ledger: each is built from the one above it.
struct TimeBackLedgerTest : ::testing::Test {
    TestPlatform platform;
    fs::path folder = platform.home.folder() / "Learning";
    std::shared_ptr<TimeBackLedger> ledger = TimeBackLedger::make(folder);

    // Sums the current calendar week for one action straight from the file.
    int64_t stored(TimeBackAction action) const {
        return TimeBackFile(folder, "timeback").read().week(currentDate(), Calendar::current())[action];
    }
};

}  // namespace

// Nothing was counted, so neither the load nor saveNow creates even the folder.
TEST_F(TimeBackLedgerTest, WritesOnce2SecondsAfterTheFirstOfABurstAndNothingWhenNothingCounted) {
    ledger->load();
    platform.dispatch.runUntilIdle();
    ledger->saveNow();
    EXPECT_FALSE(fs::exists(folder));
    for (int i = 0; i < 10; ++i) {
        ledger->count(TimeBackAction::tiled, 1, currentDate());
        platform.dispatch.advance(0.1);
    }
    // The first count came 1.0 s ago, so the clock now stands at 1.99 s past it. Then 0.02 more
    // brings it to 2.01 s, which shows the delay runs from the first count of the burst and not
    // from the last.
    platform.dispatch.advance(0.99);
    EXPECT_FALSE(fs::exists(ledger->url()));
    platform.dispatch.advance(0.02);
    EXPECT_EQ(stored(TimeBackAction::tiled), 10);
    // With the file gone, running until idle would write it again if a second save were still
    // pending.
    fs::remove(ledger->url());
    platform.dispatch.runUntilIdle();
    EXPECT_FALSE(fs::exists(ledger->url()));  // one write for the ten

    // The week holds today and the six days before it. The count from seven days back falls
    // outside, so the week's total is 1 and not 5.
    const Calendar calendar = Calendar::current();
    ledger->count(TimeBackAction::summoned, 1, *calendar.addingDays(-6, currentDate()));
    ledger->count(TimeBackAction::summoned, 4, *calendar.addingDays(-7, currentDate()));
    EXPECT_EQ(ledger->week()[TimeBackAction::summoned], 1);
}

// The file holds 3 before the ledger reads it. The 2 counted early stays in memory even 3 s later,
// past the save delay, because no save may come before the read.
TEST_F(TimeBackLedgerTest, MergesEarlyCountsWithTheFileOnceAndNeverWritesBeforeReadingIt) {
    TimeBack old;
    old.count(TimeBackAction::sent, 3, currentDate(), Calendar::current());
    ASSERT_FALSE(TimeBackFile(folder, "timeback").write(old));
    ledger->count(TimeBackAction::sent, 2, currentDate());
    platform.dispatch.advance(3);
    EXPECT_EQ(stored(TimeBackAction::sent), 3);

    // The second load reads nothing again: one log line, and the total becomes 3 + 2 = 5, not 8.
    ledger->load();
    ledger->load();
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(platform.log.messages("timeback"), std::vector<std::string>{"read back 1 days of time back"});
    EXPECT_EQ(ledger->week()[TimeBackAction::sent], 5);
    EXPECT_EQ(stored(TimeBackAction::sent), 5);
}

// The read that finds the file damaged says so, before the load's count of days; the
// damaged file is kept aside with the first save.
TEST_F(TimeBackLedgerTest, ADamagedFileIsReportedByTheLoadThatReadsIt) {
    fs::create_directories(folder);
    std::ofstream(ledger->url()) << R"({"days":{"2026-12-03":{"tiled":"four"}}})";
    ledger->load();
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(
        platform.log.messages("timeback"),
        (std::vector<std::string>{"the time back can't be read (not a time-back record); counting afresh, "
                                  "and keeping it aside before it is written over",
                                  "read back 0 days of time back"}));
    // After the damaged file is reported, the first save moves it aside and writes only the new
    // count.
    ledger->count(TimeBackAction::tiled, 2, currentDate());
    platform.dispatch.advance(TimeBackLedger::saveDelay);
    EXPECT_EQ(platform.log.messages("timeback").back(),
              "the time back was damaged; kept it as timeback.corrupt.json and started afresh");
    EXPECT_EQ(stored(TimeBackAction::tiled), 2);
}

// Counts no day could hold are dropped as the file is read, with one line before the
// load's count of days; the rest of the file is kept where it is, no copy aside, and it
// is what the status menu shows.
TEST_F(TimeBackLedgerTest, CountsNoDayCouldHoldAreDroppedAndTheRestKept) {
    // Writes two days into the file. The day before has one count at the int64 maximum. Today has
    // counts at -1 and at 10000001, as well as counts that stay.
    const Calendar calendar = Calendar::current();
    const std::string today = TimeBack::day(currentDate(), calendar),
                      before = TimeBack::day(*calendar.addingDays(-1, currentDate()), calendar);
    fs::create_directories(folder);
    std::ofstream(ledger->url()) << R"({"days":{")" << before << R"(":{"sent":9223372036854775807},")"
                                 << today
                                 << R"(":{"arranged":-1,"moved":-999970,"restored":0,"tiled":10000000,)"
                                 << R"("summoned":10000001}}})";
    ledger->load();
    platform.dispatch.runUntilIdle();
    // Three counts are dropped. The day before keeps nothing, so one day is read back. 10000000
    // itself is kept, so the upper bound is inclusive.
    EXPECT_EQ(platform.log.messages("timeback"),
              (std::vector<std::string>{"dropped 3 time-back counts below 0 or above 10000000 a day",
                                        "read back 1 days of time back"}));
    EXPECT_EQ(TimeBackWords::menuLine(ledger->week(), "en_US"),
              "This week: 333,333 minutes back \u00B7 10,000,000 windows placed");

    ledger->count(TimeBackAction::summoned, 2, currentDate());
    platform.dispatch.advance(TimeBackLedger::saveDelay);
    // A save after an ordinary load logs nothing more.
    EXPECT_EQ(platform.log.messages("timeback").size(), 2u);
    std::ifstream written(ledger->url());
    // Keys come out sorted. summoned holds only the new 2, not the dropped 10000001, and the
    // emptied day before is gone.
    EXPECT_EQ(
        std::string(std::istreambuf_iterator<char>(written), {}),
        R"({"days":{")" + today + R"(":{"moved":-999970,"restored":0,"summoned":2,"tiled":10000000}}})");
    // A single entry in the folder means no copy was kept aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
