#include "Platform/Desktop/Timing.h"

namespace corvalen::desktop {

double now() { return 0; }
void spend(double) {}
std::string currentQueueLabel() { return {}; }

}  // namespace corvalen::desktop
