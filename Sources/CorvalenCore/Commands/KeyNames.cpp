/*
 * Holds the label shown for each virtual key code that has one, and builds a generic label for any
 * other code. The table is a function-local static built on the first call and then shared by
 * every lookup.
 */
#include "CorvalenCore/KeyNames.h"

#include <string>

namespace corvalen::KeyNames {

const std::map<int64_t, std::string>& names() {
    // Entries are grouped by kind of key, not by code. std::map sorts them by code, so the written
    // order has no effect, and if a code were listed twice, only its first label would be kept.
    static const std::map<int64_t, std::string> table{// Letters
                                                      {0, "A"},
                                                      {11, "B"},
                                                      {8, "C"},
                                                      {2, "D"},
                                                      {14, "E"},
                                                      {3, "F"},
                                                      {5, "G"},
                                                      {4, "H"},
                                                      {34, "I"},
                                                      {38, "J"},
                                                      {40, "K"},
                                                      {37, "L"},
                                                      {46, "M"},
                                                      {45, "N"},
                                                      {31, "O"},
                                                      {35, "P"},
                                                      {12, "Q"},
                                                      {15, "R"},
                                                      {1, "S"},
                                                      {17, "T"},
                                                      {32, "U"},
                                                      {9, "V"},
                                                      {13, "W"},
                                                      {7, "X"},
                                                      {16, "Y"},
                                                      {6, "Z"},
                                                      // Digits
                                                      {18, "1"},
                                                      {19, "2"},
                                                      {20, "3"},
                                                      {21, "4"},
                                                      {23, "5"},
                                                      {22, "6"},
                                                      {26, "7"},
                                                      {28, "8"},
                                                      {25, "9"},
                                                      {29, "0"},
                                                      // Punctuation
                                                      {24, "+"},
                                                      {27, "\u2212"},
                                                      {33, "["},
                                                      {30, "]"},
                                                      {41, ";"},
                                                      {39, "'"},
                                                      {43, ","},
                                                      {47, "."},
                                                      {44, "/"},
                                                      {42, "\\"},
                                                      {50, "`"},
                                                      // Other keys
                                                      {36, "↩"},
                                                      {76, "Enter"},
                                                      {48, "Tab"},
                                                      {49, "Space"},
                                                      {51, "Delete"},
                                                      {53, "Esc"},
                                                      {117, "Del"},
                                                      {123, "←"},
                                                      {124, "→"},
                                                      {125, "↓"},
                                                      {126, "↑"},
                                                      {116, "Page Up"},
                                                      {121, "Page Down"},
                                                      {115, "Home"},
                                                      {119, "End"},
                                                      {114, "Help"},
                                                      // Function keys
                                                      {122, "F1"},
                                                      {120, "F2"},
                                                      {99, "F3"},
                                                      {118, "F4"},
                                                      {96, "F5"},
                                                      {97, "F6"},
                                                      {98, "F7"},
                                                      {100, "F8"},
                                                      {101, "F9"},
                                                      {109, "F10"},
                                                      {103, "F11"},
                                                      {111, "F12"},
                                                      {105, "F13"},
                                                      {107, "F14"},
                                                      {113, "F15"},
                                                      {106, "F16"},
                                                      {64, "F17"},
                                                      {79, "F18"},
                                                      {80, "F19"},
                                                      {90, "F20"},
                                                      // Keypad
                                                      {69, "Keypad +"},
                                                      {78, "Keypad \u2212"},
                                                      {67, "Keypad ×"},
                                                      {75, "Keypad ÷"},
                                                      {65, "Keypad ."},
                                                      {81, "Keypad ="},
                                                      {82, "Keypad 0"},
                                                      {83, "Keypad 1"},
                                                      {84, "Keypad 2"},
                                                      {85, "Keypad 3"},
                                                      {86, "Keypad 4"},
                                                      {87, "Keypad 5"},
                                                      {88, "Keypad 6"},
                                                      {89, "Keypad 7"},
                                                      {91, "Keypad 8"},
                                                      {92, "Keypad 9"}};
    // C++ initialises a function-local static once even under concurrent first calls, so every
    // caller gets the same map.
    return table;
}

std::string name(int64_t code) {
    // Both calls to names() return the same static map, so comparing the iterator against its end
    // is valid.
    auto found = names().find(code);
    if (found != names().end()) return found->second;
    // Code 130, which has no entry, gives "Key 130". A negative code keeps its sign, for example
    // "Key -1".
    return "Key " + std::to_string(code);
}

}  // namespace corvalen::KeyNames
