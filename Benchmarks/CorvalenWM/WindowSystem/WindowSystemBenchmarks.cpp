/*
 * Times three reads against the simulated desktop (a window's Accessibility position, the
 * on-screen window list over 200 windows, the display list over four displays), each set up once
 * and repeated alone in the timed loop, its result passed to DoNotOptimize so it is not discarded.
 */
#include <benchmark/benchmark.h>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Displays.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/WindowServer/WindowServer.h"

using namespace corvalen;

// One read of a window's position through the facade: the call, the simulated
// application's answer, the type checks and the record in the trail.
static void BM_AccessibilityRoundTrip(benchmark::State& state) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({});
    int32_t app = desktop.launch({.name = "Editor"});
    AXUIElement element = *desktop.windowElement(desktop.openWindow(app, {}));
    for (auto _ : state) benchmark::DoNotOptimize(ax::position(element));
}
BENCHMARK(BM_AccessibilityRoundTrip);

static void BM_WindowListCopyWindowInfo200(benchmark::State& state) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({});
    for (int a = 0; a < 20; ++a) {
        int32_t app = desktop.launch({.name = "App " + std::to_string(a)});
        // Each application's ten windows step 10 points right and sit one point lower per
        // application; the tenth (w == 9) opens minimized, 20 of the 200 in all.
        for (int w = 0; w < 10; ++w)
            desktop.openWindow(app, {.frame = {10.0 * w, 30.0 + a, 800, 600}, .minimized = w == 9});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CGWindowListCopyWindowInfo(
            kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements, kCGNullWindowID));
}
BENCHMARK(BM_WindowListCopyWindowInfo200);

static void BM_DisplayCurrent4(benchmark::State& state) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
    desktop.addDisplay({.frame = {2560, 0, 1920, 1080}});
    desktop.addDisplay({.frame = {-1440, 0, 1440, 900}});
    // The fourth display lies below the first and is added without a UUID, so the read covers
    // displays with and without one.
    desktop.addDisplay({.frame = {0, 1440, 3840, 2160}, .hasUUID = false});
    for (auto _ : state) benchmark::DoNotOptimize(Display::current());
}
BENCHMARK(BM_DisplayCurrent4);
