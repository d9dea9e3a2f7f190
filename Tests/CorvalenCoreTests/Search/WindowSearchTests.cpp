#include <gtest/gtest.h>

#include "CorvalenCore/Fuzzy.h"
#include "CorvalenCore/Text.h"
#include "CorvalenCore/WindowSearch.h"
#include "Shared/HostileTitles.h"

using namespace corvalen;
using std::string;
using std::vector;
using Ids = vector<uint32_t>;

namespace {
Ids ids(const vector<SearchableWindow>& windows) {
    Ids result;
    for (const SearchableWindow& window : windows) result.push_back(window.id);
    return result;
}

const SearchableWindow mailInbox{1, "com.apple.mail", "Mail", "Inbox"};
const SearchableWindow mailDraft{2, "com.apple.mail", "Mail", "Draft to Anna"};
const SearchableWindow quarterly{3, "com.apple.iWork.Pages", "Pages", "Quarterly Report"};
const SearchableWindow reportQ3{4, "com.apple.iWork.Pages", "Pages", "Report Q3 summary"};
const SearchableWindow report{5, "com.apple.iWork.Pages", "Pages", "Report"};
}  // namespace

TEST(WindowSearchWords, SplitHumpsOnlyWhenAskedAndFoldUnlikeAppNameWords) {
    EXPECT_EQ(WindowSearch::words("MacBook Pro", true), (vector<string>{"macbook", "mac", "book", "pro"}));
    EXPECT_EQ(WindowSearch::words("MacBook Pro", false), (vector<string>{"macbook", "pro"}));
    // A skipped apostrophe is not the previous character either.
    EXPECT_EQ(WindowSearch::words("it\u2019S", true), (vector<string>{"its", "it", "s"}));
    EXPECT_EQ(WindowSearch::words("Caf\u00E9 CR\u00C8ME na\u0308ive", true),
              (vector<string>{"cafe", "creme", "naive"}));
    EXPECT_EQ(WindowSearch::words(" ' \u2019 -- ", true), vector<string>{});
    // App names split at apostrophes and keep accents; titles do neither.
    EXPECT_EQ(Fuzzy::words("Don't Caf\u00E9"), (vector<string>{"don", "t", "caf\u00E9"}));
    EXPECT_EQ(WindowSearch::words("Don't Caf\u00E9", true), (vector<string>{"dont", "cafe"}));
}

TEST(WindowSearchFind, NeedsEnoughWordsAndLetters) {
    const WindowSearch index({quarterly, reportQ3, report});
    EXPECT_EQ(ids(index.find("rep", {})), (Ids{3, 4, 5}));
    // Both words beat one word, whatever the scores.
    EXPECT_EQ(ids(index.find("report q3", {})), (Ids{4}));
    EXPECT_TRUE(WindowSearch({quarterly}).find("alpha beta report", {}).empty());
    // Half the words, but not 40% of the letters.
    EXPECT_TRUE(WindowSearch({{7, "x", "X", "a"}}).find("a verylongword", {}).empty());
    EXPECT_EQ(ids(WindowSearch({{7, "x", "X", "verylongword"}}).find("verylongword a", {})), (Ids{7}));
    for (const char* nothing : {"", "''", "\u2019 - !"}) {
        EXPECT_TRUE(index.find(nothing, {}).empty()) << nothing;
        EXPECT_FALSE(index.matchesEveryWord(nothing, 3)) << nothing;
    }
}

TEST(WindowSearchFind, RanksTitleAndExactHitsAndKeepsIndexOrderOnTies) {
    // Title hits (110) before app-only hits; an exact word adds one.
    const SearchableWindow pagesNotes{8, "com.apple.Notes", "Notes", "Pages to print"};
    const WindowSearch index({quarterly, pagesNotes, report});
    EXPECT_EQ(ids(index.find("pages", {})), (Ids{8, 3, 5}));
    EXPECT_EQ(ids(index.find("pages", {}, 2)), (Ids{8, 3}));  // the best, cut
    EXPECT_EQ(ids(index.find("report", {})), (Ids{3, 5}));
    EXPECT_EQ(ids(WindowSearch({report, quarterly}).find("report", {})), (Ids{5, 3}));
    // A repeated query word is judged each time.
    EXPECT_EQ(ids(index.find("report report print", {})), (Ids{3, 5}));
}

TEST(WindowSearchFind, DropsLoneWindowsOfListedAppsFoundByAppName) {
    const WindowSearch twoMail({mailInbox, mailDraft, quarterly});
    EXPECT_EQ(twoMail.windowsPerApp(),
              (std::map<string, int64_t>{{"com.apple.mail", 2}, {"com.apple.iWork.Pages", 1}}));
    EXPECT_EQ(ids(WindowSearch({mailInbox}).find("mail", {})), (Ids{1}));
    EXPECT_TRUE(WindowSearch({mailInbox}).find("mail", {"com.apple.mail"}).empty());
    EXPECT_EQ(ids(twoMail.find("mail", {"com.apple.mail"})), (Ids{1, 2}));
    // Found by its title, a lone window stays.
    EXPECT_EQ(ids(WindowSearch({mailInbox}).find("inbox mail", {"com.apple.mail"})), (Ids{1}));
}

TEST(WindowSearchMatchesEveryWord, AnyTitleOrAppWordPerQueryWord) {
    const WindowSearch index({{9, "x", "Notes", "MacBook Notes"}, mailInbox, {10, "y", "", ""}});
    EXPECT_TRUE(index.matchesEveryWord("macbook NOT", 9));
    EXPECT_TRUE(index.matchesEveryWord("in ma", 1));
    EXPECT_FALSE(index.matchesEveryWord("inbox drafts", 1));
    EXPECT_FALSE(index.matchesEveryWord("inbox", 404));
    EXPECT_FALSE(index.matchesEveryWord("x", 10));
}

// Only the start of a title and of a query is searched: a word past it finds nothing,
// and a pasted query finds what its start finds.
TEST(WindowSearchFind, SearchesOnlyTheStartOfTitlesAndQueries) {
    const string pasted = samples::longTitle("zebra") + " aardvark";
    const WindowSearch search({mailInbox,
                               {9, "com.example.notes", "Notes", pasted},
                               {10, "com.example.notes", "Notes", samples::stackedMarksTitle()}});
    EXPECT_EQ(ids(search.find("zebra", {})), (Ids{9}));
    EXPECT_TRUE(search.find("aardvark", {}).empty());
    EXPECT_EQ(ids(search.find(pasted, {})), (Ids{9}));
    EXPECT_EQ(ids(search.find(pasted, {})), ids(search.find(string(text::leadingCodePoints(pasted)), {})));
    EXPECT_TRUE(search.matchesEveryWord(pasted, 9));
    EXPECT_EQ(search.entries()[2].titleWords.size(), 1u);
}
