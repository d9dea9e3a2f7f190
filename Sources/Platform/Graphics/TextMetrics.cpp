/*
 * Measures text from a fixed per-character width table, not a font engine, and derives truncation
 * and wrapping from those widths. ems() gives a character's width in ems, and advance() and
 * measure() scale it by point size and weight factor. truncate() keeps as many whole characters as
 * fit around an ellipsis. wrapped() fills lines word by word and cuts between characters when a
 * word is too long. isCutPoint() keeps both from splitting a zero-width mark from the character
 * before it.
 */
#include "Platform/Graphics/TextMetrics.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "Platform/Graphics/Unicode.h"

namespace corvalen {

namespace {

constexpr char32_t ellipsis = U'\u2026';

// The table of TextMetrics.h for ASCII, in ems of a regular-weight font.
constexpr std::array<double, 128> asciiEms = [] {
    std::array<double, 128> table{};
    // Later loops overwrite earlier ones, so order matters: 'i' gets 0.54, then 0.26, and '-' gets
    // 0.5, then 0.36. Codes below 0x20 and 0x7F stay 0.
    for (char32_t c = 0x21; c < 0x7F; ++c) table[c] = 0.5;  // punctuation and symbols
    for (char32_t c = U'a'; c <= U'z'; ++c) table[c] = 0.54;
    for (char32_t c = U'A'; c <= U'Z'; ++c) table[c] = 0.68;
    for (char32_t c = U'0'; c <= U'9'; ++c) table[c] = 0.6;
    for (char32_t c : std::u32string_view(U"iljI.,:;'!|`")) table[c] = 0.26;
    for (char32_t c : std::u32string_view(U"ftr()[]{}/\\-")) table[c] = 0.36;
    table[U'm'] = table[U'w'] = 0.86;
    table[U'M'] = table[U'W'] = 0.92;
    table[U' '] = 0.28;
    return table;
}();

double ems(char32_t character) {
    // Example: "Hi" is 0.68 + 0.26 = 0.94 em, which is 9.4 points at 10 points with weight factor
    // 1.
    if (character < asciiEms.size()) return asciiEms[character];
    const auto c = static_cast<UChar32>(character);
    if (character == U'\u00A0') return 0.28;
    switch (u_charType(c)) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_FORMAT_CHAR:
        case U_CONTROL_CHAR: return 0.0;
        default: break;
    }
    const auto eastAsian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH ||
        u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
        return 1.0;
    if (u_isupper(c)) return 0.68;
    if (u_islower(c)) return 0.54;
    return 0.72;
}

double weightFactor(const NSFont& font) { return 1 + 0.2 * font.weight(); }

double measure(std::u32string_view text, const NSFont& font) {
    double total = 0;
    for (char32_t character : text) total += ems(character);
    return total * font.pointSize() * weightFactor(font);
}

// Whether a cut may fall right before `index`: never in front of a zero-width mark,
// which belongs to the character before it.
bool isCutPoint(std::u32string_view text, std::size_t index) {
    return index == 0 || index >= text.size() || ems(text[index]) > 0 || text[index] == U' ';
}

std::u32string truncate(std::u32string_view text, const NSFont& font, double width, NSLineBreakMode mode) {
    const std::size_t count = text.size();
    // ends[i]: the width of the first i characters, so any head or tail measures at once.
    std::vector<double> ends(count + 1, 0.0);
    for (std::size_t index = 0; index < count; ++index)
        ends[index + 1] = ends[index] + TextMetrics::advance(text[index], font);
    const double mark = TextMetrics::advance(ellipsis, font);
    // Keep as many characters as fit, taking them from the kept end(s) one at a time.
    std::size_t bestHead = 0;
    std::size_t bestTail = 0;
    // Tries keeping 1, 2, … characters, never all of them. Each step adds one character, so widths
    // only grow, and the first count that does not fit ends the search. Counts whose cut would
    // fall before a zero-width mark are skipped, not ended on. In the middle mode the head takes
    // the odd one: kept 3 gives head 2 and tail 1.
    for (std::size_t kept = 1; kept < count; ++kept) {
        std::size_t head = 0;
        std::size_t tail = 0;
        switch (mode) {
            case NSLineBreakMode::byTruncatingHead: tail = kept; break;
            case NSLineBreakMode::byTruncatingMiddle:
                head = (kept + 1) / 2;
                tail = kept / 2;
                break;
            default: head = kept; break;
        }
        if (!isCutPoint(text, head) || !isCutPoint(text, count - tail)) continue;
        // Example, tail mode, 10 points, width 20, "Hello": ends are 6.8, 12.2, 14.8, … and the
        // ellipsis is 7.2. Kept 2 gives 12.2 + 7.2 = 19.4; kept 3 gives 22 > 20, so the result is
        // "He…".
        if (ends[head] + mark + (ends[count] - ends[count - tail]) > width) break;
        bestHead = head;
        bestTail = tail;
    }
    // When no character fits, both counts stay 0 and the result is the ellipsis alone, even if it
    // is wider than `width`.
    std::u32string result(text.substr(0, bestHead));
    result.push_back(ellipsis);
    result.append(text.substr(count - bestTail));
    return result;
}

}  // namespace

double TextMetrics::advance(char32_t character, const NSFont& font) {
    return ems(character) * font.pointSize() * weightFactor(font);
}

double TextMetrics::width(std::string_view text, const NSFont& font) {
    return measure(decodeUTF8(text), font);
}

std::string TextMetrics::truncated(std::string_view text, const NSFont& font, double width,
                                   NSLineBreakMode mode) {
    const bool truncates = mode == NSLineBreakMode::byTruncatingHead ||
                           mode == NSLineBreakMode::byTruncatingTail ||
                           mode == NSLineBreakMode::byTruncatingMiddle;
    std::u32string characters = decodeUTF8(text);
    // Non-truncating modes return the text unchanged even when it is too wide. Original bytes come
    // back as given, while a truncated result is re-encoded, so invalid UTF-8 in it turns into
    // U+FFFD.
    if (!truncates || measure(characters, font) <= width) return std::string(text);
    return encodeUTF8(truncate(characters, font, width, mode));
}

std::vector<std::string> TextMetrics::wrapped(std::string_view text, const NSFont& font, double width) {
    std::vector<std::string> lines;
    std::u32string characters = decodeUTF8(text);
    std::u32string_view rest = characters;
    while (true) {
        // LF, CR and U+2028 each end a paragraph, and each paragraph yields at least one line, so
        // an empty paragraph gives an empty line.
        std::size_t end = rest.find_first_of(U"\n\r\u2028");
        std::u32string_view paragraph = rest.substr(0, end);
        std::u32string line;
        auto breakLine = [&] {
            lines.push_back(encodeUTF8(line));
            line.clear();
        };
        for (std::size_t start = 0; start <= paragraph.size();) {
            std::size_t space = std::min(paragraph.find(U' ', start), paragraph.size());
            std::u32string_view word = paragraph.substr(start, space - start);
            start = space + 1;
            // Leading, trailing and repeated spaces give empty words, which are skipped, so a line
            // joins its words with single spaces.
            if (word.empty()) continue;
            std::u32string joined = line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
            // The whole candidate line is measured each time. Example at 10 points, width 12: "ab"
            // is 10.8 and fits, but "ab cd" is 24.4, so "ab" ends its line and "cd" starts the
            // next.
            if (measure(joined, font) <= width) {
                line = std::move(joined);
                continue;
            }
            if (!line.empty()) breakLine();
            // A word wider than the line is broken between characters.
            for (std::size_t index = 0; index < word.size(); ++index) {
                std::u32string longer = line + word[index];
                // A break needs a non-empty line, so a single character wider than `width` still
                // gets a line of its own, and a word that fits alone passes through without
                // breaking.
                if (!line.empty() && measure(longer, font) > width && isCutPoint(word, index)) breakLine();
                line.push_back(word[index]);
            }
        }
        lines.push_back(encodeUTF8(line));
        if (end == std::u32string_view::npos) break;
        rest = rest.substr(end + 1);
    }
    return lines;
}

}  // namespace corvalen
