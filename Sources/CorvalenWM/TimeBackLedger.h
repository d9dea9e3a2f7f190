#pragma once

// The running counts of the work done for the user. The tiler counts through the one
// shared ledger from the main thread.

#include <cstdint>

#include "CorvalenCore/TimeBack.h"

namespace corvalen {

class TimeBackLedger {
public:
    static TimeBackLedger& shared();

    // Adds `times` to the action's count for the day of `date` (seconds since 1970).
    void count(TimeBackAction action, int64_t times, double date);
};

}  // namespace corvalen
