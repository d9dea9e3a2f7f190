// Under the real executor, and once more under ThreadSanitizer (labelled "threads" in
// Tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "CorvalenWM/Animator.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/RealDispatch.h"

using namespace corvalen;

namespace {

struct Report {
    uint32_t id = 0;
    std::optional<CGRect> frame = std::nullopt;
    bool arrived = false;
};

}  // namespace

// Frames, placements and reports cross the animator's queue, eight window queues, the
// timer and the main thread, while a second batch overtakes the first mid-flight.
TEST(AnimatorOnThreads, EveryWindowSettlesOnceWhereItsNewestMoveSent) {
    RealDispatch dispatch;
    Desktop desktop;
    desktop.addDisplay({.frame = {0, 0, 1920, 1200}});
    std::vector<std::shared_ptr<WindowHandle>> windows;
    for (double latency : {0.001, 0.003}) {
        int32_t pid = desktop.launch({.bundleID = "com.example.app", .latency = latency});
        auto app = std::make_shared<AppHandle>(pid, "com.example.app");
        for (int i = 0; i < 4; ++i) {
            uint32_t id = desktop.openWindow(pid, {.frame = {10.0 * i, 30, 400, 300}});
            windows.push_back(std::make_shared<WindowHandle>(id, *desktop.windowElement(id), app));
        }
    }
    auto animator = Animator::make();
    std::vector<Report> reports;
    std::atomic<bool> offMain = false;
    animator->onSettled = [&](uint32_t id, std::optional<CGRect> frame, bool arrived) {
        if (!DispatchQueue::main().isCurrent()) offMain = true;
        reports.push_back({id, frame, arrived});
    };

    std::vector<Animator::Move> first, second;
    std::map<uint32_t, CGRect> targets;
    const Animator::Kind kinds[] = {Animator::Kind::animate, Animator::Kind::slide, Animator::Kind::snap,
                                    Animator::Kind::reveal};
    for (size_t i = 0; i < windows.size(); ++i) {
        CGRect from = desktop.frame(windows[i]->id), there{1000, 100.0 * i, 500, 250},
               back{50.0 * i, 600, 300, 200};
        first.push_back({windows[i], from, there, Animator::Kind::animate});
        second.push_back({windows[i], there, back, kinds[i % 4]});
        targets[windows[i]->id] = back;
    }
    animator->run(first);
    ASSERT_TRUE(dispatch.runMainUntil([&] { return desktop.frame(windows[0]->id).origin.x > 0; }));
    size_t beforeSecond = reports.size();
    animator->run(second);

    auto settledOnTarget = [&] {
        size_t count = 0;
        for (const Report& report : reports) count += report.frame == targets[report.id];
        return count;
    };
    ASSERT_TRUE(dispatch.runMainUntil([&] { return settledOnTarget() == windows.size(); }));
    dispatch.runMainUntil([] { return false; }, 0.3);  // time for any stray report

    EXPECT_FALSE(offMain);
    EXPECT_EQ(settledOnTarget(), windows.size());
    // A report for the first batch could only come before the second was asked.
    EXPECT_EQ(reports.size(), beforeSecond + windows.size());
    for (const Report& report : reports) EXPECT_TRUE(report.arrived);
    for (const auto& window : windows) EXPECT_EQ(desktop.frame(window->id), targets[window->id]);
}
