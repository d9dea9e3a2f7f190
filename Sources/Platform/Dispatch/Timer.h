#pragma once

// Run-loop timers. A timer fires first one interval after it is made; a repeating
// one then keeps to that schedule: a fire that falls due while its loop is busy
// happens once, late, and the next one comes at the next step of the schedule (never
// a burst of catch-up fires). A timer fires at its fire date, which always lies
// within its tolerance. The run loop holds a timer until it is invalidated; a
// one-shot timer invalidates itself after firing. Copies of a Timer are the same timer.

#include <cstdint>
#include <functional>
#include <memory>

namespace corvalen {

class Timer {
public:
    // An interval of zero or less becomes 0.1 ms, as on the platform.
    Timer(double interval, bool repeats, std::function<void(const Timer&)> block);

    // A timer added at once to the current run loop in the default mode.
    static Timer scheduledTimer(double interval, bool repeats, std::function<void(const Timer&)> block);

    double timeInterval() const;
    double tolerance() const;
    void setTolerance(double seconds) const;

    // Stops the timer for good and releases its block; safe from inside the block.
    void invalidate() const;
    bool isValid() const;

    friend bool operator==(const Timer& a, const Timer& b) { return a.state == b.state; }

    struct State;

private:
    explicit Timer(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    static void arm(const std::shared_ptr<State>& timer, int64_t at);
    static void fire(const std::shared_ptr<State>& timer);

    std::shared_ptr<State> state;
    friend class RunLoop;
};

}  // namespace corvalen
