/*
 * Builds the support summary in two phases. First, gather reads the bundle, the system, the
 * permission and setting states, the displays and the tiler's windows on the main thread. Then
 * copy reads the error log on a background queue and returns to the main queue to fill the
 * pasteboard. Log text is scrubbed of the home directory before it enters the summary.
 */
#include "CorvalenWM/SupportDiagnostics.h"

#include <cstring>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/Displays.h"
#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Clock.h"
#include "Platform/Darwin/Sysctl.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Log/LogStore.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"

namespace corvalen {

namespace {

std::string bundleText(const std::string& key) {
    auto value = NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    // Gives "?" when the key is absent or has no text, so a bare bundle still yields "CorvalenWM ?
    // (?), release build".
    return value ? value->string().value_or("?") : "?";
}

std::string appLine() {
    return "CorvalenWM " + bundleText("CFBundleShortVersionString") + " (" + bundleText("CFBundleVersion") +
           "), release build";
}

std::string systemLine() {
    NSOperatingSystemVersion version = NSProcessInfo::processInfo().operatingSystemVersion();
    std::string line = fmt::format("macOS {}.{}", version.majorVersion, version.minorVersion);
    // The patch part appears only when nonzero: major 13, minor 4, patch 0 gives "macOS 13.4", and
    // patch 1 gives "macOS 13.4.1". The kernel build and the model follow when sysctl finds them.
    if (version.patchVersion >= 1) line += fmt::format(".{}", version.patchVersion);
    if (auto build = SupportDiagnostics::sysctl("kern.osversion")) line += " (" + *build + ")";
    return line + ", " + SupportDiagnostics::sysctl("hw.model").value_or("unknown Mac");
}

std::string allowed(bool yes) { return yes ? "allowed" : "not allowed"; }
std::string on(bool yes) { return yes ? "on" : "off"; }

// "MM-dd HH:mm:ss" in the system's time zone.
std::string stamp(double secondsSince1970) {
    std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

SupportSummary SupportDiagnostics::gather(const Tiler& tiler, bool trusted) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    SupportSummary summary;
    summary.app = appLine();
    summary.system = systemLine();
    summary.settings = {"Accessibility: " + allowed(trusted),
                        "Screen Recording: " + allowed(CGPreflightScreenCaptureAccess()),
                        std::string("tiling: ") + (tiler.enabled ? "on" : "paused"),
                        "Use All Displays: " + on(tiler.useAllDisplays),
                        "Launch at Login: " + on(LoginItem::agent().status() == SMAppServiceStatus::enabled)};
    // A display counts as tiled when all displays are used or when it is the main one.
    for (const Display& display : Display::current())
        summary.screens.push_back({.name = display.name,
                                   .frame = display.frame,
                                   .visible = display.visible,
                                   .scale = SupportDiagnostics::scale(display),
                                   .isMain = display.isMain,
                                   .tiled = tiler.useAllDisplays || display.isMain});
    // The tiler counts spaces from zero and the summary from one, so currentSpace 0 is reported as
    // Workspace 1.
    summary.currentWorkspace = tiler.currentSpace + 1;
    Tiler::SupportRows rows = tiler.supportWindows();
    summary.workspaces = std::move(rows.workspaces);
    summary.untiled = std::move(rows.untiled);
    summary.made = currentDate();
    return summary;
}

void SupportDiagnostics::copy(const std::shared_ptr<Tiler>& tiler, bool trusted) {
    // The summary is gathered before anything is queued. It lives in a shared pointer so both
    // queued closures fill and read the same object.
    auto summary = std::make_shared<SupportSummary>(gather(*tiler, trusted));
    // Only a weak reference crosses the queues. A tiler gone by then gets no notice, but the
    // pasteboard is still filled.
    std::weak_ptr<Tiler> weakTiler = tiler;
    DispatchQueue::global(DispatchQoS::userInitiated).async([summary, weakTiler] {
        double start = CACurrentMediaTime();
        std::vector<std::string> errors = recentErrors(errorLimit);
        auto milliseconds = static_cast<long>((CACurrentMediaTime() - start) * 1000);
        DispatchQueue::main().async([summary, weakTiler, errors = std::move(errors), milliseconds]() mutable {
            summary->errors = std::move(errors);
            NSPasteboard& pasteboard = NSPasteboard::general();
            pasteboard.clearContents();
            pasteboard.setString(summary->text(), NSPasteboardTypes::string);
            tilerLog().log("copied diagnostics (read the log in %ld ms)", milliseconds);
            if (auto owner = weakTiler.lock())
                owner->quietLine.show(
                    std::string("Diagnostics copied. Paste them into an email to ") + supportAddress + ".",
                    std::nullopt, noticeSeconds);
        });
    });
}

double SupportDiagnostics::scale(const Display& display) {
    for (const NSScreen& screen : NSScreen::screens())
        if (displayID(screen) == display.id) return screen.backingScaleFactor();
    return 1.0;
}

std::vector<std::string> SupportDiagnostics::recentErrors(size_t limit) {
    const std::string home = NSHomeDirectory();
    // Reads only this bundle's entries from the last errorWindow seconds, one day, up to now.
    LogReading reading = LogStore::shared().read(currentDate() - errorWindow, ownBundleIdentifier);
    // A failed read yields one explanatory line instead of entries, with the home path scrubbed
    // from the error text.
    if (reading.error)
        return {"couldn't read CorvalenWM's log: " + SupportSummary::scrub(*reading.error, home)};
    std::vector<std::string> lines;
    for (const OSLogEntry& entry : reading.entries) {
        if (entry.level != OSLogType::error && entry.level != OSLogType::fault) continue;
        lines.push_back(stamp(entry.date) + " " + entry.category + ": " +
                        SupportSummary::scrub(entry.composedMessage, home));
        // Once the list is one over the limit, the oldest line is dropped. With limit 30, the 31st
        // error pushes out the first, leaving the newest 30 in log order.
        if (lines.size() > limit) lines.erase(lines.begin());
    }
    return lines;
}

std::optional<std::string> SupportDiagnostics::sysctl(const std::string& name) {
    size_t size = 0;
    // The first call only asks for the size. A failure or an empty value returns none before any
    // buffer is made.
    if (sysctlbyname(name.c_str(), nullptr, &size, nullptr, 0) != 0 || size < 1) return std::nullopt;
    std::vector<char> buffer(size, 0);
    if (sysctlbyname(name.c_str(), buffer.data(), &size, nullptr, 0) != 0) return std::nullopt;
    // strnlen stops at the terminating zero, so it is not part of the result, and it never reads
    // past the buffer if no zero is there.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

}  // namespace corvalen
