#pragma once

// The running counts of the work done for the user, kept in memory and in a small
// private file. Counts are taken at any time from the main thread, also before the
// file has been read: the one load merges them with what the file holds. Nothing is
// written before that load, so a count made early never overwrites the history.
//
// Threads: the counts live under a lock; reading and writing the file happen only on
// the ledger's own serial queue, so two writes never overlap.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/TimeBack.h"
#include "CorvalenWM/TimeBackFile.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Locks.h"

namespace corvalen {

class TimeBackLedger : public std::enable_shared_from_this<TimeBackLedger> {
public:
    // A change is written this long after the first change since the last write.
    static constexpr double saveDelay = 2.0;

    // The one ledger of the process, made on first use with `defaultFolder()`.
    static TimeBackLedger& shared();
    // Lets the next shared() make a new ledger in the home folder of that moment
    // (tests, whose home folder is a fresh one each). The old one finishes its work.
    static void resetShared();
    // "Library/Application Support/CorvalenWM/Learning" in the user's home folder.
    static std::filesystem::path defaultFolder();

    // A ledger of the file "timeback.json" in `folder`, fixed for its life.
    static std::shared_ptr<TimeBackLedger> make(const std::filesystem::path& folder);
    TimeBackLedger(const TimeBackLedger&) = delete;
    TimeBackLedger& operator=(const TimeBackLedger&) = delete;

    // Reads the file once, in the background; every later call does nothing.
    void load();
    // Adds `times` to the action's count for the day of `date` (seconds since 1970).
    void count(TimeBackAction action, int64_t times, double date);
    // A write `saveDelay` from now, unless one is pending.
    void scheduleSave();
    // Writes the counts now, on the caller's queue; nothing before the load.
    void save();
    // Writes the counts on the ledger's queue and returns once they are written.
    void saveNow();
    // The counts of the seven days ending today.
    TimeBack::Tally week() const;

    const std::filesystem::path& url() const { return file.url; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    TimeBackLedger(Token, const std::filesystem::path& folder);

private:
    struct State {
        TimeBack timeBack = {};
        // The first load has begun.
        bool loading = false;
        // The file has been read and merged.
        bool ready = false;
        bool saveScheduled = false;
    };

    void finishLoading();

    // Days are the system time zone's as the ledger found it: making a calendar costs
    // more than the rest of a count.
    const Calendar calendar = Calendar::current();
    OSAllocatedUnfairLock<State> state;
    const DispatchQueue io;
    // On `io` only.
    TimeBackFile file;
};

}  // namespace corvalen
