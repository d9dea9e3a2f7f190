#include "CorvalenWM/Startup.h"

#include "CorvalenWM/LoginItem.h"
#include "Platform/Dispatch/Thread.h"
#include "Platform/Foundation/ProcessInfo.h"

namespace corvalen {

bool Startup::thisCopyMayRun() {
    const int32_t pid = NSProcessInfo::processInfo().processIdentifier();
    // Every pass asks, so that the wait is a fixed number of looks however the answers
    // change; only a copy still there costs a pause.
    for (int pass = 0; pass < duplicateChecks; ++pass)
        if (LoginItem::anotherCopyIsRunning(pid)) Thread::sleep(duplicatePause);
    if (LoginItem::anotherCopyIsRunning(pid)) return false;
    return !LoginItem::handOff();
}

}  // namespace corvalen
