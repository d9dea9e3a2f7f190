/*
 * One shared TimeBack record, counted into and summed for the week under its lock, with the
 * ledger's calendar passed to each call.
 */
#include "CorvalenWM/TimeBackLedger.h"

#include "Platform/Clock.h"

namespace corvalen {

// A function-local static: built once, on first call, and returned by reference to every caller.
TimeBackLedger& TimeBackLedger::shared() {
    static TimeBackLedger ledger;
    return ledger;
}

void TimeBackLedger::count(TimeBackAction action, int times, double date) {
    state.withLock([&](TimeBack& record) { record.count(action, times, date, calendar); });
}

TimeBack::Tally TimeBackLedger::week() const {
    // The time is read before taking the lock, so the lock is held only for the tally.
    double now = currentDate();
    return state.withLock([&](const TimeBack& record) { return record.week(now, calendar); });
}

}  // namespace corvalen
