#include "CorvalenCore/Text.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/numberformatter.h>
#include <unicode/regex.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace corvalen::text {

namespace {

icu::StringPiece piece(std::string_view utf8) { return {utf8.data(), static_cast<int32_t>(utf8.size())}; }

std::string toUTF8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The first code point of a text and its length in bytes; ill-formed bytes read as U+FFFD.
struct CodePoint {
    UChar32 value = 0;
    size_t length = 0;
};

CodePoint firstCodePoint(std::string_view utf8) {
    int32_t offset = 0;
    UChar32 value = 0;
    U8_NEXT(utf8.data(), offset, static_cast<int32_t>(utf8.size()), value);
    return {value < 0 ? 0xFFFD : value, static_cast<size_t>(offset)};
}

// One character iterator per thread: creating one loads rules, and an iterator
// holds the text it walks, so it cannot be shared.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// The thread's character iterator walking `utf8` for as long as this lives.
class CharacterWalk {
public:
    explicit CharacterWalk(std::string_view utf8) : iterator(characterIterator()) {
        if (!iterator) return;
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
        iterator->setText(&text, status);
        if (U_FAILURE(status)) iterator = nullptr;
    }
    ~CharacterWalk() { utext_close(&text); }
    CharacterWalk(const CharacterWalk&) = delete;
    CharacterWalk& operator=(const CharacterWalk&) = delete;

    // Null when no iterator could be made; callers then walk code points.
    icu::BreakIterator* get() const { return iterator; }

private:
    UText text = UTEXT_INITIALIZER;
    icu::BreakIterator* iterator;
};

// Whether a code point neither joins nor extends its neighbours: no mark, joiner,
// Hangul jamo, regional indicator or prepended sign. Between two such code
// points lies a character boundary, but for a carriage return and its line feed.
bool standsAlone(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
        case U_GCB_OTHER:
        case U_GCB_CONTROL:
        case U_GCB_CR:
        case U_GCB_LF: return true;
        default: return false;
    }
}

// The byte ranges of the code points of a text in which every code point stands
// alone (with "\r\n" as one), or none when some does not or a byte is ill-formed.
template <class Visit>
bool forEachLoneCodePoint(std::string_view utf8, Visit visit) {
    const auto size = static_cast<int32_t>(utf8.size());
    for (int32_t at = 0; at < size;) {
        UChar32 c = 0;
        U8_NEXT(utf8.data(), at, size, c);
        if (c < 0 || !standsAlone(c)) return false;
    }
    for (size_t start = 0; start < utf8.size();) {
        size_t end =
            utf8.substr(start, 2) == "\r\n" ? start + 2 : start + firstCodePoint(utf8.substr(start)).length;
        visit(start, end);
        start = end;
    }
    return true;
}

// Calls `visit(start, end)` for each character's byte range, in order.
template <class Visit>
void forEachCharacter(std::string_view utf8, Visit visit) {
    if (isASCII(utf8)) {
        for (size_t i = 0; i < utf8.size(); ++i) {
            size_t end = utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? i + 2 : i + 1;
            visit(i, end);
            i = end - 1;
        }
        return;
    }
    // Checking first is cheaper than the break iterator's rules for most texts.
    if (forEachLoneCodePoint(utf8, visit)) return;
    CharacterWalk walk(utf8);
    if (icu::BreakIterator* iterator = walk.get()) {
        int32_t start = iterator->first();
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
             start = end, end = iterator->next())
            visit(static_cast<size_t>(start), static_cast<size_t>(end));
        return;
    }
    for (size_t start = 0; start < utf8.size();) {
        size_t end = start + firstCodePoint(utf8.substr(start)).length;
        visit(start, end);
        start = end;
    }
}

using CaseMapping = void (*)(const char*, uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*,
                             UErrorCode&);

std::string mapped(std::string_view utf8, CaseMapping mapping) {
    std::string result;
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(utf8.size()));
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale is the root locale: no Turkish dotless i, no Lithuanian accents.
    mapping("", 0, piece(utf8), sink, nullptr, status);
    return U_SUCCESS(status) ? result : std::string(utf8);
}

// Shared by isUppercase and isLowercase: a character is in a case when it has the
// case property outright, or when mapping it to that case leaves it unchanged
// while it is cased or mapping it to the other case changes it.
struct CaseTest {
    UProperty caseProperty;
    UProperty changesToSameCase;
    UProperty changesToOtherCase;
    std::string (*toSameCase)(std::string_view);
    std::string (*toOtherCase)(std::string_view);
};

bool isInCase(std::string_view character, const CaseTest& test) {
    CodePoint first = firstCodePoint(character);
    // One code point: its properties say the same as its mappings, without mapping.
    if (first.length == character.size())
        return u_hasBinaryProperty(first.value, test.caseProperty) ||
               (!u_hasBinaryProperty(first.value, test.changesToSameCase) &&
                (u_hasBinaryProperty(first.value, UCHAR_CASED) ||
                 u_hasBinaryProperty(first.value, test.changesToOtherCase)));
    return test.toSameCase(character) == character && test.toOtherCase(character) != character;
}

}  // namespace

bool isASCII(std::string_view utf8) {
    return std::all_of(utf8.begin(), utf8.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool isValidUTF8(std::string_view utf8) {
    if (isASCII(utf8)) return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

namespace {

// The code point at byte `at` of `utf8` and its length in bytes, negative for an
// ill-formed sequence. No sequence is longer than four bytes, so any text will do.
CodePoint codePointAt(std::string_view utf8, size_t at) {
    const std::string_view rest = utf8.substr(at, 4);
    int32_t offset = 0;
    UChar32 value = 0;
    U8_NEXT(rest.data(), offset, static_cast<int32_t>(rest.size()), value);
    return {value, static_cast<size_t>(offset)};
}

}  // namespace

std::string validUTF8(std::string_view utf8) {
    if (isValidUTF8(utf8)) return std::string(utf8);
    std::string valid;
    valid.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            valid += utf8[at++];
            continue;
        }
        const CodePoint next = codePointAt(utf8, at);
        valid += next.value < 0 ? "\uFFFD" : utf8.substr(at, next.length);
        at += next.length;
    }
    return valid;
}

std::string_view leadingCodePoints(std::string_view utf8, size_t count) {
    size_t at = 0;
    for (size_t taken = 0; taken < count && at < utf8.size(); ++taken)
        at += static_cast<unsigned char>(utf8[at]) < 0x80 ? 1 : codePointAt(utf8, at).length;
    return utf8.substr(0, at);
}

std::vector<std::string_view> characterViews(std::string_view utf8) {
    std::vector<std::string_view> views;
    views.reserve(utf8.size());
    forEachCharacter(utf8,
                     [&](size_t start, size_t end) { views.push_back(utf8.substr(start, end - start)); });
    return views;
}

std::vector<std::string> characters(std::string_view utf8) {
    std::vector<std::string> result;
    forEachCharacter(utf8,
                     [&](size_t start, size_t end) { result.emplace_back(utf8.substr(start, end - start)); });
    return result;
}

size_t characterCount(std::string_view utf8) {
    size_t count = 0;
    forEachCharacter(utf8, [&](size_t, size_t) { ++count; });
    return count;
}

std::string_view firstCharacter(std::string_view utf8) {
    if (utf8.size() < 2 || isCharacterBoundary(utf8, 1)) return utf8.substr(0, 1);
    CharacterWalk walk(utf8);
    if (icu::BreakIterator* iterator = walk.get()) {
        int32_t end = iterator->following(0);
        return utf8.substr(0, end == icu::BreakIterator::DONE ? utf8.size() : size_t(end));
    }
    return utf8.substr(0, firstCodePoint(utf8).length);
}

bool isCharacterBoundary(std::string_view utf8, size_t offset) {
    if (offset == 0 || offset >= utf8.size()) return offset == 0 || offset == utf8.size();
    if (isContinuationByte(utf8[offset])) return false;
    auto before = static_cast<unsigned char>(utf8[offset - 1]);
    auto after = static_cast<unsigned char>(utf8[offset]);
    // Two ASCII characters always part, except a carriage return and its line feed.
    if (before < 0x80 && after < 0x80) return !(before == '\r' && after == '\n');
    int32_t at = static_cast<int32_t>(offset);
    UChar32 next = 0, previous = 0;
    U8_NEXT(utf8.data(), at, static_cast<int32_t>(utf8.size()), next);
    at = static_cast<int32_t>(offset);
    U8_PREV(utf8.data(), 0, at, previous);
    if (next >= 0 && previous >= 0 && standsAlone(next) && standsAlone(previous))
        return !(previous == '\r' && next == '\n');
    CharacterWalk walk(utf8);
    if (icu::BreakIterator* iterator = walk.get()) return iterator->isBoundary(static_cast<int32_t>(offset));
    return true;
}

bool startsWith(std::string_view utf8, std::string_view prefix) {
    return utf8.starts_with(prefix) && isCharacterBoundary(utf8, prefix.size());
}

bool isLetter(std::string_view character) {
    if (character.empty()) return false;
    if (character.size() == 1 && isASCII(character))
        return ascii::isUpper(character[0]) || ascii::isLower(character[0]);
    return u_hasBinaryProperty(firstCodePoint(character).value, UCHAR_ALPHABETIC);
}

bool isNumber(std::string_view character) {
    if (character.empty()) return false;
    if (character.size() == 1 && isASCII(character)) return ascii::isDigit(character[0]);
    return u_getIntPropertyValue(firstCodePoint(character).value, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetterOrNumber(std::string_view character) { return isLetter(character) || isNumber(character); }

bool isWhitespace(std::string_view character) {
    if (character.empty()) return false;
    if (static_cast<unsigned char>(character[0]) < 0x80) return ascii::isWhitespace(character[0]);
    return u_hasBinaryProperty(firstCodePoint(character).value, UCHAR_WHITE_SPACE);
}

bool isUppercase(std::string_view character) {
    if (character.empty()) return false;
    if (character.size() == 1 && isASCII(character)) return ascii::isUpper(character[0]);
    static constexpr CaseTest upper{UCHAR_UPPERCASE, UCHAR_CHANGES_WHEN_UPPERCASED,
                                    UCHAR_CHANGES_WHEN_LOWERCASED, uppercased, lowercased};
    return isInCase(character, upper);
}

bool isLowercase(std::string_view character) {
    if (character.empty()) return false;
    if (character.size() == 1 && isASCII(character)) return ascii::isLower(character[0]);
    static constexpr CaseTest lower{UCHAR_LOWERCASE, UCHAR_CHANGES_WHEN_LOWERCASED,
                                    UCHAR_CHANGES_WHEN_UPPERCASED, lowercased, uppercased};
    return isInCase(character, lower);
}

std::string lowercased(std::string_view utf8) {
    if (isASCII(utf8)) {
        std::string result(utf8);
        std::ranges::transform(result, result.begin(), ascii::lowercased);
        return result;
    }
    return mapped(utf8, icu::CaseMap::utf8ToLower);
}

std::string uppercased(std::string_view utf8) {
    if (isASCII(utf8)) {
        std::string result(utf8);
        std::ranges::transform(result, result.begin(), ascii::uppercased);
        return result;
    }
    return mapped(utf8, icu::CaseMap::utf8ToUpper);
}

std::string folded(std::string_view utf8) {
    if (isASCII(utf8)) return lowercased(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return lowercased(utf8);

    icu::UnicodeString text = icu::UnicodeString::fromUTF8(piece(utf8));
    // Folding first: it can itself produce marks ("ǰ" folds to "j" and a caron).
    text.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString decomposed = decompose->normalize(text, status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        i += U16_LENGTH(c);
    }
    icu::UnicodeString recomposed = compose->normalize(bare, status);
    return U_SUCCESS(status) ? toUTF8(recomposed) : lowercased(utf8);
}

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

std::optional<Regex> Regex::make(std::string_view pattern) {
    UParseError where;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(piece(pattern)), 0, where, status));
    if (U_FAILURE(status) || !compiled) return std::nullopt;
    return Regex(std::make_shared<const Compiled>(Compiled{std::move(compiled)}));
}

bool Regex::matches(std::string_view utf8) const {
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(piece(utf8));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->pattern->matcher(input, status));
    if (U_FAILURE(status)) return false;
    const bool whole = matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

std::string Regex::replacingMatches(std::string_view utf8, std::string_view replacement) const {
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(piece(utf8));
    const icu::UnicodeString literal = icu::UnicodeString::fromUTF8(piece(replacement));
    UErrorCode status = U_ZERO_ERROR;
    // A matcher per call: the compiled pattern is shared, a matcher holds its input.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->pattern->matcher(input, status));
    if (U_FAILURE(status)) return std::string(utf8);
    icu::UnicodeString result;
    int32_t copied = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        int32_t start = matcher->start(status);
        result.append(input, copied, start - copied).append(literal);
        copied = matcher->end(status);
    }
    if (U_FAILURE(status)) return std::string(utf8);
    result.append(input, copied, input.length() - copied);
    return toUTF8(result);
}

std::string formattedDate(double date, std::string_view pattern, std::string_view timeZoneIdentifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(piece(pattern)), icu::Locale("en_US_POSIX"),
                                 status);
    if (U_FAILURE(status)) return {};
    format.adoptTimeZone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(piece(timeZoneIdentifier))));
    icu::UnicodeString result;
    format.format(date * 1000, result);
    return toUTF8(result);
}

std::string systemTimeZoneIdentifier() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    return zone ? toUTF8(zone->getID(id)) : "UTC";
}

std::string formattedInteger(int64_t value, std::string_view locale) {
    icu::Locale chosen =
        locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(chosen).formatInt(value, status).toString(status);
    return U_SUCCESS(status) ? toUTF8(text) : std::to_string(value);
}

}  // namespace corvalen::text
