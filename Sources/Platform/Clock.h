#pragma once

// The clocks, read from the installed executor so that tests control both.

namespace corvalen {

// Seconds on the monotonic media clock. Under the deterministic executor: the
// calling lane's time, starting well above 0.
double CACurrentMediaTime();

// The wall-clock date: seconds since 1970.
double currentDate();

}  // namespace corvalen
