#include <string>

#include <gtest/gtest.h>

#include "CorvalenCore/AppNames.h"
#include "CorvalenCore/Fuzzy.h"
#include "Shared/HostileTitles.h"
#include "Shared/SampleAppNames.h"

using namespace corvalen;
using std::string;
using std::vector;

TEST(FuzzyScore, EachBandScoresAsItsFormula) {
    const std::tuple<const char*, const char*, int64_t> cases[] = {
        {"ACTIVITYMONITOR", "Activity Monitor", 10000},
        {"saf", "Safari", 8994},
        {"studio", "Visual Studio Code", 7972},
        {"book", "MacBook", 7983},
        {"vsc", "Visual Studio Code", 6982},
        {"ari", "Safari", 5979},
        {"sfr", "Safari", 3794},
        {"fi", "Safari", 4000 - 100 - 6},  // the first match of a walk is no break, however late
    };
    for (auto [query, name, points] : cases) EXPECT_EQ(Fuzzy::score(query, name), points) << query;
    for (const char* none : {"xyz", "   ", "safarii"})
        EXPECT_EQ(Fuzzy::score(none, "Safari"), std::nullopt) << none;
}

TEST(FuzzyScore, LongNamesCostNoMoreThanSixtyCharacters) {
    EXPECT_EQ(Fuzzy::score("zeta", "Zeta" + string(96, 'x')), 9000 - 60);
    EXPECT_EQ(Fuzzy::score("xxz", "Zeta" + string(20, 'x') + "z"), 6000 - 5 * 22 - 25);
    // A word-prefix of word 193 (counted from 0) is still a name match, of word 194 no longer.
    string manyWords;
    for (int i = 0; i < 195; ++i) manyWords += i < 193 ? "a " : "zed ";
    EXPECT_TRUE(Fuzzy::matchesName(*Fuzzy::score("zed", manyWords)));
    EXPECT_FALSE(Fuzzy::matchesName(*Fuzzy::score("zed", "b " + manyWords)));
    EXPECT_FALSE(Fuzzy::matchesName(*Fuzzy::score("ari", "Safari")));
}

TEST(FuzzyScore, ComparesWholeCharactersOutsideASCII) {
    EXPECT_EQ(Fuzzy::score("caf\u00E9", "Caf\u00E9"), 10000);
    EXPECT_EQ(Fuzzy::score("\u00E9", "\u00C9toile"), 9000 - 6);
    // "e" is not the start of an "e" that carries an accent.
    EXPECT_EQ(Fuzzy::score("cafe", "Cafe\u0301 Noir"), std::nullopt);
    EXPECT_EQ(Fuzzy::score("noir", "Cafe\u0301 Noir"), 8000 - 10 - 9);
    EXPECT_EQ(Fuzzy::score("\u00FCb", "Zeit\u00FCbersicht"), 6000 - 5 * 4 - 13);
    EXPECT_EQ(Fuzzy::score("STRASSE", "stra\u00DFe"), std::nullopt);
}

TEST(FuzzyWords, SplitAtSeparatorsAndCaseHumps) {
    EXPECT_EQ(Fuzzy::words("iTerm2 GIMP"), (vector<string>{"i", "term2", "gimp"}));
    EXPECT_EQ(Fuzzy::words("Don't_stop-me now!"), (vector<string>{"don", "t", "stop", "me", "now"}));
    EXPECT_EQ(Fuzzy::words("\u00C9cole\u00C9t\u00E9"), (vector<string>{"\u00E9cole", "\u00E9t\u00E9"}));
    // A separator between a lower and an upper letter is no hump of its own.
    EXPECT_EQ(Fuzzy::words("a.B"), (vector<string>{"a", "b"}));
    EXPECT_EQ(Fuzzy::words(" -- "), vector<string>{});
}

TEST(AppNamesScore, TriesTheExtraNamesOfKnownApplications) {
    EXPECT_EQ(AppNames::score("itunes", "Music", "com.apple.Music"), 10000);
    EXPECT_EQ(AppNames::score("task", "Activity Monitor", "com.apple.ActivityMonitor"), 8988);
    EXPECT_EQ(AppNames::score("mus", "Music", "com.apple.Music"), 8995);
    EXPECT_EQ(AppNames::score("itunes", "Music", std::nullopt), std::nullopt);
    EXPECT_TRUE(AppNames::aliases("com.apple.music").empty());
}

// The launcher scores prepared names: every query must score each name exactly as the
// plain score does, over the benchmark's catalogue and queries, and outside ASCII.
TEST(AppNamesScore, PreparedNamesScoreAsThePlainScore) {
    const vector<string> names = samples::appNames(2000);
    vector<string> queries = samples::appQueries();
    for (const char* more : {"", " ", "a", "mus", "itunes", "\u00FCber", "cafe\u0301", "CAF\u00C9 2",
                             "k\u212A", "Safari\r\n", "sc9"})
        queries.push_back(more);
    queries.push_back(samples::longTitle("saf"));  // pasted: its start alone is scored
    vector<AppNames::Prepared> prepared;
    for (size_t i = 0; i < names.size(); ++i)
        prepared.push_back(AppNames::prepare(names[i], samples::appBundleID(i)));
    int matched = 0;
    for (const string& query : queries) {
        const Fuzzy::PreparedQuery typed(query);
        for (size_t i = 0; i < names.size(); ++i) {
            auto plain = AppNames::score(query, names[i], samples::appBundleID(i));
            ASSERT_EQ(AppNames::score(typed, prepared[i]), plain) << query << " / " << names[i];
            matched += plain.has_value();
        }
    }
    EXPECT_GT(matched, 1000);  // the comparison is not all misses
}
