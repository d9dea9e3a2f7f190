#pragma once

// The running program's bundle identifier. On the platform it comes from the bundle's
// own description; here the program names itself when it sets the stand-in up
// (setUpPlatformForApplication), and a program that never does goes by its
// executable's name, as a command-line tool does. The standard user-defaults domain
// and the subsystem of the stand-in's own log lines follow it.

#include <optional>
#include <string>

#include "Platform/Foundation/CFType.h"

namespace corvalen {

std::string mainBundleIdentifier();

// Names the program (none: back to its executable's name); answers the name it had.
std::optional<std::string> setMainBundleIdentifier(std::optional<std::string> identifier);

// The program's bundle, as far as its information property list goes: the values
// that Controls/BundleInfo.h sets, with "CFBundleIdentifier" the identifier
// above unless set there. A key may be missing, or hold something that is no text.
class NSBundle {
public:
    static NSBundle& mainBundle();

    CFTypeRef::Dictionary infoDictionary() const;
    std::optional<CFTypeRef> objectForInfoDictionaryKey(const std::string& key) const;
    std::optional<std::string> bundleIdentifier() const;
};

}  // namespace corvalen
