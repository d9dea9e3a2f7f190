/*
 * Each clock reads whichever executor is installed at the moment of the call, so a deterministic
 * executor drives all of them.
 */
#include "Platform/Clock.h"

#include "Platform/Dispatch/Executor.h"

namespace corvalen {

// Nanoseconds to seconds: an uptime of 1,500,000,000 gives 1.5.
double CACurrentMediaTime() { return static_cast<double>(Executor::current().uptimeNanoseconds()) / 1e9; }

double currentDate() { return Executor::current().date(); }

DispatchTime DispatchTime::now() { return DispatchTime(Executor::current().uptimeNanoseconds()); }

}  // namespace corvalen
