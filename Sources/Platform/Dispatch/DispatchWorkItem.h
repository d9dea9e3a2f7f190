#pragma once

// A block that can be called off before it starts: the tool for every delay and
// debounce ("cancel the pending item, make a new one, schedule it"). Copies of a
// DispatchWorkItem are the same item.

#include <functional>
#include <memory>

namespace corvalen {

struct Work;

class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block);

    // Runs the block on the calling thread, unless the item was cancelled.
    void perform() const;
    // Work not yet started never starts; a block already running goes on (it may
    // look at isCancelled()).
    void cancel() const;
    bool isCancelled() const;

    friend bool operator==(const DispatchWorkItem& a, const DispatchWorkItem& b) {
        return a.state == b.state;
    }

    // For the queues: the item as work for an executor.
    Work work() const;

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace corvalen
