#pragma once

// Conversions between the UTF-8 that the stand-in keeps and the code points and
// UTF-16 units that text measurement and attributed-text ranges count in.

#include <string>
#include <string_view>

namespace corvalen {

// Invalid bytes become U+FFFD, one per byte sequence the decoder rejects.
std::u32string decodeUTF8(std::string_view text);
std::string encodeUTF8(std::u32string_view text);

// The number of UTF-16 units `text` has.
std::size_t utf16Length(std::u32string_view text);

}  // namespace corvalen
