/*
 * Retires the earlier tiling application this one replaces. carryOver runs first at every start:
 * stopVormik boots out its launch agent and asks its running copies to quit, then
 * moveSupportFolder moves an older support folder into place. Only once per user are its user
 * defaults copied into this application's domain. Each step that needs launchctl goes through the
 * silenced launchctl runner.
 */
#include "CorvalenWM/OldAppID.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include <fmt/format.h>

#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Darwin/Unistd.h"
#include "Platform/Dispatch/Thread.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

namespace {

// The launchctl target for the earlier agent in this user's GUI domain, built from the uid and the
// agent label.
std::string serviceTarget() { return fmt::format("gui/{}/{}", getuid(), OldAppID::agentLabel); }

std::filesystem::path supportFolder() {
    return FileManager::defaultManager().homeDirectoryForCurrentUser() / "Library" / "Application Support";
}

// Copies the earlier settings that Corvalen has no value of its own for; answers how
// many the earlier domain held, copied or not.
size_t copySettings() {
    UserDefaults own = UserDefaults::standard();
    auto earlier = own.persistentDomain(OldAppID::bundleIdentifier);
    if (!earlier) return 0;
    // A value this application already holds is kept; only missing keys are taken.
    for (const auto& [key, value] : *earlier)
        if (!own.object(key)) own.set(value, key);
    // The count covers keys skipped as well as keys copied.
    return earlier->size();
}

}  // namespace

void OldAppID::carryOver() {
    // Stopping and the folder move happen before the carried-over check, so they run at every
    // start.
    bool agentWasLoaded = stopVormik();
    moveSupportFolder();
    UserDefaults own = UserDefaults::standard();
    if (own.boolForKey(carriedOverKey)) return;
    // The flag is stored before copying, so an interrupted copy is never tried again.
    own.set(CFTypeRef(true), carriedOverKey);
    if (size_t count = copySettings(); count > 0)
        tilerLog().log("carried over %ld settings from Vormik", static_cast<long>(count));
    // Someone who started Vormik at login gets Corvalen at login instead.
    if (agentWasLoaded) own.removeObject(LoginItem::configuredKey);
}

bool OldAppID::stopVormik() {
    // print exits with 0 only when the agent is loaded, which is taken as loaded.
    bool loaded = launchctl({"print", serviceTarget()});
    if (loaded) launchctl({"bootout", serviceTarget()});
    auto running = NSRunningApplication::runningApplicationsWithBundleIdentifier(bundleIdentifier);
    for (const NSRunningApplication& application : running) application.terminate();
    // Quitting is only requested; it waits at most 50 looks, 0.1 s apart, about 5 s, and then goes
    // on even if a copy remains.
    for (int check = 0; check < quitChecks; ++check) {
        bool allGone = std::ranges::all_of(
            running, [](const NSRunningApplication& application) { return application.isTerminated(); });
        if (allGone) break;
        Thread::sleep(quitPause);
    }
    // Logs only when there was something to stop.
    if (!running.empty() || loaded) tilerLog().log("stopped Vormik");
    return loaded;
}

void OldAppID::moveSupportFolder() {
    const FileManager& files = FileManager::defaultManager();
    std::filesystem::path target = supportFolder() / "CorvalenWM";
    // An existing target is never overwritten, and nothing is moved then.
    if (files.fileExists(target.string())) return;
    // The first older folder found is the only one moved; the function returns even after a failed
    // move.
    for (const char* name : std::array{"Corvalen", "Vormik"}) {
        std::filesystem::path older = supportFolder() / name;
        if (!files.fileExists(older.string())) continue;
        if (auto failure = files.moveItem(older.string(), target.string()))
            tilerLog().error("couldn't move %{public}s's Application Support folder: %{public}s",
                             std::string(name), failure->localizedDescription);
        else
            tilerLog().log("moved %{public}s's Application Support folder to CorvalenWM's",
                           std::string(name));
        return;
    }
}

bool OldAppID::launchctl(const std::vector<std::string>& arguments) {
    Process process;
    process.executablePath = launchctlPath;
    process.arguments = arguments;
    process.standardOutput = FileHandle::nullDevice();
    process.standardError = FileHandle::nullDevice();
    // run() reports a launch failure, which counts as false, as does any nonzero exit status.
    if (process.run()) return false;
    process.waitUntilExit();
    return process.terminationStatus() == 0;
}

}  // namespace corvalen
