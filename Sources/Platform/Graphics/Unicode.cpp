/*
 * Converts between UTF-8 and code points with ICU's macros, putting U+FFFD in place of whatever
 * cannot be converted, and counts UTF-16 units.
 */
#include "Platform/Graphics/Unicode.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace corvalen {

std::u32string decodeUTF8(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t index = 0; index < length;) {
        UChar32 character;
        // U8_NEXT moves `index` past a rejected sequence and gives a negative character for it.
        U8_NEXT(bytes, index, length, character);
        result.push_back(character < 0 ? U'\uFFFD' : static_cast<char32_t>(character));
    }
    return result;
}

std::string encodeUTF8(std::u32string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char32_t character : text) {
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        UBool failed = false;
        U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(character), failed);
        // Surrogates and values above U+10FFFF fail to append and get a fixed replacement sequence
        // instead.
        if (failed) {
            result += "\xEF\xBF\xBD";
            continue;
        }
        result.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return result;
}

std::size_t utf16Length(std::u32string_view text) {
    std::size_t length = 0;
    // Two units for characters above U+FFFF and one otherwise, so "a😀" counts 3.
    for (char32_t character : text) length += U16_LENGTH(static_cast<UChar32>(character));
    return length;
}

}  // namespace corvalen
