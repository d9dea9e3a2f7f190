#pragma once

// Run loops, the sources that wake them, and the loops of threads.
//
// The main run loop runs on the main thread and also carries the main queue. A
// thread started with Thread can run a loop of its own (RunLoop::current() inside
// it), as the event tap's thread does. Under the deterministic executor every run
// loop is always running: run() returns at once, and the loop's timers and sources
// are served on the loop's lane.

#include <functional>
#include <memory>

namespace corvalen {

class DispatchTarget;
class Timer;

// Both modes are always served here; the mode is kept so that a removal names the
// registration it undoes.
enum class RunLoopMode { default_, common };

// A source the loop performs once for any number of signals that came before.
class RunLoopSource {
public:
    explicit RunLoopSource(std::function<void()> perform);

    // Asks the loop that holds the source to perform it, and wakes that loop. Safe
    // from any thread; signals before the source is added are served once it is.
    void signal() const;
    // Removes the source from its loop for good.
    void invalidate() const;
    bool isValid() const;

    friend bool operator==(const RunLoopSource& a, const RunLoopSource& b) { return a.state == b.state; }

    struct State;

private:
    std::shared_ptr<State> state;
    friend class RunLoop;
};

class RunLoop {
public:
    static RunLoop main();
    static RunLoop current();

    // A timer joins one loop only; adding it again, or after invalidate(), does nothing.
    void add(const Timer& timer, RunLoopMode mode) const;
    // A source joins one loop only; adding it to a second loop is a fault and ignored.
    void add(const RunLoopSource& source, RunLoopMode mode) const;
    void remove(const RunLoopSource& source, RunLoopMode mode) const;

    // Runs the loop on the calling thread until stop() (a stop that comes first ends
    // the next run at once).
    void run() const;
    // Runs the loop until the date (seconds since 1970) or stop().
    void run(double untilDate) const;
    void stop() const;

    const std::shared_ptr<DispatchTarget>& target() const { return core; }

    friend bool operator==(const RunLoop& a, const RunLoop& b) { return a.core == b.core; }

private:
    explicit RunLoop(std::shared_ptr<DispatchTarget> target) : core(std::move(target)) {}
    std::shared_ptr<DispatchTarget> core;
};

}  // namespace corvalen
