/*
 * Answers the system version, the main bundle's information and sysctlbyname's texts from the
 * installed identity state. Each call fetches the current state and reads it under its mutex, so a
 * test control's later changes show in the next call. The NSProcessInfo and NSBundle singletons
 * hold nothing themselves.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/IdentityState.h"
#include "Platform/Foundation/Installed.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SysctlByName.h"

namespace corvalen {

namespace {

using Installed = InstalledState<identity::State>;

// Copies a value out the platform's way (see SysctlByName.h).
int copyOut(const std::string& text, void* oldp, std::size_t* oldlenp) {
    // The size counts the terminating null, so "23F79" needs 6 bytes.
    const std::size_t size = text.size() + 1;
    // With no buffer, the caller only asks for the size.
    if (!oldp) {
        *oldlenp = size;
        return 0;
    }
    const std::size_t room = *oldlenp;
    std::memcpy(oldp, text.c_str(), std::min(room, size));
    // A buffer that is too small still gets the bytes that fit, without a terminating null, and
    // the length stays as the caller gave it.
    if (room < size) {
        errno = ENOMEM;
        return -1;
    }
    *oldlenp = size;
    return 0;
}

}  // namespace

NSProcessInfo& NSProcessInfo::processInfo() {
    static NSProcessInfo info;
    return info;
}

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
    auto state = Installed::current();
    std::lock_guard lock(state->mutex);
    return state->version;
}

NSBundle& NSBundle::mainBundle() {
    static NSBundle bundle;
    return bundle;
}

CFTypeRef::Dictionary NSBundle::infoDictionary() const {
    auto state = Installed::current();
    std::lock_guard lock(state->mutex);
    return state->bundleInfo;
}

std::optional<CFTypeRef> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto state = Installed::current();
    std::lock_guard lock(state->mutex);
    auto found = state->bundleInfo.find(key);
    if (found == state->bundleInfo.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> NSBundle::bundleIdentifier() const {
    auto value = objectForInfoDictionaryKey("CFBundleIdentifier");
    return value ? value->string() : std::nullopt;
}

std::optional<std::string> sysctlText(std::string_view name) {
    auto state = Installed::current();
    std::lock_guard lock(state->mutex);
    auto found = state->sysctlTexts.find(name);
    if (found == state->sysctlTexts.end()) return std::nullopt;
    return found->second;
}

int sysctlbyname(const char* name, void* oldp, std::size_t* oldlenp, const void* newp, std::size_t) {
    // Only reading is supported: a new value is refused with EPERM, a missing name or length with
    // EINVAL, and an unknown name with ENOENT.
    if (!name || !oldlenp) {
        errno = EINVAL;
        return -1;
    }
    if (newp) {
        errno = EPERM;
        return -1;
    }
    if (auto text = sysctlText(name)) return copyOut(*text, oldp, oldlenp);
    errno = ENOENT;
    return -1;
}

}  // namespace corvalen
