/*
 * Gives the program a bundle identifier and answers bundle questions, both for the program's own
 * bundle and for applications the desktop knows. The program's identifier is a process-wide
 * optional guarded by its own mutex. Its location and description values are copied out of the
 * installed bundle::State under that state's mutex on every call, so a change there shows at the
 * next question. An NSBundle for an application carries its identifier and location itself; the
 * main bundle carries neither and falls back to the shared state each time.
 */
#include "Platform/Foundation/Bundle.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <utility>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Foundation/BundleState.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

namespace {

// Guards identifier; an empty identifier means the executable's short name is used.
std::mutex mutex;
std::optional<std::string> identifier;

// A command-line tool's bundle is the folder of its executable.
BundleLocation executableFolder() {
    std::error_code error;
    // Read through the process's own executable link; when that fails, a path under
    // "/usr/local/bin" named after the invocation is assumed. For example "/opt/tools/probe" gives
    // the folder "/opt/tools" and the executable "probe".
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) executable = std::filesystem::path("/usr/local/bin") / program_invocation_short_name;
    return {executable.parent_path().string(), executable.filename().string()};
}

BundleLocation mainLocation() {
    std::optional<BundleLocation> placed;
    {
        // The location is copied under the state's lock, and executableFolder runs only after the
        // lock is released.
        auto state = InstalledState<bundle::State>::current();
        std::lock_guard lock(state->mutex);
        placed = state->location;
    }
    return placed ? *placed : executableFolder();
}

std::optional<std::string> executableIn(const BundleLocation& location) {
    if (location.executable.empty()) return std::nullopt;
    // A bundle folder without ".app" holds its executable directly; an ".app" folder holds it
    // under "Contents/MacOS", so {"/Applications/Mail.app", "Mail"} gives Mail inside
    // "/Applications/Mail.app/Contents/MacOS".
    if (!location.path.ends_with(".app")) return desktop::joinedPath(location.path, location.executable);
    return desktop::joinedPath(desktop::joinedPath(location.path, "Contents/MacOS"), location.executable);
}

}  // namespace

std::string mainBundleIdentifier() {
    std::lock_guard lock(mutex);
    // The short name is read on each call, so clearing the identifier takes effect at once.
    return identifier.value_or(program_invocation_short_name);
}

std::optional<std::string> setMainBundleIdentifier(std::optional<std::string> name) {
    std::lock_guard lock(mutex);
    // Answers the previous name, which lets a caller restore it later.
    return std::exchange(identifier, std::move(name));
}

NSBundle& NSBundle::mainBundle() {
    // Built with both members absent, so every answer is read afresh from the shared state.
    static NSBundle bundle;
    return bundle;
}

// The bundle of an application the desktop knows, installed or running; an application
// without a bundle identifier has a bundle that can't be read.
std::optional<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
    desktop::Locked locked;
    // The desktop's state is read while locked; an application missing its identifier or its path
    // gives no bundle.
    const AppSpec* app = locked->bundleAt(path);
    if (!app || !app->bundleID || !app->bundlePath) return std::nullopt;
    return NSBundle(*app->bundleID, {*app->bundlePath, app->name});
}

CFTypeRef::Dictionary NSBundle::infoDictionary() const {
    // Only application bundles have a location, and the constructor that sets it always sets the
    // identifier too.
    if (location_) return {{"CFBundleIdentifier", *identifier_}};
    CFTypeRef::Dictionary info;
    {
        auto state = InstalledState<bundle::State>::current();
        std::lock_guard lock(state->mutex);
        info = state->info;
    }
    // try_emplace leaves a "CFBundleIdentifier" already set in the state's values untouched.
    info.try_emplace("CFBundleIdentifier", mainBundleIdentifier());
    return info;
}

std::optional<CFTypeRef> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    const auto info = infoDictionary();
    auto found = info.find(key);
    if (found == info.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> NSBundle::bundleIdentifier() const {
    auto value = objectForInfoDictionaryKey("CFBundleIdentifier");
    // An identifier held as something other than text answers none.
    return value ? value->string() : std::nullopt;
}

std::string NSBundle::bundlePath() const { return location_ ? location_->path : mainLocation().path; }

std::string NSBundle::bundleURL() const { return fileURLWithPath(bundlePath(), true); }

std::optional<std::string> NSBundle::executablePath() const {
    return executableIn(location_ ? *location_ : mainLocation());
}

std::optional<std::string> NSBundle::executableURL() const {
    auto path = executablePath();
    if (!path) return std::nullopt;
    return fileURLWithPath(*path, false);
}

}  // namespace corvalen
