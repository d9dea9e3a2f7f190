#include "Platform/Desktop/Timing.h"

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Executor.h"

namespace corvalen::desktop {

double now() { return CACurrentMediaTime(); }

void spend(double seconds) { spendTime(seconds); }

// The dispatch interface tells only whether a given queue is the current one, so the
// main queue is the one named; calls from elsewhere are recorded without a label.
std::string currentQueueLabel() {
    DispatchQueue main = DispatchQueue::main();
    return main.isCurrent() ? main.label() : std::string();
}

}  // namespace corvalen::desktop
