#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvalenWM/Tiler.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

namespace corvalen {

// Where `ScannedDesktop::tile` puts a window: the index of its display and its Workspace.
struct BenchmarkTile {
    size_t display = 0;
    int space = 0;
};

// `count` windows of five applications that answer at once, scanned by the tiler on the
// given displays; each benchmark then tiles them its own way.
struct ScannedDesktop {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;

    explicit ScannedDesktop(const std::vector<CGRect>& displayFrames, int count = 50) {
        for (const CGRect& frame : displayFrames) desktop.addDisplay({.frame = frame});
        tiler = Tiler::make();
        tiler->enabled = true;
        tiler->displays = Display::current();
        for (int a = 0; a < 5; ++a) {
            std::string bundleID = "com.example.app" + std::to_string(a);
            int32_t pid = desktop.launch({.bundleID = bundleID});
            for (int w = 0; w < count / 5; ++w)
                desktop.openWindow(pid, {.frame = {10.0 * w, 30.0 + 20 * a, 800, 600}});
            tiler->apps[pid] = std::make_shared<AppHandle>(pid, bundleID);
            tiler->scheduleScan(tiler->apps[pid], {0});
        }
        platform.dispatch.advance(2);
    }

    // Tiles the n-th window in id order where `where(n)` says, each after the last of its
    // layout, then lays every display out.
    void tile(const std::function<BenchmarkTile(int)>& where) {
        for (auto& layouts : tiler->spaces) layouts.clear();
        int index = 0;
        for (const auto& [id, window] : tiler->windows) {
            BenchmarkTile spot = where(index++);
            const Display& display = tiler->displays.at(spot.display);
            Layout layout = tiler->layoutOrEmpty(spot.space, display.uuid);
            std::vector<uint32_t> ids = layout.windows();
            layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()),
                          Tiler::columnLimit(display), tiler->limits, Tiler::room(display));
            tiler->storeLayout(spot.space, display.uuid, std::move(layout));
        }
        tiler->relayout(false);
        platform.dispatch.advance(2);
    }
};

}  // namespace corvalen
