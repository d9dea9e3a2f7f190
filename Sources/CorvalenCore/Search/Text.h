#pragma once

// UTF-8 text as the user sees it: user-perceived characters (grapheme clusters),
// their Unicode properties, case mapping and folding.
//
// Every function takes and returns UTF-8. Plain ASCII never reaches ICU, so the
// common case of searching English names stays cheap. Invalid UTF-8 is read as
// U+FFFD wherever a code point is needed, never trusted or crashed on.
// All functions are safe to call from several threads at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen::text {

// Whether every byte is ASCII, so that bytes are characters (but for "\r\n",
// which is one character) and case mapping is per byte.
bool isASCII(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no stray, truncated or overlong sequence,
// no surrogate).
bool isValidUTF8(std::string_view utf8);

// `utf8` with one U+FFFD for each ill-formed sequence (the bytes up to where it
// breaks). Text from other applications is made so where it is read, so that what is
// searched, shown and stored is text.
std::string validUTF8(std::string_view utf8);

// How much of a title, a name or a query takes part in matching, ranking and
// measuring; the rest is not searched. So the cost of a key press does not depend on
// what other applications put in their titles.
inline constexpr size_t searchedCodePoints = 512;

// The first `count` code points of `utf8`, whole (an ill-formed sequence counts as one).
std::string_view leadingCodePoints(std::string_view utf8, size_t count = searchedCodePoints);

// Classes and case of one ASCII byte, for the paths that walk plain ASCII text
// byte by byte; every other byte is in none of the classes and keeps its case.
namespace ascii {
constexpr bool isUpper(char byte) { return byte >= 'A' && byte <= 'Z'; }
constexpr bool isLower(char byte) { return byte >= 'a' && byte <= 'z'; }
constexpr bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }
constexpr bool isLetterOrDigit(char byte) { return isUpper(byte) || isLower(byte) || isDigit(byte); }
constexpr bool isWhitespace(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }
constexpr char lowercased(char byte) { return isUpper(byte) ? char(byte - 'A' + 'a') : byte; }
constexpr char uppercased(char byte) { return isLower(byte) ? char(byte - 'a' + 'A') : byte; }
}  // namespace ascii

// The user-perceived characters of a text, in order.
std::vector<std::string> characters(std::string_view utf8);

// The same characters as views into `utf8`, which must outlive them.
std::vector<std::string_view> characterViews(std::string_view utf8);

size_t characterCount(std::string_view utf8);

// The first user-perceived character of a text; empty for an empty text.
std::string_view firstCharacter(std::string_view utf8);

// Whether a user-perceived character starts at byte offset `offset` of `utf8`
// (the start and the end of the text both count).
bool isCharacterBoundary(std::string_view utf8, size_t offset);

// Whether `utf8` begins with the whole characters of `prefix`: "e" is no prefix
// of an "é" spelled as "e" and a combining accent.
bool startsWith(std::string_view utf8, std::string_view prefix);

// Properties of one user-perceived character, judged by its first code point as
// the platform's character properties are. An empty text has none of them.
bool isLetter(std::string_view character);          // Alphabetic
bool isNumber(std::string_view character);          // any numeric type
bool isLetterOrNumber(std::string_view character);  // what the searches make words of
bool isWhitespace(std::string_view character);      // White_Space
bool isUppercase(std::string_view character);
bool isLowercase(std::string_view character);

// Full Unicode case mapping with no locale's special rules ("ß" upper-cases to "SS").
std::string lowercased(std::string_view utf8);
std::string uppercased(std::string_view utf8);

// Case- and diacritic-insensitive form for comparing: case folded, accents and
// other non-spacing marks removed, recomposed. "Café" and "CAFE" both give "cafe".
std::string folded(std::string_view utf8);

// A compiled regular expression in ICU syntax (lookbehind included). Copies share
// the compiled form, which any number of threads may use at once.
class Regex {
public:
    // Absent when the pattern is not a valid expression.
    static std::optional<Regex> make(std::string_view pattern);

    // Whether the whole of `utf8` matches.
    bool matches(std::string_view utf8) const;

    // `utf8` with every match replaced by `replacement`, taken literally.
    std::string replacingMatches(std::string_view utf8, std::string_view replacement) const;

private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> program) : compiled(std::move(program)) {}
    std::shared_ptr<const Compiled> compiled;
};

// `date` (seconds since 1970) written with a date `pattern` ("yyyy-MM-dd HH:mm")
// in the "en_US_POSIX" locale, so neither the user's language nor calendar changes
// it, in the time zone with this identifier (an unknown one is UTC).
std::string formattedDate(double date, std::string_view pattern, std::string_view timeZoneIdentifier);

// The identifier of the system's time zone, such as "Europe/Berlin".
std::string systemTimeZoneIdentifier();

// A whole number with the grouping separators of a locale ("1,234" in "en_US",
// "1.234" in "de_DE"); the empty locale means the user's.
std::string formattedInteger(int64_t value, std::string_view locale = {});

}  // namespace corvalen::text
