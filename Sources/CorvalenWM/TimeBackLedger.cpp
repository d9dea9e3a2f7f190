#include "CorvalenWM/TimeBackLedger.h"

namespace corvalen {

// Counts go nowhere until the ledger that keeps them in its file takes this one's place.
TimeBackLedger& TimeBackLedger::shared() {
    static TimeBackLedger ledger;
    return ledger;
}

void TimeBackLedger::count(TimeBackAction, int64_t, double) {}

}  // namespace corvalen
