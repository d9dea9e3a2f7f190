#pragma once

// The modifier bits of key events that shortcuts read. Events carry many more bits
// (Caps Lock, Fn, the number pad, device and non-coalesced bits): every reader
// masks to the ones below, so those never change what a key press means.

#include <cstdint>

namespace corvalen {

// The platform's key-event flags.
using CGEventFlags = uint64_t;

namespace Shortcuts {

inline constexpr CGEventFlags commandMask = 0x100000;
inline constexpr CGEventFlags shiftMask = 0x20000;
inline constexpr CGEventFlags optionMask = 0x80000;
inline constexpr CGEventFlags controlMask = 0x40000;
// Shift, Control, Option and Command together.
inline constexpr CGEventFlags modifiersMask = commandMask | shiftMask | optionMask | controlMask;

// Device bits: which Command key is down.
inline constexpr CGEventFlags leftCommandMask = 0x8;
inline constexpr CGEventFlags rightCommandMask = 0x10;

}  // namespace Shortcuts

}  // namespace corvalen
