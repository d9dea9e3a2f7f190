/*
 * Answers text kernel values by name from the installed identity state. It checks the call's
 * arguments first, then copies the value out together with its zero byte.
 */
#include "Platform/Foundation/SysctlByName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/Foundation/IdentityState.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

namespace {

// Copies a value out the platform's way (see SysctlByName.h).
int copyOut(const std::string& text, void* oldp, std::size_t* oldlenp) {
    // The size counts the zero byte, so "abc" has size 4.
    const std::size_t size = text.size() + 1;
    if (!oldp) {
        *oldlenp = size;
        return 0;
    }
    const std::size_t room = *oldlenp;
    std::memcpy(oldp, text.c_str(), std::min(room, size));
    // With room 2 for "abc", "ab" was copied without a zero byte, and the size stays 2.
    if (room < size) {
        errno = ENOMEM;
        return -1;
    }
    *oldlenp = size;
    return 0;
}

}  // namespace

std::optional<std::string> sysctlText(std::string_view name) {
    auto state = InstalledState<identity::State>::current();
    std::lock_guard lock(state->mutex);
    auto found = state->sysctlTexts.find(name);
    if (found == state->sysctlTexts.end()) return std::nullopt;
    return found->second;
}

int sysctlbyname(const char* name, void* oldp, std::size_t* oldlenp, const void* newp, std::size_t) {
    if (!name || !oldlenp) {
        errno = EINVAL;
        return -1;
    }
    // The write is refused before the lookup, so even a known name can't be written; the new
    // length is never read.
    if (newp) {
        errno = EPERM;
        return -1;
    }
    if (auto text = sysctlText(name)) return copyOut(*text, oldp, oldlenp);
    errno = ENOENT;
    return -1;
}

}  // namespace corvalen
