#pragma once

// TEST CONTROL: not for application code.
//
// Installs the deterministic executor for the life of the object (see
// Dispatch/VirtualExecutor.h) and drives it:
//
//     DeterministicDispatch dispatch;            // media clock at 10,000 s
//     DispatchQueue::main().asyncAfter(DispatchTime::now() + 1.5, forget);
//     dispatch.advance(1.0);                     // nothing yet
//     dispatch.runUntilIdle();                   // forget ran, now() == 10,001.5
//
// The test body stands for the main thread between tasks.

#include <cstddef>
#include <memory>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Dispatch/VirtualExecutor.h"

namespace corvalen {

class DeterministicDispatch {
public:
    DeterministicDispatch()
        : scope(std::make_unique<VirtualExecutor>()),
          executor(static_cast<VirtualExecutor&>(scope.executor())) {}

    // Runs every task that starts within the next `seconds`; now() moves on by that much.
    void advance(double seconds) { executor.advance(seconds); }
    // Runs all work but repeating timers, moving the clock along; false when work
    // still remains `horizon` seconds ahead.
    bool runUntilIdle(double horizon = VirtualExecutor::defaultHorizon) {
        return executor.runUntilIdle(horizon);
    }
    double now() const { return executor.now(); }
    void setDate(double date) { executor.setDate(date); }
    std::size_t pendingCount() { return executor.pendingCount(); }
    // When the queue's (or loop's) lane is next free: past now() while a blocking
    // call holds it.
    double freeAt(const DispatchQueue& queue) { return executor.freeAt(*queue.target()); }
    double freeAt(const RunLoop& loop) { return executor.freeAt(*loop.target()); }

private:
    ExecutorScope scope;
    VirtualExecutor& executor;
};

}  // namespace corvalen
