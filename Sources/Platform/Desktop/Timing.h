#pragma once

// The clock and queue of whoever calls into the desktop.

#include <string>

namespace corvalen::desktop {

// The caller's media time, in seconds.
double now();
// Lets `seconds` pass for the caller, as a blocking call does.
void spend(double seconds);
std::string currentQueueLabel();

}  // namespace corvalen::desktop
