#pragma once

// The process's log store: every line written through a Logger, kept in memory so
// that it can be read back (the diagnostics read the last day's errors), and echoed
// to standard error when the application asks for it.
//
// The store keeps the newest 20,000 lines, and apart from them the newest 2,000
// error and fault lines, so that a flood of ordinary lines never pushes the errors out.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Log/Logger.h"

namespace corvalen {

struct OSLogEntry {
    double date = 0;       // seconds since 1970
    double mediaTime = 0;  // CACurrentMediaTime() when written
    std::string subsystem;
    std::string category;
    OSLogType level = OSLogType::default_;
    std::string composedMessage;
};

// The result of reading the store: the entries, or why they could not be read.
struct LogReading {
    std::vector<OSLogEntry> entries;
    std::optional<std::string> error;
};

class LogStore {
public:
    static constexpr std::size_t capacity = 20'000;
    static constexpr std::size_t errorCapacity = 2'000;

    static LogStore& shared();

    void record(OSLogEntry entry) noexcept;

    // The entries of a subsystem written at or after the date, oldest first.
    LogReading read(double since, std::string_view subsystem) const;

    // From now on every line also goes to standard error, written by a thread of
    // its own so that a stalled terminal never blocks the writer (lines beyond a
    // backlog of 4,096 are dropped and counted).
    void echoToStandardError();

    // The line as echoed: date, category, level and the message, with control
    // characters escaped so that a hostile text cannot forge further lines.
    static std::string echoLine(const OSLogEntry& entry);

private:
    friend class RecordedLog;
    class Echo;

    LogStore() = default;

    struct Stored {
        uint64_t sequence;
        OSLogEntry entry;
    };

    void removeAll();
    void failReads(std::optional<std::string> error);

    mutable std::mutex mutex;
    std::deque<Stored> lines;
    std::deque<Stored> errors;
    uint64_t written = 0;
    std::optional<std::string> readFailure;
    std::shared_ptr<Echo> echo;
};

}  // namespace corvalen
