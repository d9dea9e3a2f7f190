#pragma once

// Bundles: the running program's own and the applications' on the simulated Mac.
//
// The program's bundle identifier comes, on the platform, from the bundle's own
// description; here the program names itself when it sets the stand-in up
// (setUpPlatformForApplication), and a program that never does goes by its
// executable's name, as a command-line tool does. The standard user-defaults domain
// and the subsystem of the stand-in's own log lines follow it. Its location is, as for
// a command-line tool, the folder of its executable, unless a test places it; that and
// the other values of its description come from Controls/BundleInfo.h.

#include <optional>
#include <string>

#include "Platform/Foundation/CFType.h"

namespace corvalen {

std::string mainBundleIdentifier();

// Names the program (none: back to its executable's name); answers the name it had.
std::optional<std::string> setMainBundleIdentifier(std::optional<std::string> identifier);

// Where the program's bundle lies: its folder, and its executable's name, in
// "Contents/MacOS" of a folder ending in ".app", else in the folder itself; an empty
// name for a bundle without an executable.
struct BundleLocation {
    std::string path;
    std::string executable;
};

class NSBundle {
public:
    static NSBundle& mainBundle();
    // The application bundle at that path (aliases followed); none when nothing readable
    // is there.
    static std::optional<NSBundle> bundleWithPath(const std::string& path);

    // The description's values: the program's as Controls/BundleInfo.h sets them, with
    // "CFBundleIdentifier" its identifier unless set there; an application's identifier.
    // A key may be missing, or hold something that is no text.
    CFTypeRef::Dictionary infoDictionary() const;
    std::optional<CFTypeRef> objectForInfoDictionaryKey(const std::string& key) const;
    std::optional<std::string> bundleIdentifier() const;

    std::string bundlePath() const;
    // File URL texts ("file:///Applications/Mail.app/").
    std::string bundleURL() const;
    std::optional<std::string> executablePath() const;
    std::optional<std::string> executableURL() const;

private:
    NSBundle() = default;
    NSBundle(std::string identifier, BundleLocation location)
        : identifier_(std::move(identifier)), location_(std::move(location)) {}

    // Both absent for the program's own bundle, which is read afresh each time.
    std::optional<std::string> identifier_;
    std::optional<BundleLocation> location_;
};

}  // namespace corvalen
