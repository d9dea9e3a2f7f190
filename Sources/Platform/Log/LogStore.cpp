/*
 * Keeps the log in memory under one mutex, in two bounded deques: ordinary lines, and error or
 * fault lines. Both draw from one sequence counter, so read can merge them back into write order.
 * When echoing is on, record also hands a formatted line to Echo, which queues it and writes it to
 * standard error on its own thread. removeAll and failReads are reached only through the friend
 * RecordedLog.
 */
#include "Platform/Log/LogStore.h"

#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <iterator>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "Platform/Foundation/FileDescriptors.h"

namespace corvalen {

class LogStore::Echo {
public:
    static constexpr std::size_t backlog = 4'096;

    Echo() : thread([this] { loop(); }) {}

    // A full queue counts the line instead of storing it, so the writer never waits for standard
    // error.
    void push(std::string line) {
        std::lock_guard lock(mutex);
        if (queue.size() >= backlog) {
            ++dropped;
            return;
        }
        queue.push_back(std::move(line));
        wake.notify_one();
    }

private:
    [[noreturn]] void loop() {
        while (true) {
            // The whole queue is swapped out under the lock and written after it is released, so
            // push never waits on a write.
            std::deque<std::string> batch;
            std::size_t lost = 0;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !queue.empty() || dropped > 0; });
                batch.swap(queue);
                lost = std::exchange(dropped, 0);
            }
            if (lost > 0) writeFully(STDERR_FILENO, fmt::format("({} log lines dropped)\n", lost));
            for (const std::string& line : batch) writeFully(STDERR_FILENO, line);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> queue;
    std::size_t dropped = 0;
    std::thread thread;  // last: starts once the rest is made
};

LogStore& LogStore::shared() {
    // Never destroyed: threads may still write while the process exits.
    static LogStore* const store = new LogStore();
    return *store;
}

// The echo pointer is copied under the lock, but the line is formatted and pushed outside it. The
// entry is formatted before it is moved into the ring.
void LogStore::record(OSLogEntry entry) noexcept {
    try {
        std::shared_ptr<Echo> echoing;
        {
            std::lock_guard lock(mutex);
            echoing = echo;
        }
        if (echoing) echoing->push(echoLine(entry));
        std::lock_guard lock(mutex);
        bool isError = entry.level == OSLogType::error || entry.level == OSLogType::fault;
        auto& ring = isError ? errors : lines;
        // The written counter runs across both rings and is not reset by removeAll, so sequence
        // numbers never repeat.
        ring.push_back({written++, std::move(entry)});
        // Each ring drops its oldest entry once it goes over capacity; the 20,001st ordinary line
        // evicts the first.
        if (ring.size() > (isError ? errorCapacity : capacity)) ring.pop_front();
    } catch (...) {
        // Out of memory: the line is lost, the writer goes on.
    }
}

LogReading LogStore::read(double since, std::string_view subsystem) const {
    std::lock_guard lock(mutex);
    // While a failure is set, every read returns that error and no entries.
    if (readFailure) return {.entries = {}, .error = readFailure};
    LogReading reading;
    auto keep = [&](const Stored& stored) {
        return stored.entry.date >= since && (subsystem.empty() || stored.entry.subsystem == subsystem);
    };
    auto line = lines.begin();
    auto error = errors.begin();
    while (line != lines.end() || error != errors.end()) {
        bool takeLine = error == errors.end() || (line != lines.end() && line->sequence < error->sequence);
        const Stored& next = takeLine ? *line++ : *error++;
        if (keep(next)) reading.entries.push_back(next.entry);
    }
    return reading;
}

void LogStore::echoToStandardError() {
    std::lock_guard lock(mutex);
    // Calling this again keeps the existing Echo and its thread.
    if (!echo) echo = std::make_shared<Echo>();
}

std::string LogStore::echoLine(const OSLogEntry& entry) {
    fmt::memory_buffer out;
    auto to = std::back_inserter(out);
    double whole = std::floor(entry.date);
    std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The fraction is floored, so 12.5 s shows ".500". The cap keeps a fraction that rounds up to
    // 1000 within three digits.
    auto milliseconds = static_cast<int>(std::min(999.0, std::floor((entry.date - whole) * 1000)));
    fmt::format_to(to, "{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} [", local.tm_year + 1900, local.tm_mon + 1,
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, milliseconds);
    auto appendEscaped = [&](std::string_view text) {
        for (unsigned char c : text) {
            // Newline, carriage return and other control bytes become escapes such as "\x1b"; tab
            // and bytes from 0x80 up pass through, so UTF-8 text stays readable.
            if (c == '\n')
                fmt::format_to(to, "\\n");
            else if (c == '\r')
                fmt::format_to(to, "\\r");
            else if (c == '\t')
                out.push_back('\t');
            else if (c < 0x20 || c == 0x7f)
                fmt::format_to(to, "\\x{:02x}", c);
            else
                out.push_back(static_cast<char>(c));
        }
    };
    appendEscaped(entry.category);
    fmt::format_to(to, "] {}: ", levelName(entry.level));
    appendEscaped(entry.composedMessage);
    out.push_back('\n');
    return fmt::to_string(out);
}

void LogStore::removeAll() {
    std::lock_guard lock(mutex);
    lines.clear();
    errors.clear();
}

// Passing nullopt ends the failure.
void LogStore::failReads(std::optional<std::string> error) {
    std::lock_guard lock(mutex);
    readFailure = std::move(error);
}

}  // namespace corvalen
