#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen {

// One row of the Cheat Sheet.
struct CheatEntry {
    // A command's raw value, or a fixed row's own identifier.
    std::string id = {};
    // The key-cap labels of its shortcut.
    std::vector<std::string> keys = {};
    std::string title = {};
    // The section it belongs to.
    std::string group = {};
    // Extra search words.
    std::vector<std::string> keywords = {};

    friend bool operator==(const CheatEntry&, const CheatEntry&) = default;
};

// Forgiving word search over Cheat Sheet rows: key symbols and abbreviations
// become words, filler words are dropped, and a query word may match a row
// exactly, as a prefix, as a part, with a typo or by its letters in order. All
// lengths count user-perceived characters.
namespace CheatSheetSearch {

struct Result {
    // The rows to show, best first.
    std::vector<CheatEntry> entries = {};
    // No row matched every word: `entries` holds the nearest rows instead.
    bool closest = false;

    friend bool operator==(const Result&, const Result&) = default;
};

// Words and symbols read as other words; a query takes only the first replacement.
const std::map<std::string, std::vector<std::string>, std::less<>>& aliases();
// Filler words dropped from queries.
const std::set<std::string, std::less<>>& stopwords();

// Words of letters, numbers and "/"; key symbols and "-" as words of their own.
std::vector<std::string> split(std::string_view text);
// The words of a query, lower-cased, without filler, aliases replaced.
std::vector<std::string> normalizedWords(std::string_view query);
// The distinct words a row is found by, sorted: every word of the texts with all
// of its aliases, and each text's letters and numbers run together when longer
// than three characters.
std::vector<std::string> tokens(const std::vector<std::string>& texts);

// Levenshtein distance, given up as `limit + 1` as soon as it must exceed `limit`.
int editDistance(std::string_view a, std::string_view b, int limit);
// Whether the characters of `a` occur in `b` in the same order.
bool inOrder(std::string_view a, std::string_view b);

// How well one query word matches one row token: 6 equal, 5 a prefix, 3 a part
// or within a typo, 1 its letters in order, else 0.
int score(std::string_view word, std::string_view token);

// The rows matching every query word, best first; else the nearest six, flagged
// `closest`. A query without words gives every row in its given order.
Result search(std::string_view query, const std::vector<CheatEntry>& entries);

}  // namespace CheatSheetSearch

}  // namespace corvalen
