#pragma once

// TEST CONTROL: not for application code.
//
// Names the program's bundle for the life of the object, and places it where a test
// wants it (Foundation/Bundle.h), then brings back what it had:
//     MainBundle bundle("com.example.app", {"/Applications/Example.app", "Example"});
//     // executable: /Applications/Example.app/Contents/MacOS/Example

#include <optional>
#include <string>

#include "Platform/Foundation/Bundle.h"

namespace corvalen {

class MainBundle {
public:
    explicit MainBundle(std::string identifier) : previous(setMainBundleIdentifier(std::move(identifier))) {}
    MainBundle(std::string identifier, BundleLocation location)
        : MainBundle(std::move(identifier)) {
        previousLocation = setMainBundleLocation(std::move(location));
        placed = true;
    }
    ~MainBundle() {
        if (placed) setMainBundleLocation(std::move(previousLocation));
        setMainBundleIdentifier(std::move(previous));
    }
    MainBundle(const MainBundle&) = delete;
    MainBundle& operator=(const MainBundle&) = delete;

private:
    std::optional<std::string> previous;
    std::optional<BundleLocation> previousLocation;
    bool placed = false;
};

}  // namespace corvalen
