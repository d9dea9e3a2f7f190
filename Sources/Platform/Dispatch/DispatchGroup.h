#pragma once

// A count of outstanding work with a notification when it drops to zero. Copies of a
// DispatchGroup are the same group.

#include <functional>
#include <memory>

namespace corvalen {

class DispatchQueue;
struct GroupState;

class DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    // A leave without a matching enter is logged as a fault and ignored.
    void leave() const;
    // Submits the block to the queue once the group is empty (at once when it is
    // empty now). Each block is submitted once.
    void notify(const DispatchQueue& queue, std::function<void()> block) const;

    const std::shared_ptr<GroupState>& state() const { return shared; }

private:
    std::shared_ptr<GroupState> shared;
};

}  // namespace corvalen
