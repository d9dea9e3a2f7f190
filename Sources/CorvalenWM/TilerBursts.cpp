/*
 * Among the burst handlers only windowCreated acts, by scheduling scans of the window's
 * application; the rest do nothing or answer 0, false or no frame.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

// Schedules two scans of the whole application, at delays 0 and 0.4; the element itself is not
// read here.
void Tiler::windowCreated(const AXUIElement&, const std::shared_ptr<AppHandle>& app) {
    scheduleScan(app, {0.0, 0.4});
}

void Tiler::noteCreated(int32_t) {}

double Tiler::burstWait(int32_t) const { return 0; }

bool Tiler::isBursting(int32_t) const { return false; }

void Tiler::scheduleBurstEnd(const std::shared_ptr<AppHandle>&) {}

void Tiler::scanWhenOnScreen(uint32_t, const std::shared_ptr<AppHandle>&, double, double) {}

bool Tiler::isOnUnmanagedDisplay(CGRect) const { return false; }

void Tiler::prePlace(const WindowInfo&, const std::shared_ptr<AppHandle>&, bool) {}

std::optional<CGRect> Tiler::plannedFrame(const WindowInfo&, const std::shared_ptr<AppHandle>&) {
    return std::nullopt;
}

void Tiler::fittedOnArrival(const WindowInfo&, const std::shared_ptr<AppHandle>&, CGRect, CGRect) {}

}  // namespace corvalen
