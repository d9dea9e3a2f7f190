/*
 * Checks a DispatchPredicate only when NDEBUG is undefined, and a failed check calls dispatchFatal
 * with the queue expected and the queue running the caller.
 */
#include "Platform/Dispatch/DispatchPrecondition.h"

#include <string>

#include "Platform/Dispatch/Executor.h"

namespace corvalen {

#ifdef NDEBUG
constexpr bool preconditionsChecked = false;
#else
constexpr bool preconditionsChecked = true;
#endif

void dispatchPrecondition(const DispatchPredicate& condition) {
    if (!preconditionsChecked || condition.holds()) return;
    std::string running = DispatchQueue::currentLabel();
    // An empty label means the caller runs on no queue.
    if (running.empty()) running = "a thread of its own";
    dispatchFatal("precondition failed: " + std::string(condition.wantsOnQueue() ? "" : "not ") + "on " +
                  condition.queue().label() + ", but running on " + running);
}

}  // namespace corvalen
