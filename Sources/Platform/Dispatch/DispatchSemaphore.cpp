/*
 * Forwards each call, with the shared SemaphoreState, to the executor current at the time of the
 * call.
 */
#include "Platform/Dispatch/DispatchSemaphore.h"

#include "Platform/Dispatch/Executor.h"

namespace corvalen {

DispatchSemaphore::DispatchSemaphore(int64_t value) : state(std::make_shared<SemaphoreState>(value)) {}

void DispatchSemaphore::signal() const { Executor::current().signal(*state); }

void DispatchSemaphore::wait() const { Executor::current().wait(*state, std::nullopt); }

DispatchTimeoutResult DispatchSemaphore::wait(DispatchTime timeout) const {
    // distantFuture takes the same untimed path as wait(), so the answer comes from the executor
    // rather than a timeout.
    if (timeout == DispatchTime::distantFuture()) return Executor::current().wait(*state, std::nullopt);
    return Executor::current().wait(*state, timeout.uptimeNanoseconds);
}

}  // namespace corvalen
