/*
 * Builds the tiler's application and window handles. Each handle gets an Accessibility element
 * with the messaging timeout set and a serial queue labelled from the bundle identifier. Window
 * queues come from a process-wide cache keyed by window number and held under a lock, so a
 * window's writes reach the same queue across handles. recordLatency keeps a smoothed measure of
 * per-call latency.
 */
#include "CorvalenWM/Apps.h"

#include <algorithm>
#include <string>

#include "CorvalenCore/BundleIdentifier.h"

namespace corvalen {

namespace {

OSAllocatedUnfairLock<std::unordered_map<uint32_t, DispatchQueue>>& queues() {
    static OSAllocatedUnfairLock<std::unordered_map<uint32_t, DispatchQueue>> cache;
    return cache;
}

AXUIElement timed(AXUIElement element) {
    AXUIElementSetMessagingTimeout(element, AppHandle::messagingTimeout);
    return element;
}

}  // namespace

std::string queueLabel(const std::string& name) { return std::string(ownBundleIdentifier) + "." + name; }

Latency updated(Latency latency, double sample) {
    // Example: average 0.008, slowest 0.1 and sample 0.02 give average 0.0116 and slowest 0.085.
    return {0.7 * latency.average + 0.3 * sample, std::max(0.85 * latency.slowest, sample)};
}

AppHandle::AppHandle(int32_t processID, std::optional<std::string> identifier)
    : pid(processID),
      bundleID(std::move(identifier)),
      element(timed(AXUIElementCreateApplication(pid))),
      queue(queueLabel("app." + std::to_string(pid)), DispatchQoS::userInteractive) {}

void AppHandle::recordLatency(double sample) {
    latencyLock.withLock([&](Latency& latency) { latency = updated(latency, sample); });
}

WindowHandle::WindowHandle(uint32_t number, AXUIElement windowElement, std::shared_ptr<AppHandle> owner)
    : id(number), element(timed(std::move(windowElement))), app(std::move(owner)), queue(queueFor(number)) {}

DispatchQueue WindowHandle::queueFor(uint32_t id) {
    return queues().withLock([id](std::unordered_map<uint32_t, DispatchQueue>& cache) {
        auto found = cache.find(id);
        // Entries are never removed, so a number seen once keeps its queue for the life of the
        // process.
        if (found == cache.end())
            found = cache.emplace(id, DispatchQueue(queueLabel("window." + std::to_string(id)),
                                                    DispatchQoS::userInteractive))
                        .first;
        return found->second;
    });
}

}  // namespace corvalen
