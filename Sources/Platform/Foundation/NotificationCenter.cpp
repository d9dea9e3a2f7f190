/*
 * The three centers differ only in their kind and share the observer list of the current desktop
 * state. addObserver records an observer under the state's mutex with the next registration
 * number. It hands back a token holding that number, the center's kind and a weak reference to the
 * state. removeObserver goes through that reference, so a token that outlives its state changes
 * nothing.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <mutex>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

NotificationCenter& NotificationCenter::default_() {
    static NotificationCenter center(Kind::application);
    return center;
}

NotificationCenter& NotificationCenter::workspace() {
    static NotificationCenter center(Kind::workspace);
    return center;
}

DistributedNotificationCenter& DistributedNotificationCenter::defaultCenter() {
    static DistributedNotificationCenter center;
    return center;
}

NotificationToken NotificationCenter::addObserver(std::string name, CFTypeRef object,
                                                  std::optional<OperationQueue> queue, Block block) {
    std::shared_ptr<desktop::State> state = desktop::current();
    std::lock_guard lock(state->mutex);
    // Numbers are not reused within one state, so a token matches only its own registration.
    const uint64_t id = state->nextRegistration++;
    state->observers.push_back({.id = id,
                                .center = kind_,
                                .name = std::move(name),
                                .object = std::move(object),
                                .queue = std::move(queue),
                                .block = std::make_shared<const Block>(std::move(block))});
    return NotificationToken(id, kind_, state);
}

void NotificationCenter::removeObserver(const NotificationToken& token) {
    if (token.center != kind_) return;
    if (auto state = token.owner.lock()) desktop::unregister(*state, token.id);
}

// The application's own notice: observers without a queue hear it at once, here.
void NotificationCenter::post(NSNotification notification) {
    std::shared_ptr<desktop::State> state = desktop::current();
    // Matching observers are copied out under the lock and run after it is released, so a block
    // can call back into the center without blocking on the lock.
    std::vector<desktop::Observer> hearing;
    {
        std::lock_guard lock(state->mutex);
        for (const desktop::Observer& observer : state->observers)
            if (observer.hears(kind_, notification)) hearing.push_back(observer);
    }
    for (const desktop::Observer& observer : hearing) {
        // Registration is checked again when the delivery runs, so an observer removed meanwhile
        // is skipped. The weak reference keeps a queued delivery from holding the state alive.
        auto deliver = [weak = std::weak_ptr(state), id = observer.id, block = observer.block, notification] {
            auto alive = weak.lock();
            if (alive && desktop::isRegistered(*alive, id)) (*block)(notification);
        };
        if (observer.queue)
            observer.queue->addOperation(deliver);
        else
            deliver();
    }
}

}  // namespace corvalen
