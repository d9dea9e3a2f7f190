#pragma once

// Dispatch queues: the main queue, serial queues made with a label, and the global
// concurrent queues. Copies of a DispatchQueue are the same queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "Platform/Dispatch/DispatchTime.h"

namespace corvalen {

class DispatchGroup;
class DispatchTarget;
class DispatchWorkItem;

class DispatchQueue {
public:
    // A new serial queue: its work runs one item at a time, in the order submitted.
    explicit DispatchQueue(std::string label, DispatchQoS qos = DispatchQoS::unspecified);

    // The queue of the main thread's run loop.
    static DispatchQueue main();
    // A concurrent queue shared by the whole process, one per quality of service.
    static DispatchQueue global(DispatchQoS qos = DispatchQoS::default_);

    const std::string& label() const;
    DispatchQoS qos() const;

    void async(std::function<void()> block) const;
    void async(const DispatchWorkItem& item) const;
    void async(const DispatchGroup& group, std::function<void()> block) const;
    // The deadline is on the media clock: DispatchTime::now() + 0.4.
    void asyncAfter(DispatchTime deadline, std::function<void()> block) const;
    void asyncAfter(DispatchTime deadline, const DispatchWorkItem& item) const;

    // Runs the block on this queue and waits for it. Calling it from the queue itself
    // (or the main queue from the main thread) deadlocks, and is reported as such.
    void sync(const std::function<void()>& block) const;
    template <class F>
    requires(!std::is_void_v<std::invoke_result_t<F&>>) std::invoke_result_t<F&> sync(F&& body)
    const {
        std::optional<std::invoke_result_t<F&>> result;
        sync(std::function<void()>([&] { result.emplace(body()); }));
        return std::move(*result);
    }

    // Whether the calling code runs on this queue (the main thread counts as the main queue).
    bool isCurrent() const;
    // The label of the queue running the caller (the main queue's on the main thread).
    static std::string currentLabel();

    // For the stand-in's own code: where the executors put this queue's work.
    const std::shared_ptr<DispatchTarget>& target() const { return core; }

    friend bool operator==(const DispatchQueue& a, const DispatchQueue& b) { return a.core == b.core; }

private:
    explicit DispatchQueue(std::shared_ptr<DispatchTarget> target) : core(std::move(target)) {}

    std::shared_ptr<DispatchTarget> core;
};

}  // namespace corvalen
