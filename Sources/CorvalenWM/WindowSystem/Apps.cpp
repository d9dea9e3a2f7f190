#include "CorvalenWM/Apps.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <string>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenCore/Text.h"
#include "CorvalenWM/AX.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen {

std::optional<std::string> localizedName(const std::optional<NSRunningApplication>& running) {
    std::optional<std::string> name = running ? running->localizedName() : std::nullopt;
    if (name) *name = text::validUTF8(*name);
    return name;
}

std::string displayName(const std::string& path) {
    return text::validUTF8(FileManager::defaultManager().displayName(path));
}

namespace {

// The window queues by window number. An entry goes only when its window is gone and
// nothing holds its queue (no handle, no copy, no work waiting or running): one window's
// work never runs on two queues, and the cache holds about as many queues as there are
// windows, not every window seen in weeks of running.
struct QueueCache {
    struct Entry {
        DispatchQueue queue;
        std::weak_ptr<const void> hold = {};  // expired once nothing holds the queue
        uint64_t made = 0;                    // how many entries had been made before this one
    };

    std::unordered_map<uint32_t, Entry> entries;
    uint64_t made = 0;
    // Entries made and holds let go at the last sweep, less the idle entries it had to keep
    // for windows that still existed: those count toward the next sweep as they go.
    uint64_t changesAtSweep = 0;
};

// A sweep reads the window server's list of every window once, so it runs only after
// this many entries were made or queues let go since the last one.
constexpr uint64_t sweepEvery = 64;

OSAllocatedUnfairLock<QueueCache>& queues() {
    static OSAllocatedUnfairLock<QueueCache> cache;
    return cache;
}

// Counts the queues that nothing holds any more, without a lock: the last holder may
// let go anywhere, even inside the cache's own lock.
std::atomic<uint64_t>& holdsLetGo() {
    static std::atomic<uint64_t> count{0};
    return count;
}

struct Hold {
    Hold() = default;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { holdsLetGo().fetch_add(1, std::memory_order_relaxed); }
};

uint64_t changes(const QueueCache& cache) {
    return cache.made + holdsLetGo().load(std::memory_order_relaxed);
}

// Forgets the queues of windows that are gone and that nothing holds. The window list is
// read outside the lock; entries made after it was read are left for the next sweep.
void sweepWhenDue() {
    std::optional<uint64_t> listedAfter = queues().withLock([](const QueueCache& cache) {
        return changes(cache) >= cache.changesAtSweep + sweepEvery ? std::optional(cache.made) : std::nullopt;
    });
    if (!listedAfter) return;
    // A window server that gives no list is not answering: nothing can be told gone. One
    // that lists no window lets every idle queue go (nothing holds it, so a window that
    // still exists gets a fresh one with nothing to overlap).
    const std::optional<std::set<uint32_t>> alive = answeredWindowIDs();
    queues().withLock([&](QueueCache& cache) {
        cache.changesAtSweep = changes(cache);
        if (!alive) return;
        uint64_t keptIdle = 0;
        std::erase_if(cache.entries, [&](const auto& entry) {
            const auto& [id, cached] = entry;
            if (cached.made >= *listedAfter || !cached.hold.expired()) return false;
            if (!alive->contains(id)) return true;
            ++keptIdle;
            return false;
        });
        cache.changesAtSweep -= std::min(keptIdle, cache.changesAtSweep);
    });
}

AXUIElement timed(AXUIElement element) {
    AXUIElementSetMessagingTimeout(element, AppHandle::messagingTimeout);
    return element;
}

}  // namespace

std::string queueLabel(const std::string& name) { return std::string(ownBundleIdentifier) + "." + name; }

Latency updated(Latency latency, double sample) {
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

WindowQueue WindowHandle::queueFor(uint32_t id) {
    sweepWhenDue();
    return queues().withLock([id](QueueCache& cache) {
        auto found = cache.entries.find(id);
        if (found == cache.entries.end()) {
            DispatchQueue queue(queueLabel("window." + std::to_string(id)), DispatchQoS::userInteractive);
            found = cache.entries.emplace(id, QueueCache::Entry{.queue = queue, .made = cache.made++}).first;
        }
        std::shared_ptr<const void> hold = found->second.hold.lock();
        if (!hold) {
            hold = std::make_shared<const Hold>();
            found->second.hold = hold;
        }
        return WindowQueue(found->second.queue, std::move(hold));
    });
}

void WindowHandle::sweepQueuesWhenDue() { sweepWhenDue(); }

std::size_t WindowHandle::cachedQueueCount() {
    return queues().withLock([](const QueueCache& cache) { return cache.entries.size(); });
}

void WindowHandle::forgetIdleQueues() {
    queues().withLock([](QueueCache& cache) {
        std::erase_if(cache.entries, [](const auto& entry) { return entry.second.hold.expired(); });
        cache.changesAtSweep = changes(cache);
    });
}

void WindowQueue::async(std::function<void()> block) const {
    queue.async([hold = hold, block = std::move(block)] { block(); });
}

void WindowQueue::asyncAfter(DispatchTime deadline, std::function<void()> block) const {
    queue.asyncAfter(deadline, [hold = hold, block = std::move(block)] { block(); });
}

void WindowQueue::sync(const std::function<void()>& block) const { queue.sync(block); }

}  // namespace corvalen
