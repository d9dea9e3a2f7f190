/*
 * Resolves and sends actions: actionTarget chooses the receiver, sendAction runs its action
 * method, and setUntargetedActionReceiver installs the final fallback.
 */
#include "Platform/Views/Action.h"

#include "Platform/Views/Window.h"

namespace corvalen {

namespace {

std::function<NSObject*()>& untargetedReceiver() {
    // Empty until the application installs a receiver.
    static std::function<NSObject*()> receiver;
    return receiver;
}

}  // namespace

NSObject* actionTarget(std::string_view selector, const std::weak_ptr<NSObject>& target) {
    // A live target that does not respond gives null; there is no fallback to the responder chain.
    if (auto object = target.lock()) return object->respondsToSelector(selector) ? object.get() : nullptr;
    if (NSWindow* key = NSWindow::keyWindow()) {
        NSResponder* responder = key->firstResponder();
        // The walk starts at the first responder, or at the window when there is none, and follows
        // nextResponder to the end of the chain.
        for (responder = responder ? responder : key; responder; responder = responder->nextResponder())
            if (responder->respondsToSelector(selector)) return responder;
    }
    // The installed function is called on each send, so its answer may change between sends.
    NSObject* receiver = untargetedReceiver() ? untargetedReceiver()() : nullptr;
    return receiver && receiver->respondsToSelector(selector) ? receiver : nullptr;
}

bool sendAction(std::string_view selector, const std::weak_ptr<NSObject>& target, NSObject* sender) {
    // Held for the call: an action may release the last other reference to its target.
    auto held = target.lock();
    NSObject* receiver = actionTarget(selector, target);
    if (!receiver) return false;
    // Runs the selector's action method with the sender.
    receiver->actionMethod(selector)(sender);
    return true;
}

void setUntargetedActionReceiver(std::function<NSObject*()> receiver) {
    untargetedReceiver() = std::move(receiver);
}

}  // namespace corvalen
