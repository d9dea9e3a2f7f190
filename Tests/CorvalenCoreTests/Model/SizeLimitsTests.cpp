/*
 * Tests size limits, which clamp sizes and are learned by comparing the size a window was asked
 * for with the size it took. The minimum wins when limits cross. A result larger than asked
 * teaches a minimum. A smaller one teaches a maximum only when the other axis did not grow. Taking
 * the asked size removes limits it contradicts. JSON holds only the keys that are present.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvalenCore/SizeLimits.h"

using namespace corvalen;

namespace {
constexpr CGSize asked{1000, 800};

SizeLimits learn(SizeLimits limits, CGSize got, CGSize from = asked) {
    // The 2 and 24 act as tolerance and slack: 1002 wide is still as asked, and 976 is exactly the
    // slack short, so neither teaches anything.
    return limits.learning(from, got, 2, 24);
}
}  // namespace

TEST(SizeLimitsClamp, MinimumWinsOverMaximum) {
    EXPECT_TRUE(SizeLimits{}.isEmpty());
    EXPECT_EQ(SizeLimits{}.clamp({123, 45}), (CGSize{123, 45}));
    SizeLimits crossed{.minWidth = 500, .maxWidth = 400};
    // With minimum 500 above maximum 400, widths below, between and above all clamp to 500.
    EXPECT_EQ(crossed.clamp({450, 10}).width, 500);
    EXPECT_EQ(crossed.clamp({300, 10}).width, 500);
    EXPECT_EQ(crossed.clamp({600, 10}).width, 500);
    // fixed() pins both axes, so even extreme sizes come back as 800 by 600.
    EXPECT_EQ(SizeLimits::fixed({800, 600}).clamp({1, 5000}), (CGSize{800, 600}));
}

TEST(SizeLimitsLearning, LargerThanAskedTeachesAMinimum) {
    EXPECT_EQ(learn({}, {1200, 800}).minWidth, 1200);
    // A learned minimum of 1200 removes a maximum of 1100 below it, while 1300 stays.
    EXPECT_EQ(learn({.maxWidth = 1100}, {1200, 800}).maxWidth, std::nullopt);
    EXPECT_EQ(learn({.maxWidth = 1300}, {1200, 800}).maxWidth, 1300);
    // Exactly at the tolerance is still "as asked".
    EXPECT_EQ(learn({}, {1002, 800}), SizeLimits{});
}

TEST(SizeLimitsLearning, SmallerThanAskedTeachesAMaximumOnlyWhenItProves) {
    // Taking 700 wide proves a maximum of 700 and clears the minimum of 750 above it; the next
    // case keeps a minimum of 701.
    SizeLimits learned = learn({.minWidth = 750}, {700, 800});
    EXPECT_EQ(learned.maxWidth, 700);
    EXPECT_EQ(learned.minWidth, std::nullopt);
    EXPECT_EQ(learn({.minWidth = 701}, {700, 800}).minWidth, 701);
    // Asked below 300 points: nothing learned for that axis.
    EXPECT_EQ(learn({}, {200, 800}, {280, 800}), SizeLimits{});
    // The height grew, so the narrower width proves nothing.
    EXPECT_EQ(learn({}, {700, 900}), (SizeLimits{.minHeight = 900}));
    // A width that grew likewise keeps a short height from teaching a maximum.
    EXPECT_EQ(learn({}, {1100, 500}), (SizeLimits{.minWidth = 1100}));
    // Exactly the slack short is not beyond it.
    EXPECT_EQ(learn({}, {976, 800}), SizeLimits{});
}

TEST(SizeLimitsLearning, TakingTheAskedSizeRemovesContradictedLimits) {
    // Getting exactly 1000 by 800 contradicts a maximum width of 900 and a minimum height of 900,
    // so both go; 998 and 802 lie within two points and stay.
    EXPECT_EQ(learn({.maxWidth = 900}, asked).maxWidth, std::nullopt);
    EXPECT_EQ(learn({.maxWidth = 998}, asked).maxWidth, 998);
    EXPECT_EQ(learn({.minHeight = 900}, asked).minHeight, std::nullopt);
    EXPECT_EQ(learn({.minHeight = 802}, asked).minHeight, 802);
    // Between slack and tolerance nothing changes.
    EXPECT_EQ(learn({.maxWidth = 900}, {990, 800}).maxWidth, 900);
}

TEST(SizeLimitsJSON, WritesOnlyPresentKeysAndReadsThemBack) {
    auto read = SizeLimits::fromJSON(nlohmann::json::parse(R"({"minWidth":320})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (SizeLimits{.minWidth = 320}));
    // Values are written as doubles, so 320 comes back as 320.0.
    EXPECT_EQ(read->toJSON().dump(), R"({"minWidth":320.0})");
    SizeLimits all{1, 2, 3, 4};
    EXPECT_EQ(SizeLimits::fromJSON(all.toJSON()), all);
    // A key of the wrong type or a non-object fails the whole read, while unknown keys are
    // ignored.
    EXPECT_EQ(SizeLimits::fromJSON(nlohmann::json::parse(R"({"maxHeight":"tall"})")), std::nullopt);
    EXPECT_EQ(SizeLimits::fromJSON(nlohmann::json::parse("[1]")), std::nullopt);
    EXPECT_EQ(SizeLimits::fromJSON(nlohmann::json::parse(R"({"other":1})")), SizeLimits{});
}
