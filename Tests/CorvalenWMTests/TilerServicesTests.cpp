/*
 * Checks the free handler factories that wrap a TilerServices, and the shared tiler log.
 * RecordingTiler writes each call it receives as a string, so the first test can compare the exact
 * sequence and arguments the handlers produce. The second test shows the handlers keep no strong
 * reference: once the test's shared_ptr is reset, the weak_ptr expires, and each handler can still
 * be called. The third test checks that log() hands out one instance whose entries carry the tiler
 * category and the fully composed message.
 */
#include <gtest/gtest.h>

#include <string>

#include "CorvalenWM/TilerServices.h"
#include "Platform/Controls/RecordedLog.h"

using namespace corvalen;

namespace {

// Test double that records every service call with its window id, plus the last frame given to
// settled and the last delay list given to scanAll, so assertions can check both order and
// arguments.
struct RecordingTiler : TilerServices {
    std::vector<std::string> calls;
    std::optional<CGRect> lastFrame;
    std::vector<double> lastDelays;

    void settled(uint32_t id, std::optional<CGRect> frame) override {
        calls.push_back("settled " + std::to_string(id));
        lastFrame = frame;
    }
    void scanAll(const std::vector<double>& delays) override {
        calls.push_back("scanAll");
        lastDelays = delays;
    }
    void activate(uint32_t id) override { calls.push_back("activate " + std::to_string(id)); }
    void showRing(uint32_t id) override { calls.push_back("showRing " + std::to_string(id)); }
    void exitSpotlight() override { calls.push_back("exitSpotlight"); }
};

}  // namespace

TEST(TilerServiceHandlers, ForwardWhatTheTilerNeeds) {
    auto tiler = std::make_shared<RecordingTiler>();
    // Both settled calls reach the tiler whether the third argument is false or true; only the id
    // and the frame are passed on, so lastFrame follows the second argument.
    settledHandler(tiler)(7, CGRect{1, 2, 3, 4}, false);
    EXPECT_EQ(tiler->lastFrame, (CGRect{1, 2, 3, 4}));
    settledHandler(tiler)(8, std::nullopt, true);
    EXPECT_EQ(tiler->lastFrame, std::nullopt);
    overviewEndHandler(tiler)();
    // The end of an overview asks for one scan schedule at three increasing delays.
    EXPECT_EQ(tiler->lastDelays, (std::vector{0.05, 0.4, 1.0}));
    // One shelf pick yields two calls for the same id, activate then showRing; the drag-rest
    // handler yields exitSpotlight, which carries no id.
    shelfPickHandler(tiler)(9);
    shelfDragRestHandler(tiler)(10);
    EXPECT_EQ(tiler->calls, (std::vector<std::string>{"settled 7", "settled 8", "scanAll",
                                                      "activate 9", "showRing 9",
                                                      "exitSpotlight"}));
}

TEST(TilerServiceHandlers, DoNothingOnceTheTilerIsGone) {
    auto tiler = std::make_shared<RecordingTiler>();
    auto settled = settledHandler(tiler);
    auto end = overviewEndHandler(tiler);
    auto pick = shelfPickHandler(tiler);
    auto rest = shelfDragRestHandler(tiler);
    std::weak_ptr<RecordingTiler> watch = tiler;
    tiler.reset();
    settled(1, std::nullopt, true);
    end();
    pick(2);
    rest(3);
    EXPECT_TRUE(watch.expired());  // no handler kept it alive
}

TEST(TilerLog, WritesUnderTheTilerCategoryOfTheAppsSubsystem) {
    RecordedLog recorded;
    // Both calls must return the same object.
    EXPECT_EQ(&log(), &log());
    // The %{public}s argument must appear unredacted in the composed message checked below.
    log().error("window %u (%{public}s) didn't move", 7u, std::string("com.example.editor"));
    auto entries = recorded.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].subsystem, "com.quarnevillet.corvalen");
    EXPECT_EQ(entries[0].category, "tiler");
    EXPECT_EQ(entries[0].level, OSLogType::error);
    EXPECT_EQ(entries[0].composedMessage, "window 7 (com.example.editor) didn't move");
}
