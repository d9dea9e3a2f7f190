/*
 * Counts a group's outstanding work in a GroupState shared by every copy of the group. enter
 * raises the count; leaveGroup lowers it, and when it reaches zero it takes every pending
 * notification and submits each one at the time of the latest leave. notify either parks its block
 * until then or, when nothing is outstanding, submits it at once. Submission always happens after
 * the group's mutex is released.
 */
#include "Platform/Dispatch/DispatchGroup.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Executor.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

struct GroupState {
    std::mutex mutex;
    int64_t outstanding = 0;
    // The media time of the latest leave since the group was last empty: under the
    // deterministic executor lanes leave in their own time, and the group is empty
    // only once the latest of them has left.
    int64_t latestLeave = 0;
    std::vector<std::pair<std::shared_ptr<DispatchTarget>, std::function<void()>>> notifications;
};

void leaveGroup(GroupState& group) {
    std::vector<std::pair<std::shared_ptr<DispatchTarget>, std::function<void()>>> due;
    bool unbalanced = false;
    int64_t emptyAt = 0;
    // Read before the lock so the executor is never queried while the group's mutex is held.
    int64_t now = Executor::current().uptimeNanoseconds();
    {
        std::lock_guard lock(group.mutex);
        // A leave with nothing outstanding changes no state and releases no notification; the
        // fault is logged after the lock is released.
        unbalanced = group.outstanding == 0;
        // If lanes leave at 5 ms and then at 3 ms, latestLeave stays 5 ms, and the notifications
        // are submitted for 5 ms.
        if (!unbalanced) group.latestLeave = std::max(group.latestLeave, now);
        if (!unbalanced && --group.outstanding == 0) {
            due.swap(group.notifications);
            // Reset to 0 so the next round of enters starts its own latest-leave time.
            emptyAt = std::exchange(group.latestLeave, 0);
        }
    }
    if (unbalanced) {
        const Logger log(mainBundleIdentifier(), "dispatch");
        log.fault("a dispatch group was left more often than it was entered");
    }
    for (auto& [target, block] : due)
        Executor::current().submit(target, Work{.block = std::move(block)}, emptyAt);
}

DispatchGroup::DispatchGroup() : shared(std::make_shared<GroupState>()) {}

void DispatchGroup::enter() const {
    std::lock_guard lock(shared->mutex);
    ++shared->outstanding;
}

void DispatchGroup::leave() const { leaveGroup(*shared); }

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> block) const {
    {
        std::lock_guard lock(shared->mutex);
        // Outstanding work parks the block; an empty group submits it below without a deadline.
        if (shared->outstanding > 0) {
            shared->notifications.emplace_back(queue.target(), std::move(block));
            return;
        }
    }
    Executor::current().submit(queue.target(), Work{.block = std::move(block)}, std::nullopt);
}

}  // namespace corvalen
