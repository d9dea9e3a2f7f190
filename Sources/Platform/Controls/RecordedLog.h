#pragma once

// TEST CONTROL: not for application code.
//
// Reads back what was logged. Empties the log store when made and again when gone,
// so that each test sees only its own lines.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Log/LogStore.h"

namespace corvalen {

class RecordedLog {
public:
    RecordedLog() { LogStore::shared().removeAll(); }
    ~RecordedLog() {
        LogStore::shared().removeAll();
        LogStore::shared().failReads(std::nullopt);
    }
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;

    // Every line of every subsystem, oldest first.
    std::vector<OSLogEntry> entries() const { return LogStore::shared().read(-1e300, {}).entries; }

    // The composed messages, oldest first; of one category when one is named.
    std::vector<std::string> messages(std::string_view category = {}) const {
        std::vector<std::string> result;
        for (const OSLogEntry& entry : entries())
            if (category.empty() || entry.category == category) result.push_back(entry.composedMessage);
        return result;
    }
    std::vector<std::string> messages(OSLogType level) const {
        std::vector<std::string> result;
        for (const OSLogEntry& entry : entries())
            if (entry.level == level) result.push_back(entry.composedMessage);
        return result;
    }

    bool contains(std::string_view message) const {
        auto all = messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }

    // Makes reads of the store fail with this description (none: reads work again).
    void failReads(std::optional<std::string> error) { LogStore::shared().failReads(std::move(error)); }
};

}  // namespace corvalen
