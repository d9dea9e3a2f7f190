/*
 * Scans an application's windows. scheduleScan sets timed scans from the main queue, and scanOnce
 * reads the window list on the application's own queue and hands the readings back to the main
 * queue. apply then feeds each reading to consider, and relays out and persists once if anything
 * changed. Both the timed callback and apply drop work for an application that is no longer
 * tracked under the same handle. visibleFrames lists the tiled frames on active displays in the
 * current Workspace.
 */
#include "CorvalenWM/Tiler.h"

#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/AX.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

void Tiler::scheduleScan(const std::shared_ptr<AppHandle>& app, const std::vector<double>& delays) {
    // Must be called on the main queue; one timed scan is set per delay, so {0.0, 0.4} gives two.
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Held weakly, so a pending scan neither keeps an untracked application's handle alive nor
    // runs for it.
    std::weak_ptr<AppHandle> weakApp = app;
    for (double delay : delays)
        later(delay, [weakApp](Tiler& tiler) {
            auto handle = weakApp.lock();
            if (!handle) return;
            // An application untracked, or tracked again under a new handle, drops its scans.
            auto tracked = tiler.apps.find(handle->pid);
            if (tracked == tiler.apps.end() || tracked->second != handle) return;
            tiler.scanOnce(handle);
        });
}

void Tiler::scanOnce(const std::shared_ptr<AppHandle>& app) {
    // The read runs on the application's own queue, so a slow application holds up only its own
    // scans. The shared pointer keeps the tiler alive until the readings are applied.
    app->queue.async([tiler = shared_from_this(), app] {
        std::vector<WindowInfo> readings = readWindows(*app);
        DispatchQueue::main().async(
            [tiler, app, readings = std::move(readings)] { tiler->apply(readings, app); });
    });
}

void Tiler::initialScan() {}

void Tiler::apply(const std::vector<WindowInfo>& readings, const std::shared_ptr<AppHandle>& app) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto tracked = apps.find(app->pid);
    // Checked again here, because between the read and now the tiler may have been disabled, or
    // the application untracked or tracked anew.
    if (!enabled || tracked == apps.end() || tracked->second != app) return;
    std::set<uint32_t> onScreen = onScreenWindowIDs();
    std::set<int64_t> shown = shownSpaces();
    bool changed = false;
    // consider is called first so every reading is still considered once changed is true; the
    // reverse order would skip the rest after the first change.
    for (const WindowInfo& info : readings) changed = consider(info, app, onScreen, shown) || changed;
    if (!changed) return;
    // One relayout and one save cover the whole batch, and none happen when nothing changed.
    relayout(true);
    persist();
}

WindowFrames Tiler::visibleFrames() const {
    WindowFrames frames;
    for (const Display& display : activeDisplays()) {
        const Layout* layout = layoutAt(currentSpace, display.uuid);
        if (!layout) continue;
        // Placeholder ids are left out, so only real windows get frames.
        for (const auto& [id, frame] : layout->frames(display.visible, gap, limits))
            if (!Placeholder::isPlaceholder(id)) frames.emplace(id, frame);
    }
    return frames;
}

}  // namespace corvalen
