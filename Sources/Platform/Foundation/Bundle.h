#pragma once

// The running program's bundle identifier. On the platform it comes from the bundle's
// own description; here the program names itself when it sets the stand-in up
// (setUpPlatformForApplication), and a program that never does goes by its
// executable's name, as a command-line tool does. The standard user-defaults domain
// and the subsystem of the stand-in's own log lines follow it.

#include <optional>
#include <string>

namespace corvalen {

std::string mainBundleIdentifier();

// Names the program (none: back to its executable's name); answers the name it had.
std::optional<std::string> setMainBundleIdentifier(std::optional<std::string> identifier);

}  // namespace corvalen
