/*
 * Tests the fuzzy scorer, its split of names into words, and the app-name scorer that also tries
 * extra names keyed by bundle identifier. The expected numbers fix the bands. 10000 is an equal
 * name, ignoring case and spaces. 9000 is a prefix. 8000 is a word prefix, less 10 per word index.
 * 7000 is initials. 6000 is a substring, less 5 per start offset. 4000 is an in-order subsequence,
 * less 100 per break. Every band below 10000 also subtracts the name length in characters, capped
 * at 60.
 */
#include <string>

#include <gtest/gtest.h>

#include "CorvalenCore/AppNames.h"
#include "CorvalenCore/Fuzzy.h"

using namespace corvalen;
using std::string;
using std::vector;

TEST(FuzzyScore, EachBandScoresAsItsFormula) {
    EXPECT_EQ(Fuzzy::score("Safari", "Safari"), 10000);
    EXPECT_EQ(Fuzzy::score("activity monitor", "Activity Monitor"), 10000);
    EXPECT_EQ(Fuzzy::score("ACTIVITYMONITOR", "Activity Monitor"), 10000);
    // saf is 9000 - 6; studio is 8000 - 10 x 1 - 18; book is 8000 - 10 - 7.
    EXPECT_EQ(Fuzzy::score("saf", "Safari"), 8994);
    EXPECT_EQ(Fuzzy::score("studio", "Visual Studio Code"), 7972);
    EXPECT_EQ(Fuzzy::score("book", "MacBook"), 7983);
    // vsc is 7000 - 18; ari starts at offset 3, so 6000 - 15 - 6.
    EXPECT_EQ(Fuzzy::score("vsc", "Visual Studio Code"), 6982);
    EXPECT_EQ(Fuzzy::score("ari", "Safari"), 5979);
    // s, f and r sit at 0, 2 and 4 of Safari, which makes two breaks: 4000 - 200 - 6.
    EXPECT_EQ(Fuzzy::score("sfr", "Safari"), 3794);
    // The first match of an in-order walk is no break, however late.
    EXPECT_EQ(Fuzzy::score("fi", "Safari"), 4000 - 100 - 6);
}

TEST(FuzzyScore, NoMatchEmptyQueriesAndLongNames) {
    EXPECT_EQ(Fuzzy::score("xyz", "Safari"), std::nullopt);
    EXPECT_EQ(Fuzzy::score("   ", "Safari"), std::nullopt);
    // A whitespace-only query, or one longer than the name, gives no score.
    EXPECT_EQ(Fuzzy::score("safarii", "Safari"), std::nullopt);
    // A name of 100 characters costs what one of 60 costs.
    const string longName = "Zeta" + string(96, 'x');
    EXPECT_EQ(Fuzzy::score("zeta", longName), 9000 - 60);
    EXPECT_EQ(Fuzzy::score("xxz", "Zeta" + string(20, 'x') + "z"), 6000 - 5 * 22 - 25);
    // A word-prefix of word 193 (counted from 0) is still a name match, of word 194 no longer.
    string manyWords;
    for (int i = 0; i < 195; ++i) manyWords += i < 193 ? "a " : "zed ";
    // Capped at 60, word 193 scores 8000 - 1930 - 60 = 6010. After the extra leading word it is
    // word 194, at 6000, and matchesName rejects it.
    EXPECT_TRUE(Fuzzy::matchesName(*Fuzzy::score("zed", manyWords)));
    EXPECT_FALSE(Fuzzy::matchesName(*Fuzzy::score("ari", "Safari")));
    manyWords = "b " + manyWords;
    EXPECT_FALSE(Fuzzy::matchesName(*Fuzzy::score("zed", manyWords)));
}

TEST(FuzzyScore, ComparesWholeCharactersOutsideASCII) {
    const string decomposed = "Cafe\u0301 Noir";
    EXPECT_EQ(Fuzzy::score("caf\u00E9", "Caf\u00E9"), 10000);
    EXPECT_EQ(Fuzzy::score("\u00E9", "\u00C9toile"), 9000 - 6);
    // "e" is not the start of an "e" that carries an accent.
    EXPECT_EQ(Fuzzy::score("cafe", decomposed), std::nullopt);
    EXPECT_EQ(Fuzzy::score("noir", decomposed), 8000 - 10 - 9);
    EXPECT_EQ(Fuzzy::score("\u00FCb", "Zeit\u00FCbersicht"), 6000 - 5 * 4 - 13);
    // Case folding does not expand ß into two letters.
    EXPECT_EQ(Fuzzy::score("STRASSE", "stra\u00DFe"), std::nullopt);
}

TEST(FuzzyWords, SplitAtSeparatorsAndCaseHumps) {
    EXPECT_EQ(Fuzzy::words("MacBook"), (vector<string>{"mac", "book"}));
    // Digits stay with the letters before them; an all-caps run is one word.
    EXPECT_EQ(Fuzzy::words("iTerm2"), (vector<string>{"i", "term2"}));
    EXPECT_EQ(Fuzzy::words("GIMP 2D"), (vector<string>{"gimp", "2d"}));
    EXPECT_EQ(Fuzzy::words("Don't_stop-me now!"), (vector<string>{"don", "t", "stop", "me", "now"}));
    EXPECT_EQ(Fuzzy::words("\u00C9cole\u00C9t\u00E9"), (vector<string>{"\u00E9cole", "\u00E9t\u00E9"}));
    EXPECT_EQ(Fuzzy::words(" -- "), vector<string>{});
    // A separator between a lower and an upper letter is no hump of its own.
    EXPECT_EQ(Fuzzy::words("a.B"), (vector<string>{"a", "b"}));
}

TEST(AppNamesScore, TriesTheExtraNamesOfKnownApplications) {
    // itunes equals an extra name listed for com.apple.Music.
    EXPECT_EQ(AppNames::score("itunes", "Music", "com.apple.Music"), 10000);
    EXPECT_EQ(AppNames::score("task", "Activity Monitor", "com.apple.ActivityMonitor"), 8988);
    EXPECT_EQ(AppNames::score("mus", "Music", "com.apple.Music"), 8995);
    EXPECT_EQ(AppNames::score("itunes", "Music", std::nullopt), std::nullopt);
    // ios is a prefix of the 13-character extra name iOS Simulator.
    EXPECT_EQ(AppNames::score("ios", "Devices", "com.apple.dt.Devices"), 9000 - 13);

    EXPECT_EQ(AppNames::aliases().size(), 7u);
    EXPECT_TRUE(AppNames::aliases(std::nullopt).empty());
    // The bundle identifier lookup is case-sensitive, and an empty or absent identifier has no
    // extra names.
    EXPECT_TRUE(AppNames::aliases("").empty());
    EXPECT_TRUE(AppNames::aliases("com.apple.music").empty());
    EXPECT_EQ(AppNames::aliases("com.apple.dt.Devices"), (vector<string>{"Simulator", "iOS Simulator"}));
}
