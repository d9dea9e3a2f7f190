#pragma once

// Points and spans of time for dispatch, in whole nanoseconds of the media clock
// (the clock behind CACurrentMediaTime), so that deadlines compare exactly.

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

namespace corvalen {

// How urgent the work of a queue or thread is. Kept for fidelity; the executors
// schedule every level alike.
enum class DispatchQoS { background, utility, default_, userInitiated, userInteractive, unspecified };

enum class DispatchTimeoutResult { success, timedOut };

// Seconds turned into nanoseconds: rounded, not-a-number counts as 0 and anything
// beyond the range saturates, so a hostile interval can never overflow a deadline.
constexpr int64_t nanosecondsFromSeconds(double seconds) {
    if (seconds != seconds) return 0;
    constexpr double limit = 9.2e18;
    double nanoseconds = seconds * 1e9;
    if (nanoseconds >= limit) return std::numeric_limits<int64_t>::max();
    if (nanoseconds <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(nanoseconds < 0 ? nanoseconds - 0.5 : nanoseconds + 0.5);
}

constexpr int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// The first step of a schedule (scheduled + k * interval, k >= 1) that lies after
// `now`: fires that fell due while a timer's queue was busy collapse into one.
constexpr int64_t nextFireAfter(int64_t scheduled, int64_t interval, int64_t now) {
    int64_t steps = now < scheduled ? 1 : (now - scheduled) / interval + 1;
    int64_t offset = 0;
    if (__builtin_mul_overflow(steps, interval, &offset)) return std::numeric_limits<int64_t>::max();
    return saturatingAdd(scheduled, offset);
}

class DispatchTimeInterval {
public:
    static constexpr DispatchTimeInterval seconds(int64_t n) { return nanoseconds(n * 1'000'000'000); }
    static constexpr DispatchTimeInterval milliseconds(int64_t n) { return nanoseconds(n * 1'000'000); }
    static constexpr DispatchTimeInterval microseconds(int64_t n) { return nanoseconds(n * 1'000); }
    static constexpr DispatchTimeInterval nanoseconds(int64_t n) { return DispatchTimeInterval(n); }
    // A timer that never repeats.
    static constexpr DispatchTimeInterval never() { return DispatchTimeInterval(-1); }

    constexpr int64_t inNanoseconds() const { return value; }
    constexpr bool isNever() const { return value < 0; }

    friend constexpr auto operator<=>(DispatchTimeInterval, DispatchTimeInterval) = default;

private:
    constexpr explicit DispatchTimeInterval(int64_t nanoseconds) : value(nanoseconds) {}
    int64_t value;
};

class DispatchTime {
public:
    constexpr explicit DispatchTime(int64_t nanoseconds) : uptimeNanoseconds(nanoseconds) {}

    // The media clock of the calling code: its lane's time under the deterministic executor.
    static DispatchTime now();
    static constexpr DispatchTime distantFuture() {
        return DispatchTime(std::numeric_limits<int64_t>::max());
    }

    // The same instant in seconds, as CACurrentMediaTime() reports it.
    constexpr double seconds() const { return static_cast<double>(uptimeNanoseconds) / 1e9; }

    friend constexpr DispatchTime operator+(DispatchTime time, double seconds) {
        return DispatchTime(saturatingAdd(time.uptimeNanoseconds, nanosecondsFromSeconds(seconds)));
    }
    friend constexpr DispatchTime operator+(DispatchTime time, DispatchTimeInterval interval) {
        return DispatchTime(saturatingAdd(time.uptimeNanoseconds, interval.inNanoseconds()));
    }
    friend constexpr auto operator<=>(DispatchTime, DispatchTime) = default;

    int64_t uptimeNanoseconds;
};

}  // namespace corvalen
