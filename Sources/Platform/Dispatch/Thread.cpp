/*
 * Threads share one State across copies, holding the body, name and QoS. start() hands the body
 * over once, with a new run-loop target built from the name and QoS at that moment. The executor's
 * startThread then runs it. Under VirtualExecutor the body becomes a task on that loop's lane, so
 * RunLoop::current() inside it returns that loop.
 */
#include "Platform/Dispatch/Thread.h"

#include <mutex>

#include "Platform/Dispatch/Executor.h"

namespace corvalen {

struct Thread::State {
    std::mutex mutex;
    std::function<void()> body;
    std::string name;
    DispatchQoS qos = DispatchQoS::default_;
    bool started = false;
};

Thread::Thread(std::function<void()> body) : state(std::make_shared<State>()) {
    state->body = std::move(body);
}

void Thread::setName(std::string name) const {
    std::lock_guard lock(state->mutex);
    state->name = std::move(name);
}

std::string Thread::name() const {
    std::lock_guard lock(state->mutex);
    return state->name;
}

void Thread::setQualityOfService(DispatchQoS qos) const {
    std::lock_guard lock(state->mutex);
    state->qos = qos;
}

DispatchQoS Thread::qualityOfService() const {
    std::lock_guard lock(state->mutex);
    return state->qos;
}

void Thread::start() const {
    std::function<void()> body;
    std::string name;
    DispatchQoS qos = DispatchQoS::default_;
    {
        std::lock_guard lock(state->mutex);
        if (state->started) return;
        state->started = true;
        // Taking the body leaves the State without it, so the closure now belongs to the executor.
        // A name or QoS set after start() does not reach the loop.
        body.swap(state->body);
        name = state->name;
        qos = state->qos;
    }
    auto loop = std::make_shared<DispatchTarget>(DispatchTarget::Kind::runLoop, name, qos);
    Executor::current().startThread(loop, std::move(body), name);
}

bool Thread::isMainThread() { return Executor::current().isMainThread(); }

void Thread::sleep(double seconds) { spendTime(seconds); }

}  // namespace corvalen
