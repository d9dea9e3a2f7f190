#pragma once

// Threads of their own, for work that owns a run loop (the event tap's thread).
// Under the deterministic executor a thread is a lane: its body runs as a task there,
// and its run loop is served on that lane. Copies of a Thread are the same thread.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Dispatch/DispatchTime.h"

namespace corvalen {

class Thread {
public:
    explicit Thread(std::function<void()> body);

    void setName(std::string name) const;
    std::string name() const;
    void setQualityOfService(DispatchQoS qos) const;
    DispatchQoS qualityOfService() const;

    // Starts the body once; later calls do nothing. The body should return once its
    // run loop is stopped, so that the executor can wind down.
    void start() const;

    static bool isMainThread();
    // Blocks the calling thread; under the deterministic executor only its lane's time moves.
    static void sleep(double seconds);

    struct State;

private:
    std::shared_ptr<State> state;
};

}  // namespace corvalen
