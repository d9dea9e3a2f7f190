/*
 * Holds at most one delayed work item on the main queue: schedule calls off the previous item
 * before queuing the new one, and cancel stops and forgets it.
 */
#include "CorvalenWM/PendingWork.h"

#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace corvalen {

void PendingWork::schedule(double seconds, std::function<void()> work) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    cancel();
    item_.emplace(std::move(work));
    DispatchQueue::main().asyncAfter(DispatchTime::now() + seconds, *item_);
}

void PendingWork::cancel() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (item_) item_->cancel();
    item_.reset();
}

}  // namespace corvalen
