/*
 * Four threads each repeat, 200 times, a character count, a replacement with one shared compiled
 * pattern and a day lookup on the shared berlin calendar, and add every wrong result to their own
 * slot of failures. No slot is shared between threads and the slots are read only after every
 * join, so any nonzero total comes from the shared pattern or calendar, not from the test itself.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CorvalenCore/Text.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;

TEST(TextThreads, SharedPatternsCalendarsAndIteratorsServeSeveralThreads) {
    const std::string sample = "ca\u0301fe\u0301 \U0001F1E9\U0001F1EA na\u0308ive 42";
    const auto digits = *text::Regex::make("[0-9]+");
    std::vector<std::thread> threads;
    std::vector<int> failures(4);
    for (size_t t = 0; t < failures.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                failures[t] += text::characterCount(sample) != 15;
                failures[t] += digits.replacingMatches(sample, "#").ends_with("#") ? 0 : 1;
                failures[t] += berlin.day(1772667000) != Calendar::Day{2026, 3, 5};
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
