#include <gtest/gtest.h>

#include <algorithm>

#include "CorvalenCore/Text.h"
#include "CorvalenCoreTests/CoreTesting.h"

using namespace corvalen;
using namespace corvalen::CheatSheetSearch;

namespace {
using Words = std::vector<std::string>;

CheatEntry row(std::string id, Words keywords) {
    return {.id = std::move(id), .keywords = std::move(keywords)};
}

Words ids(const Result& result) {
    Words found;
    for (const CheatEntry& entry : result.entries) found.push_back(entry.id);
    return found;
}
}  // namespace

TEST(CheatSheetSearch, SplitsSymbolsAndKeepsSlashedWords) {
    EXPECT_EQ(split("⌘⇧←"), (Words{"⌘", "⇧", "←"}));
    EXPECT_EQ(split("tidy 50/50, re-size!"), (Words{"tidy", "50/50", "re", "-", "size"}));
    EXPECT_EQ(split("a+b=c−d?"), (Words{"a", "+", "b", "=", "c", "−", "d", "?"}));
    // Characters, not bytes or code points: an accent stays on its letter, and an
    // emoji is no letter.
    EXPECT_EQ(split("cafe\u0301 👍 Größe"), (Words{"cafe\u0301", "Größe"}));
    EXPECT_EQ(split("数字3"), (Words{"数字3"}));
}

TEST(CheatSheetSearch, QueriesDropFillerAndTakeTheFirstAlias) {
    EXPECT_EQ(normalizedWords("How do I move the window LEFT?"), (Words{"move", "window", "left", "help"}));
    EXPECT_EQ(normalizedWords("⌘⇧←"), (Words{"command", "shift", "left"}));
    EXPECT_EQ(normalizedWords("1 1 Spaces"), (Words{"1", "1", "workspace"}));
    EXPECT_EQ(normalizedWords("ctrl-alt"), (Words{"control", "minus", "option"}));
    // Full lower-casing before the stopwords: "İ" becomes "i" and a combining dot.
    EXPECT_EQ(normalizedWords("ÀLT İ"), (Words{"àlt", "i\u0307"}));
}

TEST(CheatSheetSearch, TokensCarryEveryAliasAndTheCompactForm) {
    EXPECT_EQ(tokens({"Cheat Sheet", "Tab"}), (Words{"cheat", "cheatsheet", "sheet", "tab"}));
    EXPECT_EQ(tokens({"⇧", "then", "Space"}), (Words{"shift", "space", "then", "workspace"}));
    EXPECT_EQ(tokens({"1", "Left ⌘"}), (Words{"1", "command", "left", "one"}));
    EXPECT_EQ(tokens({"Résumé mode"}), (Words{"mode", "résumé", "résumémode"}));
    EXPECT_EQ(tokens({"a-b c"}), (Words{"a", "b", "c", "minus"}));
}

TEST(CheatSheetSearch, EditDistanceGivesUpPastTheLimit) {
    EXPECT_EQ(editDistance("flaw", "lawn", 1), 2);
    EXPECT_EQ(editDistance("flaw", "lawn", 3), 2);
    EXPECT_EQ(editDistance("", "abc", 0), 3);
    EXPECT_EQ(editDistance("abc", "", 1), 2);
    EXPECT_EQ(editDistance("kitten", "sitting", 5), 3);
    // One user-perceived character each, however many code points.
    EXPECT_EQ(editDistance("cafe\u0301", "cafe", 1), 1);
    EXPECT_EQ(editDistance("👍🏽", "👍", 1), 1);
    EXPECT_TRUE(inOrder("bgr", "bigger"));
    EXPECT_FALSE(inOrder("rgb", "bigger"));
    EXPECT_FALSE(inOrder("gg g", "bigger"));
}

TEST(CheatSheetSearch, WordScoresTakeTheFirstRuleThatApplies) {
    const std::tuple<const char*, const char*, int> cases[] = {
        {"move", "move", 6},
        {"x", "xylophone", 0},
        {"mo", "move", 5},
        {"mv", "move", 0},
        // A part needs four letters; a typo is one edit from four letters, two from eight.
        {"space", "workspace", 3},
        {"spa", "workspace", 0},
        {"wrkspace", "workspace", 3},
        {"tidyy", "tidy", 3},
        {"shrnk", "shrink", 3},
        {"shrk", "shrink", 1},
        {"wrkspce", "workspace", 1},
        {"wrkspacx", "workspace", 3},
        {"bigr", "bigger", 1},
        {"bgr", "background", 0},
        {"cafe\u0301", "cafe\u0301s", 5},
        {"cafe", "cafe\u0301", 3},  // the accent makes it one typo, not a prefix
    };
    for (auto [word, token, points] : cases) EXPECT_EQ(score(word, token), points) << word;
}

TEST(CheatSheetSearch, TitleAndKeyHitsOutrankGroupAndKeywordHits) {
    auto rows = commandRows();
    Result moveLeft = search("how do I move the window left", rows);
    EXPECT_FALSE(moveLeft.closest);
    // Every move row has "move" and "window" in its title and "Left ⌘" on a key cap
    // (21); focus-left finds "move" only among its keywords (20).
    Words found = ids(moveLeft);
    auto focusLeft = std::find(found.begin(), found.end(), "focusLeft");
    ASSERT_NE(focusLeft, found.end());
    EXPECT_EQ(found.front(), "moveLeft");
    for (auto id = found.begin(); id != focusLeft; ++id) EXPECT_TRUE(id->starts_with("move"));

    // "Space" on a key cap scores one more than the keyword "workspace".
    Result space =
        search("space", {row("keyword", {"workspace"}), {.id = "keycap", .keys = {"⇧", "then", "Space"}}});
    EXPECT_EQ(ids(space), (Words{"keycap", "keyword"}));
    EXPECT_EQ(ids(search("⌘⇧←", rows))[0], "moveLeft");
    // Hide's title names Summon too, and comes first in the given order.
    EXPECT_EQ(ids(search("summon", rows)), (Words{"hide", "summon"}));
}

TEST(CheatSheetSearch, EmptyQueriesAndTiesKeepTheGivenOrder) {
    auto rows = commandRows();
    EXPECT_EQ(search("", rows), (Result{rows, false}));
    EXPECT_EQ(search("the how, do", rows), (Result{rows, false}));
    Result ties = search("zoom", {row("b", {"zoom"}), row("a", {"zoom"}), row("c", {"zoomy"})});
    EXPECT_EQ(ids(ties), (Words{"b", "a", "c"}));
}

TEST(CheatSheetSearch, WithoutAFullMatchOffersTheClosestSix) {
    std::vector<CheatEntry> rows{row("none", {"other"}), row("one", {"alpha"}), row("two", {"alpha", "beta"}),
                                 row("three", {"beta"})};
    Result three = search("alpha beta gamma", rows);
    EXPECT_TRUE(three.closest);
    EXPECT_EQ(ids(three), (Words{"two", "one", "three"}));

    std::vector<CheatEntry> many;
    for (char name = 'a'; name < 'j'; ++name) many.push_back(row({name}, {"alpha"}));
    many.push_back(row("best", {"alpha", "beta"}));
    EXPECT_EQ(ids(search("alpha beta gamma", many)), (Words{"best", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(search("qqqq", rows), (Result{{}, true}));
}

// A pasted page is searched by its start alone.
TEST(CheatSheetSearch, SearchesOnlyTheStartOfALongQuery) {
    const std::vector<CheatEntry> entries{row("hide", {"hide", "window"}), row("grow", {"bigger", "window"})};
    std::string pasted = "hide window";
    while (pasted.size() < 100'000) pasted += " bigger";
    EXPECT_EQ(ids(search(pasted, entries)),
              ids(search(std::string(text::leadingCodePoints(pasted)), entries)));
    EXPECT_EQ(ids(search("bigger" + std::string(600, ' ') + "hide", entries)), (Words{"grow"}));
}
