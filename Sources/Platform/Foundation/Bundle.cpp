#include "Platform/Foundation/Bundle.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include "Platform/Foundation/BundleState.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

namespace {

std::mutex mutex;
std::optional<std::string> identifier;

}  // namespace

std::string mainBundleIdentifier() {
    std::lock_guard lock(mutex);
    return identifier.value_or(program_invocation_short_name);
}

std::optional<std::string> setMainBundleIdentifier(std::optional<std::string> name) {
    std::lock_guard lock(mutex);
    return std::exchange(identifier, std::move(name));
}

NSBundle& NSBundle::mainBundle() {
    static NSBundle bundle;
    return bundle;
}

CFTypeRef::Dictionary NSBundle::infoDictionary() const {
    CFTypeRef::Dictionary info;
    {
        auto state = InstalledState<bundle::State>::current();
        std::lock_guard lock(state->mutex);
        info = state->info;
    }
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
    return value ? value->string() : std::nullopt;
}

}  // namespace corvalen
