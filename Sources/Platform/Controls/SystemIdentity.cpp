/*
 * Lets a test override the installed identity state under its mutex. The OS version is replaced
 * outright; sysctl texts and bundle values are set per key, and an empty optional erases the key
 * rather than storing a value.
 */
#include "Platform/Controls/SystemIdentity.h"

#include "Platform/Foundation/IdentityState.h"

namespace corvalen {

SystemIdentity::SystemIdentity() = default;
SystemIdentity::~SystemIdentity() = default;

void SystemIdentity::setOperatingSystemVersion(NSOperatingSystemVersion version) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().version = version;
}

void SystemIdentity::setSysctlText(const std::string& name, std::optional<std::string> value) {
    std::lock_guard lock(installation.state().mutex);
    auto& texts = installation.state().sysctlTexts;
    if (value) texts[name] = std::move(*value);
    else texts.erase(name);
}

void SystemIdentity::setBundleValue(const std::string& key, std::optional<CFTypeRef> value) {
    std::lock_guard lock(installation.state().mutex);
    auto& info = installation.state().bundleInfo;
    // A key given again replaces its earlier value.
    if (value) info[key] = std::move(*value);
    else info.erase(key);
}

}  // namespace corvalen
