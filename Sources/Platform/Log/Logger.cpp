/*
 * Names log levels and writes a Logger's lines. Each line is composed from its format and
 * arguments, then recorded in the shared store with the current date, the media time, the
 * subsystem, the category and the level.
 */
#include "Platform/Log/Logger.h"

#include "Platform/Clock.h"
#include "Platform/Log/LogStore.h"

namespace corvalen {

std::string_view levelName(OSLogType level) {
    switch (level) {
        case OSLogType::debug: return "debug";
        case OSLogType::info: return "info";
        case OSLogType::default_: return "default";
        case OSLogType::error: return "error";
        case OSLogType::fault: return "fault";
    }
    // A value outside the five enumerators falls through to "default".
    return "default";
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystemName(std::move(subsystem)), categoryName(std::move(category)) {}

void Logger::write(OSLogType level, std::string_view format,
                   std::initializer_list<LogArgument> arguments) const noexcept {
    // The entry is built here, so an allocation failure while rendering is also caught.
    try {
        LogStore::shared().record(OSLogEntry{
            .date = currentDate(),
            .mediaTime = CACurrentMediaTime(),
            .subsystem = subsystemName,
            .category = categoryName,
            .level = level,
            .composedMessage = renderLogMessage(format, std::span(arguments.begin(), arguments.size())),
        });
    } catch (...) {
        // Out of memory: the line is lost, the caller goes on.
    }
}

}  // namespace corvalen
