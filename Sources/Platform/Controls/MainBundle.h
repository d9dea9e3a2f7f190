#pragma once

// TEST CONTROL: not for application code.
//
// Names the program's bundle for the life of the object (Foundation/Bundle.h), then
// brings back the name it had.

#include <optional>
#include <string>

#include "Platform/Foundation/Bundle.h"

namespace corvalen {

class MainBundle {
public:
    explicit MainBundle(std::string identifier) : previous(setMainBundleIdentifier(std::move(identifier))) {}
    ~MainBundle() { setMainBundleIdentifier(std::move(previous)); }
    MainBundle(const MainBundle&) = delete;
    MainBundle& operator=(const MainBundle&) = delete;

private:
    std::optional<std::string> previous;
};

}  // namespace corvalen
