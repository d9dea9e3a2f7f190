/*
 * Pins the text helpers used by the summary and search code: splitting into user-perceived
 * characters, per-character Unicode properties, case mapping without locale, accent folding, a
 * regex wrapper with literal replacement, date and grouped-integer formatting, UTF-8 repair, and
 * cutting a text to a number of code points. Ill-formed bytes run through most of the tests, and
 * each helper is expected to treat a broken byte or sequence as a unit of its own rather than fail
 * or read past the end.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Text.h"
#include "CorvalenCoreTests/CoreTesting.h"
#include "Shared/HostileTitles.h"

using namespace corvalen;
using std::string;
using std::vector;

namespace {
// Two code points and three bytes that make one character.
const string decomposedE = "e\u0301";
}

TEST(TextCharacters, AreUserPerceivedCharacters) {
    // A family joined by zero width joiners and a two-letter regional-indicator flag are each one
    // character despite several code points.
    const string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const string flag = "\U0001F1E9\U0001F1EA";
    EXPECT_EQ(text::characters("x" + decomposedE + family + flag),
              (vector<string>{"x", decomposedE, family, flag}));
    // CR LF is one character, as are a Hangul leading consonant followed by a vowel jamo and a
    // precomposed syllable.
    EXPECT_EQ(text::characters("\u03B1\r\n\u1100\u1161\uAC00"),
              (vector<string>{"\u03B1", "\r\n", "\u1100\u1161", "\uAC00"}));
    EXPECT_EQ(text::characters("ab\r\nc"), (vector<string>{"a", "b", "\r\n", "c"}));  // all ASCII
    EXPECT_EQ(text::firstCharacter(decomposedE + "x"), decomposedE);
    // Ill-formed bytes are characters of their own, never read past the end.
    EXPECT_EQ(text::characterCount("a\xC3"), 2u);
    EXPECT_EQ(text::characterCount("\xFF\xFE"), 2u);
    // Prefixes end on character boundaries.
    EXPECT_TRUE(text::startsWith(decomposedE + "t", decomposedE));
    EXPECT_TRUE(text::startsWith("\u03B1\u03B2", "\u03B1"));
    // Each part ends inside a character of whole, so it is no prefix even though its bytes are.
    for (auto [whole, part] : {std::pair{decomposedE + "t", string("e")},
                               {"a\r\n", "a\r"},
                               {"\u1100\u1161", "\u1100"},
                               {flag, "\U0001F1E9"}})
        EXPECT_FALSE(text::startsWith(whole, part)) << whole;
}

TEST(TextProperties, JudgeOneCharacter) {
    struct Row {
        const char* character;
        bool letter, number, space, upper, lower;
    };
    // Titlecase U+01C5 is a letter but neither upper nor lower; Roman numeral four is a letter, a
    // number and uppercase; a zero width space is not whitespace, and the empty string is false
    // for every property.
    const Row rows[] = {
        {"E\u0301", true, false, false, true, false},  {"e\u0301", true, false, false, false, true},
        {"\u5B57", true, false, false, false, false},  {"\u01C5", true, false, false, false, false},
        {"\u00BD", false, true, false, false, false},  {"\u2163", true, true, false, true, false},
        {"\r\n", false, false, true, false, false},    {"\u3000", false, false, true, false, false},
        {"\u200B", false, false, false, false, false}, {"", false, false, false, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text::isLetter(row.character), row.letter) << row.character;
        EXPECT_EQ(text::isNumber(row.character), row.number) << row.character;
        EXPECT_EQ(text::isWhitespace(row.character), row.space) << row.character;
        EXPECT_EQ(text::isUppercase(row.character), row.upper) << row.character;
        EXPECT_EQ(text::isLowercase(row.character), row.lower) << row.character;
    }
}

TEST(TextCase, MapsFullyWithoutLocaleAndFoldsAccents) {
    EXPECT_EQ(text::lowercased("\u0130stanbul"), "i\u0307stanbul");                       // no Turkish rules
    EXPECT_EQ(text::lowercased("\u039F\u0394\u039F\u03A3"), "\u03BF\u03B4\u03BF\u03C2");  // final sigma
    // Full case mapping can lengthen text: ß becomes SS.
    EXPECT_EQ(text::uppercased("stra\u00DFe"), "STRASSE");
    // folded lowercases, drops combining marks and expands ß, so E plus a combining acute folds to
    // plain e.
    EXPECT_EQ(text::folded("CAFE\u0301"), "cafe");
    EXPECT_EQ(text::folded("\u00C5ngstr\u00F6m Stra\u00DFe"), "angstrom strasse");
    EXPECT_EQ(text::folded("\u00F8"), "\u00F8");  // a letter of its own, not an accented o
}

TEST(TextRegex, ReplacesLiterallyWithLookbehind) {
    // An optional tilde, a slash, a character that is neither space nor slash, then any non-space;
    // the lookbehind keeps a slash after a word character, dot or colon from starting a match, so
    // x/y stays.
    auto path = text::Regex::make(R"((?<![\w.:])~?/[^\s/]\S*)");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->replacingMatches("open ~/a/b and x/y and /tmp/z", "<path>"),
              "open <path> and x/y and <path>");
    auto digits = text::Regex::make("[0-9]+");
    // The replacement goes in literally, with $0 and the backslash not expanded, and matching
    // still lines up after the multi-byte quotes and ä.
    EXPECT_EQ(digits->replacingMatches("\u201Cn\u00E4\u201D 1 b22", "$0\\"),
              "\u201Cn\u00E4\u201D $0\\ b$0\\");
    // Empty matches advance instead of looping.
    EXPECT_EQ(text::Regex::make("x*")->replacingMatches("ab", "-"), "-a-b-");
    EXPECT_FALSE(text::Regex::make("(unclosed"));
}

TEST(TextFormatting, DatesInTheFixedLocaleAndGivenZoneAndGroupedIntegers) {
    const char* pattern = "yyyy-MM-dd HH:mm ZZZZZ";
    // Berlin is one hour ahead and St. John's three and a half hours behind; an unknown zone falls
    // back to UTC, shown as Z.
    EXPECT_EQ(text::formattedDate(evening, pattern, "Europe/Berlin"), "2026-12-04 23:47 +01:00");
    EXPECT_EQ(text::formattedDate(evening, pattern, "America/St_Johns"), "2026-12-04 19:17 -03:30");
    EXPECT_EQ(text::formattedDate(evening, pattern, "No/Such_Zone"), "2026-12-04 22:47 Z");
    // Grouping separators come from the given locale, and the most negative int64 must print in
    // full.
    EXPECT_EQ(text::formattedInteger(1234567, "de_DE"), "1.234.567");
    EXPECT_EQ(text::formattedInteger(INT64_MIN, "en_US"), "-9,223,372,036,854,775,808");
}

// Another application's bytes become text: each broken sequence one U+FFFD, everything
// well formed (U+FFFD itself included) kept as it was.
TEST(TextValidUTF8, ReplacesBrokenSequencesAndKeepsTheRest) {
    for (const string& good : {string(), string("Inbox"), string("caf\u00E9 \U0001F600"), string("\uFFFD")})
        EXPECT_EQ(text::validUTF8(good), good);
    // A lone continuation byte becomes one U+FFFD, and the bytes around it stay.
    EXPECT_EQ(text::validUTF8("a\x80"
                              "b"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(text::validUTF8("\xE2\x82"), "\uFFFD");  // a euro sign cut short
    // The cut-short three-byte sequence gives a single replacement for its two bytes, and the x
    // after it is kept.
    EXPECT_EQ(text::validUTF8("\xE2\x82x\xFF"), "\uFFFDx\uFFFD");
    // An overlong encoding, a UTF-16 surrogate and a code point above U+10FFFF are rejected; each
    // result must be valid, hold a replacement and stay unchanged when repaired again.
    for (const string& bad : {string("\xC0\xAF"), string("\xED\xA0\x80"), string("\xF4\x90\x80\x80"),
                              samples::randomBytesTitle(3), samples::malformedTitle()}) {
        const string valid = text::validUTF8(bad);
        EXPECT_TRUE(text::isValidUTF8(valid));
        EXPECT_NE(valid.find("\uFFFD"), string::npos);
        EXPECT_EQ(text::validUTF8(valid), valid);
    }
}

// The start of a text, counted in code points, never cut inside one; an ill-formed
// byte counts as one.
TEST(TextLeadingCodePoints, CountCodePointsNotBytesOrCharacters) {
    EXPECT_EQ(text::leadingCodePoints("Inbox"), "Inbox");
    // The default limit is 512 code points: 600 ASCII letters keep 512 bytes, and 600 é of two
    // bytes each keep 1024.
    EXPECT_EQ(text::leadingCodePoints(string(600, 'a')), string(512, 'a'));
    string accents;
    for (int i = 0; i < 600; ++i) accents += "\u00E9";
    EXPECT_EQ(text::leadingCodePoints(accents), accents.substr(0, 1024));
    const string marks = samples::stackedMarksTitle();
    // The expected size counts one single-byte base followed by 511 two-byte marks.
    EXPECT_EQ(text::leadingCodePoints(marks).size(), 1 + 511 * 2u);
    // Each 0xFF byte is one code point of its own, so 512 bytes remain.
    EXPECT_EQ(text::leadingCodePoints(string(600, '\xFF')).size(), 512u);
    // With a limit of 3 the four-byte emoji counts once.
    EXPECT_EQ(text::leadingCodePoints("ab\U0001F600c", 3), "ab\U0001F600");
    // The truncated sequence E2 82 is kept whole and counted once, so a limit of 2 ends just
    // before b.
    EXPECT_EQ(text::leadingCodePoints("a\xE2\x82"
                                      "bc",
                                      2),
              "a\xE2\x82");
}
