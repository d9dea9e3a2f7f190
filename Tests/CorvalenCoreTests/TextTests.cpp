#include <thread>

#include <gtest/gtest.h>

#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/Text.h"

using namespace corvalen;
using std::string;
using std::vector;

TEST(TextCharacters, AreUserPerceivedCharacters) {
    const string decomposedE = "e\u0301";
    const string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const string flag = "\U0001F1E9\U0001F1EA";
    // The \r\n pair is one character, so five bytes give four entries.
    EXPECT_EQ(text::characters("ab\r\nc"), (vector<string>{"a", "b", "\r\n", "c"}));
    // The combining accent, the joiner-linked family and the pair of regional indicators each stay
    // whole, so the result has four characters.
    EXPECT_EQ(text::characters("x" + decomposedE + family + flag),
              (vector<string>{"x", decomposedE, family, flag}));
    EXPECT_EQ(text::characterCount(""), 0u);
    // "caf" followed by e and a combining acute is five code points but four characters.
    EXPECT_EQ(text::characterCount("caf" + decomposedE), 4u);
    // Ill-formed bytes are characters of their own, never read past the end.
    EXPECT_EQ(text::characterCount("a\xC3"), 2u);
    // Two bytes that cannot begin a UTF-8 sequence count as one character each.
    EXPECT_EQ(text::characterCount("\xFF\xFE"), 2u);
}

TEST(TextCharacters, PrefixesAndSearchRespectCharacterBoundaries) {
    const string decomposedE = "e\u0301";
    EXPECT_TRUE(text::startsWith("safari", "saf"));
    EXPECT_TRUE(text::startsWith("x", ""));
    // The bytes agree, but "e" is only part of the first character (e plus U+0301), so it is not a
    // prefix.
    EXPECT_FALSE(text::startsWith(decomposedE + "t", "e"));
    // "\r" is half of the \r\n character and so is not a prefix either.
    EXPECT_FALSE(text::startsWith("a\r\n", "a\r"));
    EXPECT_TRUE(text::startsWith(decomposedE + "t", decomposedE));

    EXPECT_EQ(text::characterIndexOf("safari", "ari"), 3u);
    // U+00FC takes two bytes but counts as one character, so "ari" is found at character 5 even
    // though it starts at byte 6.
    EXPECT_EQ(text::characterIndexOf("\u00FCber ari", "ari"), 5u);
    // The first character is e plus the accent, so a lone "e" is only found at index 1.
    EXPECT_EQ(text::characterIndexOf(decomposedE + "e", "e"), 1u);
    // The only "e" lies inside a combined character, so there is no match.
    EXPECT_EQ(text::characterIndexOf(decomposedE, "e"), std::nullopt);
    EXPECT_EQ(text::characterIndexOf("abc", "x"), std::nullopt);
}

TEST(TextProperties, JudgeTheFirstCodePointAndTheCaseMappings) {
    EXPECT_TRUE(text::isLetter("a"));
    EXPECT_TRUE(text::isLetter("\u00E9"));
    EXPECT_TRUE(text::isLetter("\u5B57"));
    // The combining mark does not change the verdict, because only the first code point, the
    // letter e, is tested.
    EXPECT_TRUE(text::isLetter("e\u0301"));
    EXPECT_FALSE(text::isLetter("_"));
    EXPECT_FALSE(text::isLetter("'"));
    // An empty string has no first code point and is not a letter.
    EXPECT_FALSE(text::isLetter(""));

    EXPECT_TRUE(text::isNumber("7"));
    EXPECT_TRUE(text::isNumber("\u00BD"));  // vulgar fraction one half
    EXPECT_TRUE(text::isNumber("\u2163"));  // roman numeral four
    EXPECT_FALSE(text::isNumber("x"));

    EXPECT_TRUE(text::isWhitespace(" "));
    // The \r\n pair counts as white space, like a single space.
    EXPECT_TRUE(text::isWhitespace("\r\n"));
    EXPECT_TRUE(text::isWhitespace("\u00A0"));
    EXPECT_TRUE(text::isWhitespace("\u3000"));
    EXPECT_FALSE(text::isWhitespace("\u200B"));  // zero width space is not white space

    EXPECT_TRUE(text::isUppercase("M"));
    EXPECT_TRUE(text::isUppercase("\u00C9"));
    EXPECT_TRUE(text::isUppercase("E\u0301"));
    EXPECT_FALSE(text::isUppercase("2"));
    EXPECT_FALSE(text::isUppercase("\u01C5"));  // title-case Dz with caron: neither case
    // ß counts as lowercase even though its uppercase form is two letters.
    EXPECT_TRUE(text::isLowercase("\u00DF"));
    EXPECT_TRUE(text::isLowercase("e\u0301"));
    EXPECT_FALSE(text::isLowercase("\u01C5"));
    EXPECT_FALSE(text::isLowercase("-"));
}

TEST(TextCase, MapsFullyWithoutLocaleAndFoldsAccents) {
    EXPECT_EQ(text::lowercased("Activity MONITOR"), "activity monitor");
    EXPECT_EQ(text::lowercased("\u0130stanbul"), "i\u0307stanbul");  // no Turkish rules
    EXPECT_EQ(text::lowercased("\u039F\u0394\u039F\u03A3"), "\u03BF\u03B4\u03BF\u03C2");  // final sigma
    // Full mapping turns ß into SS, so the result is one byte longer than the input.
    EXPECT_EQ(text::uppercased("stra\u00DFe"), "STRASSE");

    // Folding lowercases the text and also drops the accent of a precomposed letter.
    EXPECT_EQ(text::folded("Caf\u00E9"), "cafe");
    // A separate combining accent is dropped as well.
    EXPECT_EQ(text::folded("CAFE\u0301"), "cafe");
    EXPECT_EQ(text::folded("\u00C5ngstr\u00F6m"), "angstrom");
    // ß folds to "ss", the same expansion the uppercase mapping makes.
    EXPECT_EQ(text::folded("Stra\u00DFe"), "strasse");
    // U+01F0 decomposes into j and a combining caron, so folding leaves plain j.
    EXPECT_EQ(text::folded("\u01F0"), "j");
    EXPECT_EQ(text::folded("\u00F8"), "\u00F8");  // a letter of its own, not an accented o
}

TEST(TextThreads, SharedPatternsCalendarsAndIteratorsServeSeveralThreads) {
    // Counted by characters, the sample has 15: each combined letter and the flag count once.
    const string sample = "ca\u0301fe\u0301 \U0001F1E9\U0001F1EA na\u0308ive 42";
    // The compiled pattern and the Calendar are shared by every thread; only the failure counts
    // are kept per thread.
    const auto digits = *text::Regex::make("[0-9]+");
    const Calendar berlin = *Calendar::inTimeZone("Europe/Berlin");
    vector<std::thread> threads;
    // Each thread writes only its own slot, so the counts need no lock.
    vector<int> failures(4);
    for (size_t t = 0; t < failures.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                failures[t] += text::characterCount(sample) != 15;
                // The sample ends in digits, so a correct replacement always ends with "#".
                failures[t] += digits.replacingMatches(sample, "#").ends_with("#") ? 0 : 1;
                failures[t] += berlin.day(1772667000) != Calendar::Day{2026, 3, 5};
            }
        });
    // Every thread is joined before the counts are read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, vector<int>(4, 0));
}

TEST(TextRegex, ReplacesLiterallyWithLookbehind) {
    // The lookbehind rejects a word character, dot or colon just before the path, so "x/y" is left
    // alone while "~/a/b" and "/tmp/z" are each replaced up to the next white space.
    auto path = text::Regex::make(R"((?<![\w.:])~?/[^\s/]\S*)");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->replacingMatches("open ~/a/b and x/y and /tmp/z", "<path>"),
              "open <path> and x/y and <path>");
    // Replacement text is literal: no "$1" or backslash templates.
    auto digits = text::Regex::make("[0-9]+");
    ASSERT_TRUE(digits);
    // Each digit run becomes "$0\" verbatim, with no group substitution or escape processing.
    EXPECT_EQ(digits->replacingMatches("a1b22c", "$0\\"), "a$0\\b$0\\c");
    // Curly quotes and ä before the digit do not shift the match; only the 7 is replaced.
    EXPECT_EQ(digits->replacingMatches("\u201Cn\u00E4\u201D 7", "#"), "\u201Cn\u00E4\u201D #");
    // Empty matches advance instead of looping.
    auto nothing = text::Regex::make("x*");
    ASSERT_TRUE(nothing);
    // x* matches empty before a, before b and at the end, which gives three dashes.
    EXPECT_EQ(nothing->replacingMatches("ab", "-"), "-a-b-");
    // An unbalanced pattern yields an empty result instead of a Regex.
    EXPECT_FALSE(text::Regex::make("(unclosed"));
}

TEST(TextFormatting, DatesUseTheFixedLocaleAndGivenZone) {
    const double evening = 1796424420;  // 2026-12-04 22:47 UTC
    const char* pattern = "yyyy-MM-dd HH:mm ZZZZZ";
    EXPECT_EQ(text::formattedDate(evening, pattern, "Europe/Berlin"), "2026-12-04 23:47 +01:00");
    EXPECT_EQ(text::formattedDate(evening, pattern, "UTC"), "2026-12-04 22:47 Z");
    // A half-hour offset prints with its minutes in the ZZZZZ form.
    EXPECT_EQ(text::formattedDate(evening, pattern, "America/St_Johns"), "2026-12-04 19:17 -03:30");
    // An unknown zone identifier falls back to UTC, which ZZZZZ prints as Z.
    EXPECT_EQ(text::formattedDate(evening, pattern, "No/Such_Zone"), "2026-12-04 22:47 Z");
    EXPECT_FALSE(text::systemTimeZoneIdentifier().empty());

    EXPECT_EQ(text::formattedInteger(1234567, "en_US"), "1,234,567");
    // The locale decides the grouping separator: a comma for en_US, a dot for de_DE.
    EXPECT_EQ(text::formattedInteger(1234567, "de_DE"), "1.234.567");
    EXPECT_EQ(text::formattedInteger(-41, "en_US"), "-41");
    // The most negative 64-bit value must format in full, with its sign and grouping.
    EXPECT_EQ(text::formattedInteger(INT64_MIN, "en_US"), "-9,223,372,036,854,775,808");
}
