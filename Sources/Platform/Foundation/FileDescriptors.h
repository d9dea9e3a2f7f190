#pragma once

// Whole writes to a file descriptor, shared by the settings files and the log's echo.

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace corvalen {

// Writes every byte, going on after an interrupted write; false on any other failure.
inline bool writeFully(int descriptor, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {  // no progress and no reason given: say so rather than leave a stale one
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace corvalen
