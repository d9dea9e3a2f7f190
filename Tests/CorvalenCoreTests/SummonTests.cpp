#include <string>

#include <gtest/gtest.h>

#include "CorvalenCore/Summon.h"

using namespace corvalen;
using std::string;
using std::vector;

namespace {
using Row = Summon::Row<string, string>;

// Rows as "app:X" and "window:X", so whole results compare at a glance.
vector<string> names(const vector<Row>& rows) {
    vector<string> result;
    for (const Row& row : rows)
        result.push_back(row.kind() == Row::Kind::app ? "app:" + *row.appValue()
                                                      : "window:" + *row.windowValue());
    return result;
}

vector<string> ordered(const vector<Summon::ScoredApp<string>>& apps, const vector<string>& windows,
                       int64_t limit = 8) {
    return names(Summon::order(apps, windows, limit));
}
}  // namespace

TEST(SummonOrder, StrongAppsThenWindowsThenWeakApps) {
    EXPECT_EQ(ordered({{"A", 9000}, {"B", 7000}, {"C", 4000}}, {"W1", "W2"}),
              (vector<string>{"app:A", "app:B", "window:W1", "window:W2", "app:C"}));
    EXPECT_EQ(ordered({{"Six", 6000}, {"Strong", 6001}}, {"W"}),
              (vector<string>{"app:Strong", "window:W", "app:Six"}));
    // Input order holds within a group, whatever the scores.
    EXPECT_EQ(ordered({{"A", 7000}, {"B", 9000}}, {}), (vector<string>{"app:A", "app:B"}));
    EXPECT_EQ(ordered({{"Weak", 10}}, {"W1"}), (vector<string>{"window:W1", "app:Weak"}));
    // Nothing is merged: an app given twice comes twice.
    EXPECT_EQ(ordered({{"A", 9000}, {"A", 9000}}, {}), (vector<string>{"app:A", "app:A"}));
}

TEST(SummonOrder, CutsToTheLimit) {
    vector<Summon::ScoredApp<string>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({"A" + std::to_string(i), 9000});
    vector<string> firstEight;
    for (int i = 0; i < 8; ++i) firstEight.push_back("app:A" + std::to_string(i));
    EXPECT_EQ(ordered(ten, {"W"}), firstEight);
    EXPECT_EQ(ordered({{"A", 9000}, {"B", 1}}, {"W"}, 2), (vector<string>{"app:A", "window:W"}));
    EXPECT_TRUE(ordered(ten, {"W"}, 0).empty());
    EXPECT_TRUE(ordered(ten, {"W"}, -1).empty());
    EXPECT_TRUE(ordered({}, {}).empty());
    // One type for both cases, as the launcher has: the case still tells them apart.
    EXPECT_NE(Row::app("x"), Row::window("x"));
    EXPECT_EQ(Row::window("x").appValue(), nullptr);
}
