// A busy desktop: the whole application (its delegate, tiler and Summon) on three displays
// with 30 applications and 150 windows, through an hour of use compressed into virtual
// time: a key command every 3 s, and between them launches and quits, bursts of new
// windows, windows closed, Workspace switches and Summon searches.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "CorvalenWM/AppDelegate.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

using Clock = std::chrono::steady_clock;

// The CPU time of this thread, in seconds. The virtual executor runs every queue on it,
// so a key command's cost is measured apart from the other loads of a shared machine.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr int appCount = 30;
constexpr int windowsPerApp = 5;
constexpr int64_t keysPerHour = 1200;

// The process's resident memory, in megabytes.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct BusyDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<AppDelegate> delegate;
    std::vector<int32_t> pids;
    // The windows opened so far, oldest first.
    std::deque<uint32_t> opened;
    std::optional<double> handedOver;  // thread time
    int64_t step = 0;

    BusyDesktop() {
        TimeBackLedger::resetShared();
        desktop.addDisplay({.name = "Studio", .frame = {0, 0, 2560, 1440}, .spaces = 1});
        desktop.addDisplay({.name = "Left", .frame = {-1920, 0, 1920, 1080}});
        desktop.addDisplay({.name = "Right", .frame = {2560, 0, 1920, 1080}});
        for (int a = 0; a < appCount; ++a) {
            int32_t pid = launch(a);
            for (int w = 0; w < windowsPerApp; ++w)
                opened.push_back(desktop.openWindow(
                    pid, {.frame = {40.0 * w + 10 * a, 60.0 + 12 * a, 900, 640},
                          .title = "Document " + std::to_string(a) + "." + std::to_string(w)}));
        }
        delegate = AppDelegate::make();
        NSApplication::shared().setDelegate(delegate);
        NSApplication::shared().run();
        platform.dispatch.advance(3);
        // Relayout reports its change as it hands its batch to the animator.
        auto shellChanged = tiler().onChange;
        tiler().onChange = [this, shellChanged] {
            handedOver = threadSeconds();
            if (shellChanged) shellChanged();
        };
    }
    ~BusyDesktop() {
        delegate.reset();
        TimeBackLedger::resetShared();
    }
    Tiler& tiler() { return *delegate->tiler; }
    int32_t launch(int a) {
        int32_t pid = desktop.launch(
            {.bundleID = "com.example.busy" + std::to_string(a), .name = "Busy " + std::to_string(a)});
        pids.push_back(pid);
        return pid;
    }

    // What happens between two key commands: the scripted hour, one step of 3 s.
    void between() {
        ++step;
        int32_t pid = pids[static_cast<size_t>(step * 7) % pids.size()];
        if (step % 15 == 0) {
            std::vector<WindowSpec> burst(3, WindowSpec{.frame = {300, 200, 800, 600}});
            for (uint32_t number : desktop.openWindows(pid, burst, 0.03)) opened.push_back(number);
        } else if (step % 15 == 5) {
            // As many close as the burst opened: the desktop keeps its 150 windows.
            for (int i = 0; i < 3 && !opened.empty(); ++i) {
                desktop.closeWindow(opened.front());
                opened.pop_front();
            }
        } else if (step % 30 == 10) {
            desktop.activate(pid);
        } else if (step % 60 == 20) {
            std::erase_if(opened, [&](uint32_t number) { return !desktop.window(number); });
            desktop.quit(pid);
            std::erase(pids, pid);
            std::erase_if(opened, [&](uint32_t number) { return !desktop.window(number); });
            launch(static_cast<int>(appCount + step));
        } else if (step % 20 == 3) {
            delegate->launcher().show("busy " + std::to_string(step % appCount));
            platform.dispatch.advance(0.3);
            delegate->launcher().panel->orderOut();
        } else if (step % 10 == 7) {
            tiler().perform(KeyAction::switchSpace(static_cast<int>(step / 10) % 3));
        }
        platform.dispatch.advance(3);
    }
};

}  // namespace

// Target: under 100 µs, at most 100 × BM_BusyDesktopFramesOf16. One key command of the
// hour, from `perform` until relayout hands its batch to the animator, in CPU time;
// everything else of the hour runs between them, untimed. Resident memory is read
// before and after.
static void BM_BusyDesktopKeyCommand(benchmark::State& state) {
    BusyDesktop busy;
    double before = residentMegabytes();
    int64_t presses = 0;
    // Focus commands and moves apart: a focus change runs the ghost check a second time.
    double focusSeconds = 0, moveSeconds = 0;
    for (auto _ : state) {
        static constexpr std::array<Direction, 4> directions{Direction::left, Direction::right, Direction::up,
                                                             Direction::down};
        Direction direction = directions[static_cast<size_t>(presses) % 4];
        const bool focus = presses % 3 == 0;
        KeyAction action = focus ? KeyAction::focus(direction) : KeyAction::move(direction);
        busy.handedOver.reset();
        double pressed = threadSeconds();
        busy.tiler().perform(action);
        busy.platform.dispatch.advance(0);
        double spent = busy.handedOver.value_or(threadSeconds()) - pressed;
        state.SetIterationTime(spent);
        (focus ? focusSeconds : moveSeconds) += spent;
        ++presses;
        busy.between();
    }
    const double focusPresses = static_cast<double>((presses + 2) / 3);
    state.counters["focus_us"] = focusSeconds * 1e6 / std::max(focusPresses, 1.0);
    state.counters["move_us"] = moveSeconds * 1e6 / std::max(static_cast<double>(presses) - focusPresses, 1.0);
    state.counters["managed"] = static_cast<double>(busy.tiler().windows.size());
    size_t open = 0;
    for (int32_t pid : busy.pids) open += busy.desktop.windowNumbers(pid).size();
    state.counters["open"] = static_cast<double>(open);
    state.counters["rss_start_MB"] = before;
    state.counters["rss_end_MB"] = residentMegabytes();
}
BENCHMARK(BM_BusyDesktopKeyCommand)->UseManualTime()->Iterations(keysPerHour)->Unit(benchmark::kMicrosecond);

// The baseline in the same run: frames of 16 windows.
static void BM_BusyDesktopFramesOf16(benchmark::State& state) {
    Layout layout;
    for (uint32_t id = 1; id <= 16; ++id) {
        std::vector<uint32_t> ids = layout.windows();
        layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()), 4, {}, std::nullopt);
    }
    for (auto _ : state) benchmark::DoNotOptimize(layout.frames({0, 25, 2560, 1345}, Tiler::gap, {}));
}
BENCHMARK(BM_BusyDesktopFramesOf16);

// Target: under 250 µs. One Summon keystroke on the busy desktop: ranking the catalogue
// and arranging the rows, with the 150 windows open.
static void BM_BusyDesktopSummonKeystroke(benchmark::State& state) {
    BusyDesktop busy;
    Launcher& summon = busy.delegate->launcher();
    summon.show("");
    busy.platform.dispatch.advance(0.3);
    summon.field->setStringValue("busy 1");
    for (auto _ : state) {
        summon.rank();
        summon.arrange(std::nullopt);
    }
    state.counters["rows"] = static_cast<double>(summon.results.size());
}
BENCHMARK(BM_BusyDesktopSummonKeystroke)->Unit(benchmark::kMicrosecond);

// A relayout of all three displays in which every shown window gets a new move.
static void BM_BusyDesktopRelayout(benchmark::State& state) {
    BusyDesktop busy;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& [id, window] : busy.tiler().windows)
            if (!window->hidden) window->target.reset();
        state.ResumeTiming();
        busy.tiler().relayout(true);
        state.PauseTiming();
        busy.platform.dispatch.advance(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BusyDesktopRelayout)->Unit(benchmark::kMicrosecond);

// The first scan of all 30 applications: tiling paused and resumed, timed from `start`
// until every application's scan has been applied and laid out.
static void BM_BusyDesktopInitialScan(benchmark::State& state) {
    BusyDesktop busy;
    for (auto _ : state) {
        state.PauseTiming();
        busy.tiler().stop();
        busy.platform.dispatch.advance(2);
        state.ResumeTiming();
        busy.tiler().start();
        busy.platform.dispatch.advance(0.1);
    }
    state.counters["tiled"] = static_cast<double>(busy.tiler().windows.size());
}
BENCHMARK(BM_BusyDesktopInitialScan)->Unit(benchmark::kMillisecond);

// Measured apart: the ghost check every key command runs first, over the 150 windows.
static void BM_BusyDesktopGhostCheck(benchmark::State& state) {
    BusyDesktop busy;
    for (auto _ : state) busy.tiler().checkForGhosts();
}
BENCHMARK(BM_BusyDesktopGhostCheck)->Unit(benchmark::kMicrosecond);
