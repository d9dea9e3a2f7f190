#pragma once

// The simulated keyboard: a US layout. Part of the desktop's state.

#include <cstdint>
#include <optional>
#include <string>

namespace corvalen::desktop {

// What a key types with these modifier flags, and what it types with Shift alone
// taken into account; and the flags the platform adds to the event of such a key
// (function, numeric pad).
struct KeyCharacters {
    std::string characters;
    std::string charactersIgnoringModifiers;
    uint64_t addedFlags = 0;
};
KeyCharacters keyCharacters(uint16_t keyCode, uint64_t flags);

// The key that types a character on a US keyboard, and whether it takes Shift; none
// for a character no key types.
struct KeyStroke {
    uint16_t keyCode = 0;
    bool shift = false;
};
std::optional<KeyStroke> keyTyping(char32_t character);

// The key code that text no key types arrives with, as from an input method.
inline constexpr uint16_t noKeyCode = 0xFFFF;

}  // namespace corvalen::desktop
