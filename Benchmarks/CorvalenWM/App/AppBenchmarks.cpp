#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "CorvalenWM/AppDelegate.h"
#include "CorvalenWM/HotkeyTap.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

// Twenty commands moved to Control+Option chords, as in BM_KeymapTypingTwentyOverrides.
Keymap twentyOverrides() {
    Keymap keymap;
    for (std::size_t i = 0; i < 20; ++i)
        keymap.overrides[allCases<Command>()[i]] = {
            .key = KeyBinding::Key::code(int64_t(i)), .option = true, .control = true};
    return keymap;
}

}  // namespace

// The hotkey thread's whole work for a key that no command uses: the copy of the shared
// state (20 overrides, 50 arranged windows), the chord, the key map. Target: under 5 µs,
// at most 40 x BM_KeymapTypingTwentyOverrides.
static void BM_HotkeyTapPlainTyping(benchmark::State& state) {
    TestPlatform platform;
    auto tap = HotkeyTap::make([](const KeyAction&) {});
    tap->state.withLock([](HotkeyTap::State& shared) {
        shared.enabled = true;
        shared.keymap = twentyOverrides();
        shared.workspaceKeys = {96, 97, 98};
        for (uint32_t id = 1; id <= 50; ++id)
            shared.arranged.push_back({.id = id, .frame = {10.0 * id, 30, 400, 300}, .outerTop = true});
    });
    CGEvent event{.type = kCGEventKeyDown, .flags = 0x100, .keyCode = 0};
    for (auto _ : state) benchmark::DoNotOptimize(tap->handle(kCGEventKeyDown, &event));
}
BENCHMARK(BM_HotkeyTapPlainTyping);

// From the application's launch, trusted, to the tiler's first report of a change (its
// first layout): 30 applications of 3 windows each over two displays, on the
// deterministic executor. Target: under 30 ms, at most 5000 x BM_TilerFramesOf16.
static void BM_LaunchToFirstChange(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<TestPlatform>();
        TimeBackLedger::resetShared();
        auto desktop = std::make_unique<Desktop>();
        desktop->addDisplay({.frame = {0, 0, 2560, 1440}});
        desktop->addDisplay({.frame = {2560, 0, 1920, 1080}});
        for (int a = 0; a < 30; ++a) {
            int32_t pid = desktop->launch({.bundleID = "com.example.app" + std::to_string(a)});
            for (int w = 0; w < 3; ++w)
                desktop->openWindow(pid, {.frame = {40.0 * a + 2560 * (a % 2), 40.0 + 30 * w, 900, 700}});
        }
        state.ResumeTiming();

        auto delegate = AppDelegate::make();
        NSApplication::shared().setDelegate(delegate);
        NSApplication::shared().run();
        bool changed = false;
        delegate->tiler->onChange = [wired = delegate->tiler->onChange, &changed] {
            wired();
            changed = true;
        };
        while (!changed) platform->dispatch.advance(0.0005);

        state.PauseTiming();
        state.counters["windows"] = static_cast<double>(delegate->tiler->windows.size());
        delegate.reset();
        desktop.reset();
        platform.reset();
        TimeBackLedger::resetShared();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstChange)->Unit(benchmark::kMillisecond);
