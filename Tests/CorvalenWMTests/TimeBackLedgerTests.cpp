#include <gtest/gtest.h>

#include <filesystem>

#include "CorvalenCore/Calendar.h"
#include "CorvalenWM/TimeBackFile.h"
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

    TimeBack onDisk() const { return TimeBackFile(folder, "timeback").read(); }
    int64_t stored(TimeBackAction action) const {
        return onDisk().tally(currentDate(), currentDate(), Calendar::current())[action];
    }
    size_t readBacks() const {
        size_t lines = 0;
        for (const std::string& line : platform.log.messages("timeback"))
            lines += line.starts_with("read back");
        return lines;
    }
};

}  // namespace

TEST_F(TimeBackLedgerTest, WritesOnce2SecondsAfterTheFirstOfABurstOfCounts) {
    ledger->load();
    platform.dispatch.runUntilIdle();
    for (int i = 0; i < 10; ++i) {
        ledger->count(TimeBackAction::tiled, 1, currentDate());
        platform.dispatch.advance(0.1);
    }
    platform.dispatch.advance(0.99);
    EXPECT_FALSE(fs::exists(ledger->url()));
    platform.dispatch.advance(0.02);
    EXPECT_EQ(stored(TimeBackAction::tiled), 10);
    fs::remove(ledger->url());
    platform.dispatch.runUntilIdle();
    EXPECT_FALSE(fs::exists(ledger->url()));  // one write for the ten
    EXPECT_EQ(ledger->week()[TimeBackAction::tiled], 10);
}

TEST_F(TimeBackLedgerTest, MergesEarlyCountsWithTheFileAndNeverWritesBeforeReadingIt) {
    TimeBack old;
    old.count(TimeBackAction::sent, 3, currentDate(), Calendar::current());
    ASSERT_FALSE(TimeBackFile(folder, "timeback").write(old));
    ledger->count(TimeBackAction::sent, 2, currentDate());
    platform.dispatch.advance(3);
    EXPECT_EQ(stored(TimeBackAction::sent), 3);  // the pending save found nothing read yet

    ledger->load();
    ledger->load();
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(readBacks(), 1u);
    EXPECT_EQ(ledger->week()[TimeBackAction::sent], 5);
    EXPECT_EQ(stored(TimeBackAction::sent), 5);
}

TEST_F(TimeBackLedgerTest, LeavesNoTraceWithNothingCountedAndTalliesSixDaysBack) {
    ledger->load();
    platform.dispatch.runUntilIdle();
    ledger->saveNow();
    EXPECT_FALSE(fs::exists(folder));

    const Calendar calendar = Calendar::current();
    ledger->count(TimeBackAction::summoned, 1, *calendar.addingDays(-6, currentDate()));
    ledger->count(TimeBackAction::summoned, 4, *calendar.addingDays(-7, currentDate()));
    EXPECT_EQ(ledger->week()[TimeBackAction::summoned], 1);
}
