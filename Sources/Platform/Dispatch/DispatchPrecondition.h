#pragma once

// Where code must (or must not) run, checked as the platform checks it: a condition
// that does not hold ends the process at once, naming the queue expected and the one
// running. Checked in debug and test builds under either executor; where NDEBUG is
// defined (release builds) nothing is checked.
//
//     dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));

#include "Platform/Dispatch/DispatchQueue.h"

namespace corvalen {

class DispatchPredicate {
public:
    // The calling code runs on the queue (the main thread counts as the main queue).
    static DispatchPredicate onQueue(DispatchQueue queue) { return {std::move(queue), true}; }
    static DispatchPredicate notOnQueue(DispatchQueue queue) { return {std::move(queue), false}; }

    const DispatchQueue& queue() const { return queue_; }
    bool wantsOnQueue() const { return on_; }
    bool holds() const { return queue_.isCurrent() == on_; }

private:
    DispatchPredicate(DispatchQueue queue, bool on) : queue_(std::move(queue)), on_(on) {}

    DispatchQueue queue_;
    bool on_;
};

void dispatchPrecondition(const DispatchPredicate& condition);

}  // namespace corvalen
