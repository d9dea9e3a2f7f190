#pragma once

// TEST CONTROL: not for application code.
//
// Installs the real executor for the life of the object, with the calling thread as
// the main thread, and runs the main run loop for tests of threaded behaviour.

#include <cstddef>
#include <functional>
#include <memory>

#include "Platform/Dispatch/RealExecutor.h"

namespace corvalen {

class RealDispatch {
public:
    RealDispatch() : scope(std::make_unique<RealExecutor>()) {}

    // Serves the main run loop on the calling thread until `done` holds (checked after
    // each turn) or `timeout` seconds pass; whether `done` held.
    bool runMainUntil(const std::function<bool()>& done, double timeout = 10) {
        Executor& executor = scope.executor();
        const int64_t giveUp = executor.uptimeNanoseconds() + nanosecondsFromSeconds(timeout);
        while (!done()) {
            int64_t now = executor.uptimeNanoseconds();
            if (now >= giveUp) return false;
            executor.run(DispatchTarget::main(), now + 2'000'000);
        }
        return true;
    }

    // How many lanes of queues and run loops the executor keeps track of.
    std::size_t lanesKept() { return static_cast<RealExecutor&>(scope.executor()).lanesKept(); }

private:
    ExecutorScope scope;
};

}  // namespace corvalen
