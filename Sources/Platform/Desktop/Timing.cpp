#include "Platform/Desktop/Timing.h"

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Executor.h"

namespace corvalen::desktop {

double now() { return CACurrentMediaTime(); }

void spend(double seconds) { spendTime(seconds); }

std::string currentQueueLabel() { return DispatchQueue::currentLabel(); }

}  // namespace corvalen::desktop
