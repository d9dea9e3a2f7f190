/*
 * Answers whether this application is already running, either as another registered application
 * with the same bundle identifier or as any process running the same executable file, and hands a
 * copy started by hand over to launchd's agent. It also registers and unregisters that agent.
 * agent() builds the service once and every other member goes through it. handOff relies on
 * startedByLaunchd and anotherProcessRunsThisApp. set stores the bundle path after each successful
 * registration, and migrate compares that path with the current one to register again after a
 * move.
 */
#include "CorvalenWM/LoginItem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "CorvalenWM/TilerServices.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Darwin/LibProc.h"
#include "Platform/Darwin/Unistd.h"
#include "Platform/Dispatch/Thread.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Graphics/Unicode.h"

namespace corvalen {

namespace {

// Room for the processes that start between counting them and listing them.
constexpr int spareProcesses = 64;

// The executable path of a process, invalid UTF-8 repaired; none when unreadable.
std::optional<std::string> executableOf(int pid) {
    // A zeroed buffer and strnlen bound the path even if the call fills it to the end; a result
    // below 1 means the path couldn't be read.
    std::array<char, PROC_PIDPATHINFO_MAXSIZE> buffer{};
    if (proc_pidpath(pid, buffer.data(), static_cast<uint32_t>(buffer.size())) < 1) return std::nullopt;
    std::string_view bytes(buffer.data(), strnlen(buffer.data(), buffer.size()));
    // Decoding and re-encoding repairs invalid UTF-8, so the result compares byte for byte with
    // the resolved executable path.
    return encodeUTF8(decodeUTF8(bytes));
}

}  // namespace

const SMAppService& LoginItem::agent() {
    // A function-local static: made on the first call and shared by every later one.
    static const SMAppService service = SMAppService::agentServiceWithPlistName(agentPlist);
    return service;
}

bool LoginItem::anotherCopyIsRunning(int32_t pid) {
    std::string bundleID = NSBundle::mainBundle().bundleIdentifier().value_or("");
    auto copies = NSRunningApplication::runningApplicationsWithBundleIdentifier(bundleID);
    return std::any_of(copies.begin(), copies.end(), [pid](const NSRunningApplication& copy) {
        // The caller's own process and copies already terminated don't count.
        return copy.processIdentifier() != pid && !copy.isTerminated();
    });
}

bool LoginItem::startedByLaunchd() {
    auto environment = NSProcessInfo::processInfo().environment();
    auto service = environment.find("XPC_SERVICE_NAME");
    // True only when XPC_SERVICE_NAME is set and equals the agent label exactly.
    return service != environment.end() && service->second == agentLabel;
}

bool LoginItem::anotherProcessRunsThisApp() {
    auto url = NSBundle::mainBundle().executableURL();
    if (!url) return false;
    std::string executable = resolvingSymlinksInPath(pathOfFileURL(*url));

    int count = proc_listallpids(nullptr, 0);
    // The first call only counts; the spare room covers processes started before the second call
    // lists them.
    std::vector<int32_t> pids(static_cast<size_t>(std::max(count, 0) + spareProcesses), 0);
    int listed = proc_listallpids(pids.data(), static_cast<int>(pids.size() * sizeof(int32_t)));
    if (listed < 1) return false;
    const int32_t own = getpid();
    // Stays within the vector even if the listing reports more entries than it holds.
    for (size_t i = 0; i < std::min(static_cast<size_t>(listed), pids.size()); ++i) {
        // Unfilled zero entries and this process itself are skipped.
        if (pids[i] < 1 || pids[i] == own) continue;
        // An unreadable path gives no value, which never equals the executable.
        if (executableOf(pids[i]) == executable) return true;
    }
    return false;
}

bool LoginItem::handOff() {
    // A copy that launchd itself started, or one with no enabled agent, never hands off.
    if (startedByLaunchd() || agent().status() != SMAppServiceStatus::enabled) return false;
    Process kickstart;
    kickstart.executablePath = launchctl;
    kickstart.arguments = {"kickstart", "gui/" + std::to_string(getuid()) + "/" + agentLabel};
    // run() reports a launch failure, and then this copy keeps running.
    if (kickstart.run()) return false;
    kickstart.waitUntilExit();
    if (kickstart.terminationStatus() != 0) return false;

    // Polls 65 times with 0.1 s between looks, about 6.5 s in all.
    for (int check = 0; check < handOffChecks; ++check) {
        if (anotherProcessRunsThisApp()) return true;
        Thread::sleep(handOffPause);
    }
    tilerLog().error("login item: launchd didn't start CorvalenWM; running this copy instead");
    return false;
}

void LoginItem::set(bool on) {
    auto failure = on ? agent().registerAndReturnError() : agent().unregisterAndReturnError();
    if (failure) {
        tilerLog().error("login item: %{public}s", failure->localizedDescription);
        return;
    }
    // The recorded path is what migrate later compares with the current bundle path.
    if (on)
        UserDefaults::standard().set(CFTypeRef(NSBundle::mainBundle().bundlePath()), registeredFromKey);
    else
        UserDefaults::standard().removeObject(registeredFromKey);
}

void LoginItem::migrate() {
    SMAppService application = SMAppService::mainAppService();
    // The older login item is dropped whatever its unregistering returns, then replaced by the
    // agent.
    if (application.status() == SMAppServiceStatus::enabled) {
        (void)application.unregisterAndReturnError();
        set(true);
        return;
    }
    if (agent().status() != SMAppServiceStatus::enabled || startedByLaunchd()) return;
    auto registeredFrom = UserDefaults::standard().string(registeredFromKey);
    // No stored path never equals the bundle path, so an agent registered without one is
    // registered again.
    if (registeredFrom == NSBundle::mainBundle().bundlePath()) return;
    tilerLog().log("login item: the app moved; registering it again from here");
    (void)agent().unregisterAndReturnError();
    set(true);
}

}  // namespace corvalen
