#include <string>

#include <gtest/gtest.h>

#include "CorvalenCore/Summon.h"

using namespace corvalen;
using std::string;
using std::vector;

namespace {
using Row = Summon::Row<string, string>;

// Rows as "app:X" and "window:X", so whole results compare at a glance.
vector<string> ordered(const vector<Summon::ScoredApp<string>>& apps, const vector<string>& windows,
                       int64_t limit = 8) {
    vector<string> result;
    for (const Row& row : Summon::order(apps, windows, limit))
        result.push_back(row.kind() == Row::Kind::app ? "app:" + *row.appValue()
                                                      : "window:" + *row.windowValue());
    return result;
}
}  // namespace

TEST(SummonOrder, StrongAppsThenWindowsThenWeakApps) {
    EXPECT_EQ(ordered({{"A", 9000}, {"Six", 6000}, {"B", 6001}}, {"W1", "W2"}),
              (vector<string>{"app:A", "app:B", "window:W1", "window:W2", "app:Six"}));
    // Input order holds within a group, whatever the scores; nothing is merged.
    EXPECT_EQ(ordered({{"A", 7000}, {"B", 9000}, {"A", 7000}}, {}),
              (vector<string>{"app:A", "app:B", "app:A"}));
    // One type for both cases, as the launcher has: the case still tells them apart.
    EXPECT_NE(Row::app("x"), Row::window("x"));
}

TEST(SummonOrder, CutsToTheLimit) {
    vector<Summon::ScoredApp<string>> ten;
    vector<string> firstEight;
    for (int i = 0; i < 10; ++i) ten.push_back({"A" + std::to_string(i), 9000});
    for (int i = 0; i < 8; ++i) firstEight.push_back("app:A" + std::to_string(i));
    EXPECT_EQ(ordered(ten, {"W"}), firstEight);
    EXPECT_EQ(ordered({{"A", 9000}, {"B", 1}}, {"W"}, 2), (vector<string>{"app:A", "window:W"}));
    EXPECT_TRUE(ordered(ten, {"W"}, 0).empty());
    EXPECT_TRUE(ordered(ten, {"W"}, -1).empty());
}
