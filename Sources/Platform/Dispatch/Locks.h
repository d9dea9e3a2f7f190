#pragma once

// Locks. The lock is held only for the body given to withLock; the body's result is
// returned by value, so no reference to the guarded state escapes the lock.

#include <mutex>
#include <utility>

namespace corvalen {

// A lock that owns the state it guards.
template <class State>
class OSAllocatedUnfairLock {
public:
    OSAllocatedUnfairLock() = default;
    explicit OSAllocatedUnfairLock(State initialState) : state(std::move(initialState)) {}
    OSAllocatedUnfairLock(const OSAllocatedUnfairLock&) = delete;
    OSAllocatedUnfairLock& operator=(const OSAllocatedUnfairLock&) = delete;

    template <class Body>
    auto withLock(Body&& body) {
        std::lock_guard guard(mutex);
        return std::forward<Body>(body)(state);
    }
    template <class Body>
    auto withLock(Body&& body) const {
        std::lock_guard guard(mutex);
        return std::forward<Body>(body)(std::as_const(state));
    }

private:
    mutable std::mutex mutex;
    State state{};
};

// The plain lock; also usable with std::lock_guard.
class NSLock {
public:
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }
    bool tryLock() { return mutex.try_lock(); }
    bool try_lock() { return tryLock(); }

    template <class Body>
    auto withLock(Body&& body) {
        std::lock_guard guard(mutex);
        return std::forward<Body>(body)();
    }

private:
    std::mutex mutex;
};

}  // namespace corvalen
