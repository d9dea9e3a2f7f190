#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace corvalen::KeyNames {

// Key-cap labels of the virtual key codes that have one. Keys 24 and 27 read "+"
// and "−" (the keys that grow and shrink a window), whatever the keyboard layout types.
const std::map<int64_t, std::string>& names();

// The label of a key code, or "Key " and the code for a key without one.
std::string name(int64_t code);

// Whether a key can serve as a Workspace key on its own: the function keys.
constexpr bool isGoodWorkspaceKey(int64_t code) {
    return (code >= 96 && code <= 122) || code == 64 || code == 79 || code == 80 || code == 90;
}

}  // namespace corvalen::KeyNames
