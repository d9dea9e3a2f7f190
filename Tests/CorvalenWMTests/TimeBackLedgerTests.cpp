/*
 * Tests a ledger that counts time-saving actions by day and saves them to a file in the home
 * folder's Learning directory. A burst of counts is written once, about 2 seconds after its first
 * count. Nothing is written before the existing file has been loaded, and loading merges early
 * counts with the file only once. The fixture checks results by reading the file itself for the
 * current week.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Calendar.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Clock.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;
namespace fs = std::filesystem;

namespace {

struct TimeBackLedgerTest : ::testing::Test {
    TestPlatform platform;
    fs::path folder = platform.home.folder() / "Learning";
    std::shared_ptr<TimeBackLedger> ledger = TimeBackLedger::make(folder);

    // Reads the file afresh rather than asking the ledger, so it shows only what was actually
    // written.
    int64_t stored(TimeBackAction action) const {
        return TimeBackFile(folder, "timeback").read().week(currentDate(), Calendar::current())[action];
    }
};

}  // namespace

TEST_F(TimeBackLedgerTest, WritesOnce2SecondsAfterTheFirstOfABurstAndNothingWhenNothingCounted) {
    ledger->load();
    platform.dispatch.runUntilIdle();
    ledger->saveNow();
    // With nothing counted, even an explicit save creates no folder.
    EXPECT_FALSE(fs::exists(folder));
    for (int i = 0; i < 10; ++i) {
        ledger->count(TimeBackAction::tiled, 1, currentDate());
        platform.dispatch.advance(0.1);
    }
    // The loop used 1.0 s after the first count; 0.99 s more reaches 1.99 s, still short of the 2
    // s write, while 0.02 s more passes it.
    platform.dispatch.advance(0.99);
    EXPECT_FALSE(fs::exists(ledger->url()));
    platform.dispatch.advance(0.02);
    EXPECT_EQ(stored(TimeBackAction::tiled), 10);
    fs::remove(ledger->url());
    platform.dispatch.runUntilIdle();
    // Removing the file and draining the queue shows that no second write was pending.
    EXPECT_FALSE(fs::exists(ledger->url()));  // one write for the ten

    const Calendar calendar = Calendar::current();
    // A count six days back lies in the week, while one seven days back does not, so the week
    // shows 1 and not 5.
    ledger->count(TimeBackAction::summoned, 1, *calendar.addingDays(-6, currentDate()));
    ledger->count(TimeBackAction::summoned, 4, *calendar.addingDays(-7, currentDate()));
    EXPECT_EQ(ledger->week()[TimeBackAction::summoned], 1);
}

TEST_F(TimeBackLedgerTest, MergesEarlyCountsWithTheFileOnceAndNeverWritesBeforeReadingIt) {
    TimeBack old;
    old.count(TimeBackAction::sent, 3, currentDate(), Calendar::current());
    ASSERT_FALSE(TimeBackFile(folder, "timeback").write(old));
    ledger->count(TimeBackAction::sent, 2, currentDate());
    platform.dispatch.advance(3);
    // Before load, no write happens even after 3 s: the file still holds its 3.
    EXPECT_EQ(stored(TimeBackAction::sent), 3);

    ledger->load();
    // The second load adds nothing: the log holds one read message.
    ledger->load();
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(platform.log.messages("timeback"), std::vector<std::string>{"read back 1 days of time back"});
    // The file's 3 plus the 2 early counts make 5, which is then written back.
    EXPECT_EQ(ledger->week()[TimeBackAction::sent], 5);
    EXPECT_EQ(stored(TimeBackAction::sent), 5);
}
