#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/CFType.h"

namespace corvalen {

// The application's bundle identifier: its user-defaults domain, its log subsystem
// and the stem of its queue labels.
inline constexpr std::string_view mainBundleIdentifier = "com.quarnevillet.corvalen";

// The application's bundle, as far as its information property list goes (values
// set by Controls/SystemIdentity.h). A key may be missing, or hold something that
// is no text.
class NSBundle {
public:
    static NSBundle& mainBundle();

    CFTypeRef::Dictionary infoDictionary() const;
    std::optional<CFTypeRef> objectForInfoDictionaryKey(const std::string& key) const;
    std::optional<std::string> bundleIdentifier() const;
};

}  // namespace corvalen
