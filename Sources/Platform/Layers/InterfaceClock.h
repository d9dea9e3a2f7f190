#pragma once

// Where layers, windows and their animations take the time from and where their
// completions run: the platform's media clock and main queue, so that under the
// deterministic executor every animation runs in the executor's time.

#include <functional>

namespace corvalen::interface {

// Seconds of the monotonic media clock.
double now();

// The clock counts whole nanoseconds: times closer than this are the same moment.
inline constexpr double clockResolution = 1e-9;

// Whether something that ends at `endTime` is over at `time`.
inline bool hasEnded(double endTime, double time) { return endTime <= time + clockResolution; }

// Runs `work` on the main queue `seconds` from now (at the next turn when 0).
void afterOnMainQueue(double seconds, std::function<void()> work);

}  // namespace corvalen::interface
