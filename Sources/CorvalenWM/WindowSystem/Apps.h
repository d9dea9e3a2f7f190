#pragma once

// The tiler's handles on a running application and on one of its windows, each with a
// serial queue: an application's Accessibility reads run on its queue, every frame
// write of a window on the window's queue. Every element a handle holds answers within
// 0.5 s or fails.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Platform/AX/Accessibility.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Locks.h"

namespace corvalen {

// The name a running application gives itself, made valid UTF-8 (another application's
// text); none without an application or a name.
std::optional<std::string> localizedName(const std::optional<NSRunningApplication>& running);
// The name the Finder shows for the file or bundle at the path, made valid UTF-8 as well.
std::string displayName(const std::string& path);

// The reads of an application's window list: when the last one ended, when the last
// one it answered began, and how many it has answered.
struct ListReads {
    double ended = -1;
    double answeredBegan = -1;
    int answered = 0;
};

// A read of an application's window list queued on its queue, and how many scans will
// apply its result; once it has begun, later scans queue a read of their own.
struct WaitingRead {
    int scans = 1;
    bool begun = false;
};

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
    // The last window-list read queued; the pointer is the main queue's, its state shared
    // with the application's queue.
    std::shared_ptr<OSAllocatedUnfairLock<WaitingRead>> windowRead = nullptr;

    OSAllocatedUnfairLock<Latency> latencyLock{Latency{}};
    // Written by the reads on the application's queue, looked at on the main queue.
    OSAllocatedUnfairLock<ListReads> listReads{ListReads{}};

    // Folds one per-call sample (seconds) into the measure, in one hold of the lock.
    void recordLatency(double sample);
};

// The serial queue of one window number. Every copy, and every piece of work handed to
// it until that work has run, holds the window's entry in the cache of window queues:
// the cache hands out this same queue for as long as anything holds it.
class WindowQueue {
public:
    void async(std::function<void()> block) const;
    void asyncAfter(DispatchTime deadline, std::function<void()> block) const;
    void sync(const std::function<void()>& block) const;

    const std::string& label() const { return queue.label(); }
    // For telling which queue runs the caller. Work goes only through the calls above:
    // the cache counts on them to tell when the queue is idle.
    const DispatchQueue& dispatchQueue() const { return queue; }

    friend bool operator==(const WindowQueue& a, const WindowQueue& b) { return a.queue == b.queue; }

private:
    friend class WindowHandle;
    WindowQueue(DispatchQueue serial, std::shared_ptr<const void> holder)
        : queue(std::move(serial)), hold(std::move(holder)) {}

    DispatchQueue queue;
    std::shared_ptr<const void> hold;
};

class WindowHandle {
public:
    WindowHandle(uint32_t number, AXUIElement windowElement, std::shared_ptr<AppHandle> owner);
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;

    const uint32_t id;
    const AXUIElement element;
    const std::shared_ptr<AppHandle> app;
    const WindowQueue queue;

    // The serial queue of a window number, made on first use, whether or not a handle
    // exists: one window's writes never run on two queues. The queue is the same for as
    // long as the window exists or anything holds its queue; only once the window is gone
    // and its queue idle may the cache forget it, so that it does not grow with every
    // window the system ever met.
    static WindowQueue queueFor(uint32_t id);
    // Forgets the queues of windows gone and idle, once 64 queues were made or let go
    // since the last time: called as windows are made and as they are forgotten, so that
    // the cache follows the windows that exist, not the most that ever did.
    static void sweepQueuesWhenDue();

private:
    friend struct TableSizes;  // tests read how many queues the cache keeps, and empty it
    static std::size_t cachedQueueCount();
    // Forgets every queue nothing holds, as if the process had just started.
    static void forgetIdleQueues();
};

// The label of one of the application's own queues: its bundle identifier, a dot and `name`.
std::string queueLabel(const std::string& name);

// Updates a latency measure with one per-call sample: the average moves 30 % of the
// way to the sample, the slowest decays by 15 % unless the sample beats it.
Latency updated(Latency latency, double sample);

}  // namespace corvalen
