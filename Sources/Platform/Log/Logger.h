#pragma once

// The unified log. A Logger writes lines under a subsystem and a category:
//
//     const Logger log("com.example.app", "tiler");
//     log.log("tiling %{public}s", name);                   // the default level
//     log.error("window %u (%{public}s) didn't move", id, bundleID);
//
// Every line is recorded with its date, media time, category and level in the
// process's log store (LogStore.h), from which it can be read back; the application
// also echoes each line to standard error. Writing never blocks and never fails.

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "Platform/Log/LogFormat.h"

namespace corvalen {

enum class OSLogType { debug, info, default_, error, fault };

// "debug", "info", "default", "error" or "fault".
std::string_view levelName(OSLogType level);

class Logger {
public:
    Logger(std::string subsystem, std::string category);

    const std::string& subsystem() const { return subsystemName; }
    const std::string& category() const { return categoryName; }

    template <class... Args>
    void log(LogFormat<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(OSLogType::default_, format.text, {LogArgument(args)...});
    }
    template <class... Args>
    void log(OSLogType level, LogFormat<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(level, format.text, {LogArgument(args)...});
    }
    template <class... Args>
    void debug(LogFormat<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(OSLogType::debug, format.text, {LogArgument(args)...});
    }
    template <class... Args>
    void info(LogFormat<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(OSLogType::info, format.text, {LogArgument(args)...});
    }
    template <class... Args>
    void error(LogFormat<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(OSLogType::error, format.text, {LogArgument(args)...});
    }
    template <class... Args>
    void fault(LogFormat<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(OSLogType::fault, format.text, {LogArgument(args)...});
    }

private:
    void write(OSLogType level, std::string_view format,
               std::initializer_list<LogArgument> arguments) const noexcept;

    std::string subsystemName;
    std::string categoryName;
};

}  // namespace corvalen
