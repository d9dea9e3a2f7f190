/*
 * Keeps at most one delayed task on the main queue: scheduling cancels the previous task, and
 * cancel drops the current one.
 */
#include "CorvalenWM/PendingWork.h"

#include "Platform/Dispatch/DispatchQueue.h"

namespace corvalen {

void PendingWork::schedule(double seconds, std::function<void()> work) {
    cancel();
    item_.emplace(std::move(work));
    DispatchQueue::main().asyncAfter(DispatchTime::now() + seconds, *item_);
}

void PendingWork::cancel() {
    if (item_) item_->cancel();
    item_.reset();
}

}  // namespace corvalen
