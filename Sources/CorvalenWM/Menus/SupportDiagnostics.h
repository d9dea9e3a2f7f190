#pragma once

// "Copy Diagnostics": a plain-text summary for support on the general pasteboard, made
// of the versions, the permission and setting states, the displays, which applications'
// windows sit where, and this application's own recent error lines. Gathering reads the
// tiler on the main thread; only the log is read on a background queue.

#include <optional>
#include <string>
#include <vector>

#include "CorvalenCore/SupportSummary.h"
#include "CorvalenWM/Displays.h"
#include "CorvalenWM/Tiler.h"

namespace corvalen {

struct SupportDiagnostics {
    // Where users send the summary; the notice after copying names it.
    static constexpr const char* supportAddress = "support@quarnevillet.com";
    // Error lines kept, and how far back they are read (seconds).
    static constexpr size_t errorLimit = 30;
    static constexpr double errorWindow = 86400;
    static constexpr double noticeSeconds = 4.0;

    // Gathers now, reads the log in the background, then fills the pasteboard and shows
    // a notice on the main queue. Main thread; returns at once.
    static void copy(const std::shared_ptr<Tiler>& tiler, bool trusted);
    // The summary without its error lines. Main thread.
    static SupportSummary gather(const Tiler& tiler, bool trusted);
    // The newest `limit` error and fault lines of the past day, oldest first, or one line
    // saying why the log could not be read. Any thread.
    static std::vector<std::string> recentErrors(size_t limit);
    // The backing scale of the display's screen, found by its number; 1.0 when no
    // screen has the number (the display went meanwhile).
    static double scale(const Display& display);
    // A text value of the kernel's system information, or none.
    static std::optional<std::string> sysctl(const std::string& name);
};

}  // namespace corvalen
