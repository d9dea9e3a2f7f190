/*
 * Maps between the simulated US keyboard's virtual key codes and the text they type. Two tables
 * drive it: one for keys that type a printing ASCII character with and without Shift, one for keys
 * that type a control character or a function-key code point. keyCharacters reads a key code and
 * modifier flags forward through both tables. keyTyping goes the other way, from a character to a
 * key on the main block. Both search the tables linearly, and the first matching entry wins.
 */
#include "Platform/Desktop/Keyboard.h"

#include <array>

#include "Platform/Graphics/Unicode.h"
#include "Platform/Views/Events.h"

namespace corvalen::desktop {

namespace {

// One printing key: its code and the character it types without and with Shift.
struct Printing {
    uint16_t code;
    char plain;
    char shifted;
};

// The keys of the main block and the keypad that type a printing character.
constexpr std::array<Printing, 64> printing{{
    {0, 'a', 'A'},  {1, 's', 'S'},   {2, 'd', 'D'},  {3, 'f', 'F'},  {4, 'h', 'H'},   {5, 'g', 'G'},
    {6, 'z', 'Z'},  {7, 'x', 'X'},   {8, 'c', 'C'},  {9, 'v', 'V'},  {11, 'b', 'B'},  {12, 'q', 'Q'},
    {13, 'w', 'W'}, {14, 'e', 'E'},  {15, 'r', 'R'}, {16, 'y', 'Y'}, {17, 't', 'T'},  {18, '1', '!'},
    {19, '2', '@'}, {20, '3', '#'},  {21, '4', '$'}, {22, '6', '^'}, {23, '5', '%'},  {24, '=', '+'},
    {25, '9', '('}, {26, '7', '&'},  {27, '-', '_'}, {28, '8', '*'}, {29, '0', ')'},  {30, ']', '}'},
    {31, 'o', 'O'}, {32, 'u', 'U'},  {33, '[', '{'}, {34, 'i', 'I'}, {35, 'p', 'P'},  {37, 'l', 'L'},
    {38, 'j', 'J'}, {39, '\'', '"'}, {40, 'k', 'K'}, {41, ';', ':'}, {42, '\\', '|'}, {43, ',', '<'},
    {44, '/', '?'}, {45, 'n', 'N'},  {46, 'm', 'M'}, {47, '.', '>'}, {49, ' ', ' '},  {50, '`', '~'},
    {65, '.', '.'}, {67, '*', '*'},  {69, '+', '+'}, {75, '/', '/'}, {78, '-', '-'},  {81, '=', '='},
    {82, '0', '0'}, {83, '1', '1'},  {84, '2', '2'}, {85, '3', '3'}, {86, '4', '4'},  {87, '5', '5'},
    {88, '6', '6'}, {89, '7', '7'},  {91, '8', '8'}, {92, '9', '9'},
}};

// One non-printing key: its code, the single code point it types and the flags its event gains.
struct Special {
    uint16_t code;
    char32_t character;
    uint64_t addedFlags;
};

constexpr uint64_t function = NSEventModifierFlags::function;
constexpr uint64_t pad = NSEventModifierFlags::numericPad;

// Keys that type a control character, or the platform's function-key character.
constexpr std::array<Special, 35> special{{
    {36, U'\r', 0},
    {48, U'\t', 0},
    {51, 0x7F, 0},
    {53, 0x1B, 0},
    {76, 0x03, pad},
    {71, NSClearLineFunctionKey, function | pad},
    {114, NSHelpFunctionKey, function},
    {115, NSHomeFunctionKey, function},
    {116, NSPageUpFunctionKey, function},
    {117, NSDeleteFunctionKey, function},
    {119, NSEndFunctionKey, function},
    {121, NSPageDownFunctionKey, function},
    {123, NSLeftArrowFunctionKey, function | pad},
    {124, NSRightArrowFunctionKey, function | pad},
    {125, NSDownArrowFunctionKey, function | pad},
    {126, NSUpArrowFunctionKey, function | pad},
    {122, NSF1FunctionKey + 0, function},
    {120, NSF1FunctionKey + 1, function},
    {99, NSF1FunctionKey + 2, function},
    {118, NSF1FunctionKey + 3, function},
    {96, NSF1FunctionKey + 4, function},
    {97, NSF1FunctionKey + 5, function},
    {98, NSF1FunctionKey + 6, function},
    {100, NSF1FunctionKey + 7, function},
    {101, NSF1FunctionKey + 8, function},
    {109, NSF1FunctionKey + 9, function},
    {103, NSF1FunctionKey + 10, function},
    {111, NSF1FunctionKey + 11, function},
    {105, NSF1FunctionKey + 12, function},
    {107, NSF1FunctionKey + 13, function},
    {113, NSF1FunctionKey + 14, function},
    {106, NSF1FunctionKey + 15, function},
    {64, NSF1FunctionKey + 16, function},
    {79, NSF1FunctionKey + 17, function},
    {80, NSF1FunctionKey + 18, function},
}};

// Linear search of the printing table; null for a key that types no printing character.
const Printing* printingKey(uint16_t code) {
    for (const Printing& key : printing)
        if (key.code == code) return &key;
    return nullptr;
}

// Only ever asked about printing entries, and every printing entry with a code from 65 to 92 is a
// keypad key.
bool isKeypad(uint16_t code) { return code >= 65 && code <= 92; }

// Encodes one code point as UTF-8, for the special keys' characters above ASCII.
std::string text(char32_t character) { return encodeUTF8(std::u32string(1, character)); }

}  // namespace

// Example: code 0 with Caps Lock gives characters "A" and ignoring "a", because Caps Lock counts
// only for letters and ignoring looks at Shift alone. Code 18 with Shift gives "!" for both
// strings.
KeyCharacters keyCharacters(uint16_t keyCode, uint64_t flags) {
    if (const Printing* key = printingKey(keyCode)) {
        const bool letter = key->plain >= 'a' && key->plain <= 'z';
        const bool shift = (flags & NSEventModifierFlags::shift) != 0;
        const bool upper = shift || (letter && (flags & NSEventModifierFlags::capsLock));
        const char typed = upper ? key->shifted : key->plain;
        const std::string ignoring(1, shift ? key->shifted : key->plain);
        std::string characters(1, typed);
        // Control with a letter gives the control character: 'a' is 0x61, and 0x61 & 0x1F gives
        // 0x01. The ignoring string keeps the letter.
        if (letter && (flags & NSEventModifierFlags::control)) characters = std::string(1, key->plain & 0x1F);
        return {characters, ignoring, isKeypad(keyCode) ? pad : 0};
    }
    // Special keys ignore every modifier, so both strings match; Tab (48) gives "\t" for both and
    // adds no flags.
    for (const Special& key : special)
        if (key.code == keyCode) return {text(key.character), text(key.character), key.addedFlags};
    // An unknown code gives empty strings and no added flags.
    return {};
}

std::optional<KeyStroke> keyTyping(char32_t character) {
    // Newline and return both come from the Return key (36).
    if (character == U'\n' || character == U'\r') return KeyStroke{36, false};
    if (character == U'\t') return KeyStroke{48, false};
    // The main block first: its keys, not the keypad's, are what typing uses.
    for (const Printing& key : printing) {
        if (isKeypad(key.code)) continue;
        // Plain is tested before shifted, so space, which has ' ' in both, comes back without
        // Shift. '!' matches key 18's shifted character and comes back with Shift.
        if (static_cast<char32_t>(key.plain) == character) return KeyStroke{key.code, false};
        if (static_cast<char32_t>(key.shifted) == character) return KeyStroke{key.code, true};
    }
    return std::nullopt;
}

}  // namespace corvalen::desktop
