#pragma once

// Operation queues, as far as notification observers name one: the main queue, whose
// operations run on the main thread in the order added.

#include <functional>

#include "Platform/Dispatch/DispatchQueue.h"

namespace corvalen {

class OperationQueue {
public:
    static OperationQueue main();

    void addOperation(std::function<void()> block) const;
    const DispatchQueue& underlyingQueue() const { return queue_; }

    friend bool operator==(const OperationQueue&, const OperationQueue&) = default;

private:
    explicit OperationQueue(DispatchQueue queue) : queue_(std::move(queue)) {}
    DispatchQueue queue_;
};

}  // namespace corvalen
