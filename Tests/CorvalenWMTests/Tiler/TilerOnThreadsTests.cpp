// Under the real executor, and once more under ThreadSanitizer (labelled "threads" in
// Tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include "CorvalenWM/Tiler.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/Home.h"
#include "Platform/Controls/MemoryDefaults.h"
#include "Platform/Controls/RealDispatch.h"

using namespace corvalen;

// Ten applications are read at once, each on its own queue, answering at their own pace;
// the first layout waits for the slowest and holds every window.
TEST(TilerOnThreads, TheFirstScanReadsEveryApplicationAtOnceAndTilesEveryWindow) {
    RealDispatch dispatch;
    MemoryDefaults defaults;
    TemporaryHome home;
    TimeBackLedger::resetShared();
    Desktop desktop;
    desktop.addDisplay({.frame = {0, 0, 2560, 1440}});
    std::vector<uint32_t> opened;
    for (int a = 0; a < 10; ++a) {
        int32_t pid =
            desktop.launch({.bundleID = "com.example.app" + std::to_string(a), .latency = 0.001 * (a + 1)});
        for (int w = 0; w < 2; ++w)
            opened.push_back(desktop.openWindow(pid, {.frame = {60.0 * a, 40.0 + 30 * w, 700, 500}}));
    }
    auto tiler = Tiler::make();
    tiler->start();
    ASSERT_TRUE(dispatch.runMainUntil([&] { return tiler->initialScanDone; }));
    for (uint32_t id : opened) EXPECT_TRUE(tiler->place(id)) << id;
    tiler->stop();
    dispatch.runMainUntil([] { return false; }, 0.2);  // late answers meet a stopped tiler
    TimeBackLedger::resetShared();
}
