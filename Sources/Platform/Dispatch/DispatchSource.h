#pragma once

// Dispatch sources: timers and signals.
//
// Timers: a handler run on a queue at a first deadline and then, optionally, at a
// fixed interval.
//
// Like the platform's, a timer is made suspended and starts with resume(); it fires
// only while something holds it (dropping the last DispatchSourceTimer stops it);
// fires that fall due while its queue is busy collapse into one, and the following
// fires keep to the original schedule. A timer fires at its deadline, which always
// lies within the leeway. Copies of a DispatchSourceTimer are the same timer.

#include <functional>
#include <memory>

#include "Platform/Dispatch/DispatchTime.h"

namespace corvalen {

class DispatchQueue;

class DispatchSourceTimer {
public:
    // Replaces any earlier schedule.
    void schedule(DispatchTime deadline, DispatchTimeInterval repeating = DispatchTimeInterval::never(),
                  DispatchTimeInterval leeway = DispatchTimeInterval::nanoseconds(0)) const;
    void setEventHandler(std::function<void()> handler) const;
    void resume() const;
    // No fire starts afterwards, and the handler is released.
    void cancel() const;
    bool isCancelled() const;

    friend bool operator==(const DispatchSourceTimer& a, const DispatchSourceTimer& b) {
        return a.state == b.state;
    }

    struct State;

private:
    explicit DispatchSourceTimer(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    std::shared_ptr<State> state;
    friend struct DispatchSource;
};

// Signal sources: a handler run on a queue after the process receives a signal, also
// one whose disposition is to ignore it (Darwin/Signals.h), never in signal context.
// Made suspended, it watches from resume() on; signals that come before its handler
// runs make one run, and data() tells how many they were. Copies are the same source.
class DispatchSourceSignal {
public:
    void setEventHandler(std::function<void()> handler) const;
    void resume() const;
    // No run starts afterwards, and the handler is released.
    void cancel() const;
    bool isCancelled() const;
    // Inside the handler: the signals this run stands for.
    unsigned long data() const;

    friend bool operator==(const DispatchSourceSignal& a, const DispatchSourceSignal& b) {
        return a.state == b.state;
    }

    struct State;

private:
    explicit DispatchSourceSignal(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    std::shared_ptr<State> state;
    friend struct DispatchSource;
};

struct DispatchSource {
    static DispatchSourceTimer makeTimerSource(const DispatchQueue& queue);
    static DispatchSourceSignal makeSignalSource(int signal, const DispatchQueue& queue);
};

}  // namespace corvalen
