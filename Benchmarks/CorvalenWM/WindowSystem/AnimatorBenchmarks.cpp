#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Animator.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

constexpr int windowCount = 50;
constexpr double frameTime = 16'666'666e-9;
// Ticks timed per animation: those that move a window, not the final placement.
constexpr int timedTicks = 10;

// Fifty windows of five applications that answer at once, so that only processor time
// is measured: the simulated Accessibility latency is none.
struct MovingDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::vector<std::shared_ptr<WindowHandle>> windows;

    MovingDesktop() {
        desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
        for (int a = 0; a < 5; ++a) {
            int32_t pid = desktop.launch({.bundleID = "com.example.app" + std::to_string(a)});
            auto app = std::make_shared<AppHandle>(pid, "com.example.app" + std::to_string(a));
            for (int w = 0; w < windowCount / 5; ++w) {
                uint32_t id = desktop.openWindow(pid, {.frame = frame(a * 10 + w, false)});
                windows.push_back(std::make_shared<WindowHandle>(id, *desktop.windowElement(id), app));
            }
        }
    }

    static CGRect frame(int index, bool there) {
        return {there ? 1200.0 + 10 * index : 10.0 * index, 30.0 + 20 * index, 800, 600};
    }

    // Every window to the other side, the first frame written: the timer is set.
    void startBatch(Animator& animator, bool there) {
        std::vector<Animator::Move> moves;
        for (int i = 0; i < windowCount; ++i)
            moves.push_back({windows[i], frame(i, !there), frame(i, there), Animator::Kind::slide});
        animator.run(std::move(moves));
        platform.dispatch.advance(0);
    }
};

}  // namespace

// One frame of fifty windows: the timer's fire and the animator's tick on its queue,
// fifty frame steps on the windows' queues (one "AXPosition" write each) and fifty
// reports back, all through the deterministic executor.
static void BM_AnimatorTick50(benchmark::State& state) {
    MovingDesktop scene;
    auto animator = Animator::make();
    int ticksLeft = 0;
    bool there = false;
    for (auto _ : state) {
        if (ticksLeft == 0) {
            state.PauseTiming();
            scene.platform.dispatch.advance(1);  // the last animation's final placements
            scene.desktop.clearTrail();
            there = !there;
            scene.startBatch(*animator, there);
            ticksLeft = timedTicks;
            state.ResumeTiming();
        }
        scene.platform.dispatch.advance(frameTime);
        --ticksLeft;
    }
}
BENCHMARK(BM_AnimatorTick50);

// The same frame's work without the animator: fifty hops to the windows' queues, one
// "AXPosition" write each, fifty hops back. Subtracted from the above, it leaves the
// animator's own cost.
static void BM_AnimatorTick50Surroundings(benchmark::State& state) {
    MovingDesktop scene;
    DispatchQueue home("com.example.home");
    int ticksLeft = timedTicks;
    double x = 0;
    for (auto _ : state) {
        home.async([&] {
            x = x < 1000 ? x + 1 : 0;
            for (const auto& window : scene.windows)
                window->queue.async([&, window] {
                    ax::writePosition(window->element, {x, 30});
                    home.async([] {});
                });
        });
        scene.platform.dispatch.advance(frameTime);
        if (--ticksLeft == 0) {
            state.PauseTiming();
            scene.desktop.clearTrail();
            ticksLeft = timedTicks;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AnimatorTick50Surroundings);
