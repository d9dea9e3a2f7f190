/*
 * Reads layer time from the platform media clock and runs delayed work on the main dispatch queue.
 */
#include "Platform/Layers/InterfaceClock.h"

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace corvalen::interface {

double now() { return CACurrentMediaTime(); }

void afterOnMainQueue(double seconds, std::function<void()> work) {
    DispatchQueue::main().asyncAfter(DispatchTime::now() + seconds, std::move(work));
}

}  // namespace corvalen::interface
