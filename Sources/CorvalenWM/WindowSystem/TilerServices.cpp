/*
 * Builds the closures the window-system layer calls back through; each captures the tiler weakly
 * and locks it on every call, so a call after the tiler is destroyed does nothing.
 */
#include "CorvalenWM/TilerServices.h"

#include "CorvalenCore/BundleIdentifier.h"

namespace corvalen {

const Logger& tilerLog() {
    static const Logger tiler(std::string(ownBundleIdentifier), "tiler");
    return tiler;
}

std::function<void(uint32_t, std::optional<CGRect>, bool)> settledHandler(
    std::weak_ptr<TilerServices> tiler) {
    return [tiler](uint32_t id, std::optional<CGRect> frame, bool) {
        if (auto services = tiler.lock()) services->settled(id, frame);
    };
}

std::function<void()> overviewEndHandler(std::weak_ptr<TilerServices> tiler) {
    return [tiler] {
        // Three rescans, at 0.05, 0.4 and 1.0 s after the overview ends.
        if (auto services = tiler.lock()) services->scanAll({0.05, 0.4, 1.0});
    };
}

std::function<void(uint32_t)> shelfPickHandler(std::weak_ptr<TilerServices> tiler) {
    return [tiler](uint32_t id) {
        if (auto services = tiler.lock()) {
            // The window is activated before its ring is shown.
            services->activate(id);
            services->showRing(id);
        }
    };
}

std::function<void(uint32_t)> shelfDragRestHandler(std::weak_ptr<TilerServices> tiler) {
    return [tiler](uint32_t) {
        if (auto services = tiler.lock()) services->exitSpotlight();
    };
}

}  // namespace corvalen
