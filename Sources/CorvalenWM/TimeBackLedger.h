#pragma once

// The process's one tally of the work the window manager did for the user, counted by
// day as it happens, from the main thread or any other. Loading the stored tally and
// saving it come with the application's start and stop.

#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/TimeBack.h"
#include "Platform/Dispatch/Locks.h"

namespace corvalen {

class TimeBackLedger {
public:
    static TimeBackLedger& shared();

    // Adds `times` to the action's count for the day of `date` (seconds since 1970).
    void count(TimeBackAction action, int times, double date);
    // The counts of the last seven days, today included.
    TimeBack::Tally week() const;

private:
    TimeBackLedger() = default;
    OSAllocatedUnfairLock<TimeBack> state{TimeBack{}};
    // Days are the system time zone's as the process found it: making a calendar costs
    // more than a whole window arrival, and a count comes with every window tiled.
    const Calendar calendar = Calendar::current();
};

}  // namespace corvalen
