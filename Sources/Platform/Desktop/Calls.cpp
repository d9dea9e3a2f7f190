/*
 * Carries out one simulated Accessibility call in three steps. First, under the desktop's lock, it
 * labels the element, picks the timeout, works out the application's delay and takes any arranged
 * failure. Then, unlocked, it spends that delay, or the timeout, on the caller's clock. Finally,
 * locked again, it runs the answer or the failure and appends the record to the bounded trail,
 * then delivers the outbox once the lock is released.
 */
#include "Platform/Desktop/Calls.h"

#include <algorithm>
#include <mutex>

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Executor.h"

namespace corvalen::desktop {

namespace {

// The platform's timeout when neither the element nor the system-wide element has one.
constexpr double defaultTimeout = 6.0;

// Builds the element's label for the trail and stores its window number through the out-parameter,
// 0 when there is no window or the window is gone. A child is labelled by its subrole, else its
// role.
std::string describe(State& state, const ElementKey& element, uint32_t& windowNumber) {
    windowNumber = 0;
    switch (element.kind) {
        case ElementKind::systemWide: return "system-wide";
        case ElementKind::application: return "app " + std::to_string(element.pid);
        case ElementKind::window: {
            Window* window = state.window(element.serial);
            windowNumber = window ? window->number : 0;
            return "window " + std::to_string(windowNumber);
        }
        case ElementKind::child: {
            Child* child = state.child(element.serial);
            if (!child) return "element";
            Window* window = state.window(child->window);
            std::string part = child->subrole.value_or(child->role);
            if (!window) return part;
            windowNumber = window->number;
            return "window " + std::to_string(windowNumber) + " " + part;
        }
    }
    return "element";
}

// The failure arranged for this call, used up by it.
std::optional<AXError> arrangedFailure(State& state, const AXCall& call) {
    for (auto failure = state.failures.begin(); failure != state.failures.end(); ++failure) {
        if (!failure->matches(call)) continue;
        AXError error = failure->error;
        // A positive count is used up one per matching call, and the entry is erased when it
        // reaches zero; a negative count keeps the entry. Erasing just before returning keeps the
        // loop from touching the invalid iterator.
        if (failure->times > 0 && --failure->times == 0) state.failures.erase(failure);
        return error;
    }
    return std::nullopt;
}

}  // namespace

double effectiveTimeout(const State& state, double own) {
    if (own > 0) return own;
    return state.systemWideTimeout > 0 ? state.systemWideTimeout : defaultTimeout;
}

AXError call(State& state, const CallRequest& request,
             const std::function<AXError(State&, double now)>& body) {
    AXCall record{.time = CACurrentMediaTime(),
                  .queue = DispatchQueue::currentLabel(),
                  .kind = request.kind,
                  .pid = request.element.pid,
                  .name = request.name,
                  .value = request.value};
    // How long the application takes to answer: a hung one starts on the call only once
    // its hang is over, whatever was asked of it meanwhile.
    double answerAfter = 0, timeout = 0;
    std::optional<AXError> failure;
    {
        std::lock_guard lock(state.mutex);
        record.element = describe(state, request.element, record.window);
        timeout = effectiveTimeout(state, request.timeout);
        App* app = request.reachesApplication ? state.app(request.element.pid) : nullptr;
        if (app) {
            // A hang counts only while the application runs. For example, a call at 10 to an
            // application hung until 12 with latency 0.5 gets answerAfter 2.5; with a timeout of 2
            // it spends 2 and fails.
            const double answering = app->running ? std::max(record.time, app->hungUntil) : record.time;
            // The slow spell's latency applies when answering starts before the spell ends.
            const double latency = answering < app->slowSpell.until ? app->slowSpell.latency : app->latency;
            answerAfter = answering - record.time + latency;
        }
        failure = arrangedFailure(state, record);
    }
    // The wait happens outside the lock so other callers can proceed. A timeout replaces any
    // arranged failure.
    if (answerAfter > timeout) {
        spendTime(timeout);
        failure = AXError::cannotComplete;
    } else if (answerAfter > 0) {
        spendTime(answerAfter);
    }
    AXError result;
    {
        std::lock_guard lock(state.mutex);
        // An arranged or timeout failure skips the body entirely, so the call has no effect. The
        // body sees the clock after the wait.
        result = failure ? *failure : body(state, CACurrentMediaTime());
        record.result = result;
        state.trail.push_back(std::move(record));
        if (state.trail.size() > State::trailCapacity) state.trail.pop_front();
    }
    deliverOutbox(state);
    return result;
}

}  // namespace corvalen::desktop
