/*
 * Each setter writes the installed bundle state under its mutex, so the next read of the bundle
 * description or location sees the change.
 */
#include "Platform/Controls/BundleInfo.h"

#include "Platform/Foundation/BundleState.h"

namespace corvalen {

BundleInfo::BundleInfo() = default;
BundleInfo::~BundleInfo() = default;

void BundleInfo::setValue(const std::string& key, std::optional<CFTypeRef> value) {
    std::lock_guard lock(installation.state().mutex);
    auto& info = installation.state().info;
    // An absent value erases the key instead of storing an empty value, so readers find the key
    // missing.
    if (value)
        info[key] = std::move(*value);
    else
        info.erase(key);
}

void BundleInfo::setLocation(BundleLocation location) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().location = std::move(location);
}

}  // namespace corvalen
