/*
 * Keeps the process's time-back counts. shared() builds one ledger lazily behind a mutex, and
 * load() queues a single background read on the ledger's serial queue. count() changes the
 * in-memory record under the state lock and asks for a delayed save. finishLoading merges the
 * file's days with any counts taken before it and marks the state ready, which save() needs before
 * it writes anything. Saves are coalesced through the saveScheduled flag, so a burst of counts
 * leads to one write saveDelay seconds after the first.
 */
#include "CorvalenWM/TimeBackLedger.h"

#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/Apps.h"
#include "Platform/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

namespace {

const Logger& ledgerLog() {
    static const Logger log(std::string(ownBundleIdentifier), "timeback");
    return log;
}

struct SharedLedger {
    std::mutex mutex;
    std::shared_ptr<TimeBackLedger> ledger;
};

SharedLedger& sharedLedger() {
    static SharedLedger one;
    return one;
}

}  // namespace

TimeBackLedger& TimeBackLedger::shared() {
    SharedLedger& one = sharedLedger();
    std::lock_guard lock(one.mutex);
    // The first call, and the first call after resetShared, builds the ledger; the mutex keeps two
    // threads from building two.
    if (!one.ledger) one.ledger = make(defaultFolder());
    return *one.ledger;
}

void TimeBackLedger::resetShared() {
    SharedLedger& one = sharedLedger();
    std::lock_guard lock(one.mutex);
    one.ledger.reset();
}

std::filesystem::path TimeBackLedger::defaultFolder() {
    return FileManager::defaultManager().homeDirectoryForCurrentUser() / "Library" / "Application Support" /
           "CorvalenWM" / "Learning";
}

std::shared_ptr<TimeBackLedger> TimeBackLedger::make(const std::filesystem::path& folder) {
    return std::make_shared<TimeBackLedger>(Token{}, folder);
}

TimeBackLedger::TimeBackLedger(Token, const std::filesystem::path& folder)
    : io(queueLabel("timeback"), DispatchQoS::utility), file(folder, "timeback") {}

void TimeBackLedger::load() {
    // std::exchange returns the old flag, so only the caller that turns loading from false to true
    // starts the read.
    bool first = state.withLock([](State& s) { return !std::exchange(s.loading, true); });
    // The block holds a shared_ptr, so a ledger dropped by resetShared lives on until its read is
    // done.
    if (first) io.async([ledger = shared_from_this()] { ledger->finishLoading(); });
}

void TimeBackLedger::finishLoading() {
    TimeBack read = file.read();
    read.prune(currentDate(), calendar);
    const size_t daysRead = read.days.size();
    size_t days = state.withLock([&read](State& s) {
        // Counts made while the file was being read are added into the file's record, which then
        // replaces the memory copy. ready turns true in the same lock hold, so a save never sees
        // the file's days without the early counts.
        read.add(s.timeBack);
        s.timeBack = std::move(read);
        s.ready = true;
        return s.timeBack.days.size();
    });
    // A merged record with any days is written back; an empty one schedules nothing.
    if (days > 0) scheduleSave();
    ledgerLog().log("read back %ld days of time back", daysRead);
}

void TimeBackLedger::count(TimeBackAction action, int64_t times, double date) {
    state.withLock([&](State& s) { s.timeBack.count(action, times, date, calendar); });
    scheduleSave();
}

void TimeBackLedger::scheduleSave() {
    // A true old value means a write is already due, and this change will go out with it.
    bool pending = state.withLock([](State& s) { return std::exchange(s.saveScheduled, true); });
    if (pending) return;
    io.asyncAfter(DispatchTime::now() + saveDelay, [ledger = shared_from_this()] {
        // The flag is cleared before the record is copied, so a count made during the write
        // schedules a new write instead of being left out.
        ledger->state.withLock([](State& s) { s.saveScheduled = false; });
        ledger->save();
    });
}

void TimeBackLedger::save() {
    // The record is copied under the lock, so the file is written without holding it.
    auto [record, ready] = state.withLock([](const State& s) { return std::pair(s.timeBack, s.ready); });
    // Before the load has merged the file, writing would replace its history with only the early
    // counts.
    if (!ready) return;
    record.prune(currentDate(), calendar);
    std::error_code missing;
    // An empty record makes no new file. When the file's existence cannot be checked, exists
    // returns false and nothing is written either.
    if (record.isEmpty() && !std::filesystem::exists(file.url, missing)) return;
    if (std::error_code error = file.write(record))
        ledgerLog().error("couldn't write the time back: %{public}s", error.message());
}

void TimeBackLedger::saveNow() {
    // io is serial, so this waits behind any pending read or write before saving.
    io.sync([this] { save(); });
}

TimeBack::Tally TimeBackLedger::week() const {
    return state.withLock([this](const State& s) { return s.timeBack.week(currentDate(), calendar); });
}

}  // namespace corvalen
