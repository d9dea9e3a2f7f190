#pragma once

// The tiler's handles on a running application and on one of its windows, each with a
// serial queue: an application's Accessibility reads run on its queue, every frame
// write of a window on the window's queue. Every element a handle holds answers within
// 0.5 s or fails.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Platform/AX/Accessibility.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Locks.h"

namespace corvalen {

// How fast an application answers Accessibility, in seconds per call.
struct Latency {
    double average = 0.008;
    double slowest = 0.0;
};

class AppHandle {
public:
    static constexpr double messagingTimeout = 0.5;

    AppHandle(int32_t processID, std::optional<std::string> identifier);
    AppHandle(const AppHandle&) = delete;
    AppHandle& operator=(const AppHandle&) = delete;

    const int32_t pid;
    const std::optional<std::string> bundleID;
    const AXUIElement element;
    const DispatchQueue queue;

    // The tiler's bookkeeping; it decides from which thread these are touched.
    std::optional<AXObserver> observer = std::nullopt;
    std::unordered_map<AXUIElement, uint32_t> windowIDs = {};
    std::optional<DispatchWorkItem> pendingScan = std::nullopt;
    int observerAttempts = 0;

    OSAllocatedUnfairLock<Latency> latencyLock{Latency{}};

    // Folds one per-call sample (seconds) into the measure, in one hold of the lock.
    void recordLatency(double sample);
};

class WindowHandle {
public:
    WindowHandle(uint32_t number, AXUIElement windowElement, std::shared_ptr<AppHandle> owner);
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;

    const uint32_t id;
    const AXUIElement element;
    const std::shared_ptr<AppHandle> app;
    const DispatchQueue queue;

    // The serial queue of a window number, made on first use and the same for the life
    // of the process, whether or not a handle exists: one window's writes never run on
    // two queues.
    static DispatchQueue queueFor(uint32_t id);
};

// The label of one of the application's own queues: its bundle identifier, a dot and `name`.
std::string queueLabel(const std::string& name);

// Updates a latency measure with one per-call sample: the average moves 30 % of the
// way to the sample, the slowest decays by 15 % unless the sample beats it.
Latency updated(Latency latency, double sample);

}  // namespace corvalen
