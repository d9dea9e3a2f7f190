#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/IdentityState.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

NSBundle& NSBundle::mainBundle() {
    static NSBundle bundle;
    return bundle;
}

CFTypeRef::Dictionary NSBundle::infoDictionary() const {
    auto state = InstalledState<identity::State>::current();
    std::lock_guard lock(state->mutex);
    return state->bundleInfo;
}

std::optional<CFTypeRef> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto state = InstalledState<identity::State>::current();
    std::lock_guard lock(state->mutex);
    auto found = state->bundleInfo.find(key);
    if (found == state->bundleInfo.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> NSBundle::bundleIdentifier() const {
    auto value = objectForInfoDictionaryKey("CFBundleIdentifier");
    return value ? value->string() : std::nullopt;
}

}  // namespace corvalen
