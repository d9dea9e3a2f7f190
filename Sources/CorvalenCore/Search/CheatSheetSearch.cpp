#include "CorvalenCore/CheatSheetSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>
#include <unordered_map>

#include "CorvalenCore/Text.h"

namespace corvalen::CheatSheetSearch {

namespace {

// One user-perceived character, with a number that tells most characters apart
// without comparing their bytes: the bytes themselves and their count, for up to
// seven bytes, else a hash (and then the bytes decide).
class Character {
public:
    explicit Character(std::string_view cluster) : text(cluster), key(keyOf(cluster)) {}

    std::string_view text;

    // One of 64 classes of characters; equal characters share theirs.
    uint64_t classBit() const { return uint64_t{1} << (key % 64); }

    friend bool operator==(const Character& one, const Character& other) {
        return one.key == other.key && (one.text.size() <= packed || one.text == other.text);
    }

private:
    static constexpr std::size_t packed = 7;

    static uint64_t keyOf(std::string_view text) {
        if (text.size() == 1) return uint64_t{1} << 56 | static_cast<unsigned char>(text[0]);
        if (text.size() > packed) return std::hash<std::string_view>{}(text) | uint64_t{0xFF} << 56;
        uint64_t key = uint64_t{text.size()} << 56;
        for (std::size_t i = 0; i < text.size(); ++i)
            key |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
        return key;
    }

    uint64_t key;
};

using Characters = std::span<const Character>;

// A word's characters with the classes of characters it holds, which rule out
// most pairs of words before any character is compared.
struct Spelling {
    explicit Spelling(Characters spelled) : characters(spelled) {
        for (const Character& character : characters) classes |= character.classBit();
    }

    Characters characters;
    uint64_t classes = 0;
};

std::vector<Character> charactersOf(std::string_view utf8) {
    std::vector<std::string_view> views = text::characterViews(utf8);
    return {views.begin(), views.end()};
}

constexpr std::array<std::string_view, 14> symbols{"⌘", "⇧", "⌥", "⌃", "←", "→", "↑",
                                                   "↓", "↩", "⌫", "+", "=", "−", "?"};

// The score of a word equal to a token, which no other rule reaches.
constexpr int exactScore = 6;

// Only the closest rows are offered when no row matches every word.
constexpr std::size_t closestCount = 6;

bool isSymbol(std::string_view character) {
    if (character.size() == 1) return character == "+" || character == "=" || character == "?";
    return std::find(symbols.begin(), symbols.end(), character) != symbols.end();
}

// The text of a word whose characters follow each other in one text.
std::string_view textOf(Characters word) {
    const char* start = word.front().text.data();
    const char* end = word.back().text.data() + word.back().text.size();
    return {start, static_cast<std::size_t>(end - start)};
}

std::string joined(Characters word) {
    std::string text;
    for (const Character& character : word) text += character.text;
    return text;
}

// Calls `onWord` with the characters of each word of a text, in order (runs of
// letters, numbers and "/", and every symbol and "-" on its own), and `onLetter`
// with each letter and number.
template <class OnWord, class OnLetter>
void forEachWord(Characters characters, OnWord onWord, OnLetter onLetter) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        std::string_view character = characters[i].text;
        bool symbol = isSymbol(character);
        if (!symbol && text::isLetterOrNumber(character)) {
            onLetter(characters[i]);
            continue;
        }
        if (!symbol && character == "/") continue;
        if (i > start) onWord(characters.subspan(start, i - start));
        if (symbol || character == "-") onWord(characters.subspan(i, 1));
        start = i + 1;
    }
    if (characters.size() > start) onWord(characters.subspan(start));
}

// The replacement words of each alias, cut into characters once.
const std::vector<Spelling>* aliasSpellings(std::string_view word) {
    struct Table {
        // Spellings point into these character lists, whose storage stays put.
        std::vector<std::vector<Character>> characters;
        std::unordered_map<std::string_view, std::vector<Spelling>> spellings;
        std::size_t longest = 0;
    };
    static const Table table = [] {
        Table made;
        for (const auto& [alias, replacements] : aliases()) {
            made.longest = std::max(made.longest, alias.size());
            for (const std::string& replacement : replacements)
                made.spellings[alias].emplace_back(made.characters.emplace_back(charactersOf(replacement)));
        }
        return made;
    }();
    // Most words are longer than any alias, and need no hashing.
    if (word.size() > table.longest) return nullptr;
    auto found = table.spellings.find(word);
    return found == table.spellings.end() ? nullptr : &found->second;
}

// Cuts texts into tokens: a text's words with all their aliases, and its letters
// and numbers run together when longer than three characters. One cutter serves
// many texts in turn and keeps its buffers.
class Tokenizer {
public:
    // The tokens of `text`; they point into this cutter and last until its next use.
    const std::vector<Spelling>& tokens(std::string_view text) {
        lowered = text::lowercased(text);
        std::vector<std::string_view> views = text::characterViews(lowered);
        characters.clear();
        for (std::string_view view : views) characters.emplace_back(view);
        compact.clear();
        compact.reserve(characters.size());  // never moves while a token points into it
        all.clear();
        bool aliased = false;
        forEachWord(
            characters,
            [this, &aliased](Characters word) {
                auto replacements = aliasSpellings(textOf(word));
                aliased = replacements != nullptr;
                if (aliased)
                    all.insert(all.end(), replacements->begin(), replacements->end());
                else
                    all.emplace_back(word);
            },
            [this](const Character& letter) { compact.push_back(letter); });
        // A text of nothing but letters and numbers is one word, already a token
        // unless an alias replaced it.
        bool repeatsTheWord = compact.size() == characters.size() && !aliased;
        if (compact.size() > 3 && !repeatsTheWord) all.emplace_back(compact);
        return all;
    }

private:
    std::string lowered;
    std::vector<Character> characters;
    std::vector<Character> compact;
    std::vector<Spelling> all;
};

// Levenshtein distance over characters, one row per character of `a`.
int editDistance(Characters a, Characters b, int limit) {
    if (a.empty()) return static_cast<int>(b.size());
    std::array<int, 32> shortRow;
    std::vector<int> longRow;
    std::span<int> row = b.size() < shortRow.size() ? std::span<int>(shortRow).first(b.size() + 1)
                                                    : (longRow.resize(b.size() + 1), std::span<int>(longRow));
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i + 1);
        int least = row[0];
        for (std::size_t j = 0; j < b.size(); ++j) {
            int substitution = diagonal + (a[i] == b[j] ? 0 : 1);
            diagonal = row[j + 1];
            row[j + 1] = std::min({row[j + 1] + 1, row[j] + 1, substitution});
            least = std::min(least, row[j + 1]);
        }
        if (least > limit) return limit + 1;
    }
    return row.back();
}

bool inOrder(Characters a, Characters b) {
    auto next = b.begin();
    for (const Character& character : a) {
        next = std::find(next, b.end(), character);
        if (next == b.end()) return false;
        ++next;
    }
    return true;
}

bool startsWith(Characters token, Characters word) {
    return token.size() >= word.size() && std::ranges::equal(token.first(word.size()), word);
}

bool contains(Characters token, Characters word) { return !std::ranges::search(token, word).empty(); }

// Within a typo: one for words of four to seven characters, two from eight on.
bool isNear(const Spelling& word, const Spelling& token) {
    std::size_t length = word.characters.size();
    std::size_t tokenLength = token.characters.size();
    if (length < 4) return false;
    int limit = length >= 8 ? 2 : 1;
    std::size_t difference = length > tokenLength ? length - tokenLength : tokenLength - length;
    // Each class of the word's characters that the token lacks needs an edit.
    int missingClasses = std::popcount(word.classes & ~token.classes);
    return difference <= static_cast<std::size_t>(limit) && missingClasses <= limit &&
           editDistance(word.characters, token.characters, limit) <= limit;
}

int score(const Spelling& word, const Spelling& token) {
    Characters w = word.characters;
    Characters t = token.characters;
    // Every rule but the typo needs each of the word's characters in the token.
    bool allThere = (word.classes & ~token.classes) == 0 && t.size() >= w.size();
    if (allThere) {
        if (std::ranges::equal(w, t)) return exactScore;
        if (w.size() >= 2 && startsWith(t, w)) return 5;
        if (w.size() >= 4 && contains(t, w)) return 3;
    }
    if (isNear(word, token)) return 3;
    if (allThere && w.size() >= 3 && t.size() <= 2 * w.size() && inOrder(w, t)) return 1;
    return 0;
}

int bestScore(const Spelling& word, const std::vector<Spelling>& tokens) {
    int best = 0;
    for (const Spelling& token : tokens) {
        best = std::max(best, score(word, token));
        if (best == exactScore) break;
    }
    return best;
}

// Each query word's best score in each distinct text of the rows. Rows share
// many texts (the Workspace commands share their keywords), so each text is cut
// into tokens and scored once per search.
class TextScores {
public:
    explicit TextScores(const std::vector<std::string>& queryWords) {
        for (const std::string& word : queryWords) wordCharacters.push_back(charactersOf(word));
        for (const std::vector<Character>& characters : wordCharacters) words.emplace_back(characters);
    }

    std::size_t wordCount() const { return words.size(); }

    // Raises each word's score in `best` to its best score in `text`.
    void raise(std::vector<int>& best, const std::string& text) {
        auto [found, isNew] = offsets.try_emplace(text, scores.size());
        if (isNew) {
            const std::vector<Spelling>& tokens = tokenizer.tokens(text);
            for (const Spelling& word : words) scores.push_back(bestScore(word, tokens));
        }
        for (std::size_t i = 0; i < best.size(); ++i) best[i] = std::max(best[i], scores[found->second + i]);
    }

private:
    std::vector<std::vector<Character>> wordCharacters;
    std::vector<Spelling> words;
    Tokenizer tokenizer;
    // Where each text's scores start in `scores`, by views into the rows, which
    // outlive the search.
    std::unordered_map<std::string_view, std::size_t> offsets;
    std::vector<int> scores;
};

struct Ranked {
    std::size_t position = 0;
    int total = 0;
    bool full = false;
};

// A hit in the title or key caps counts one more than in the group or keywords.
Ranked rank(const CheatEntry& entry, std::size_t position, TextScores& scores) {
    std::vector<int> inTitle(scores.wordCount(), 0);
    scores.raise(inTitle, entry.title);
    for (const std::string& key : entry.keys) scores.raise(inTitle, key);
    std::vector<int> inGroup(scores.wordCount(), 0);
    scores.raise(inGroup, entry.group);
    for (const std::string& keyword : entry.keywords) scores.raise(inGroup, keyword);

    Ranked ranked{.position = position, .full = true};
    for (std::size_t i = 0; i < inTitle.size(); ++i) {
        int wordScore = std::max(inGroup[i], inTitle[i] > 0 ? inTitle[i] + 1 : 0);
        ranked.total += wordScore;
        ranked.full = ranked.full && wordScore >= 1;
    }
    return ranked;
}

}  // namespace

const std::map<std::string, std::vector<std::string>, std::less<>>& aliases() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> table{
        {"⌘", {"command"}},
        {"cmd", {"command"}},
        {"command", {"command"}},
        {"⇧", {"shift"}},
        {"shft", {"shift"}},
        {"⌥", {"option"}},
        {"alt", {"option"}},
        {"opt", {"option"}},
        {"⌃", {"control"}},
        {"ctrl", {"control"}},
        {"ctl", {"control"}},
        {"←", {"left"}},
        {"→", {"right"}},
        {"↑", {"up"}},
        {"↓", {"down"}},
        {"↩", {"return"}},
        {"enter", {"return"}},
        {"⌫", {"delete"}},
        {"backspace", {"delete"}},
        {"esc", {"escape"}},
        {"+", {"plus"}},
        {"=", {"plus"}},
        {"-", {"minus"}},
        {"−", {"minus"}},
        {"desktops", {"desktop"}},
        {"spaces", {"workspace"}},
        {"workspaces", {"workspace"}},
        {"space", {"workspace", "space"}},
        {"windows", {"window"}},
        {"apps", {"app"}},
        {"maximise", {"maximize"}},
        {"?", {"help"}},
        {"1", {"1", "one"}},
        {"2", {"2", "two"}},
        {"3", {"3", "three"}}};
    return table;
}

const std::set<std::string, std::less<>>& stopwords() {
    static const std::set<std::string, std::less<>> words{
        "a",    "an",   "the",  "to",     "my",   "it",  "its", "is", "how",  "do",
        "does", "i",    "can",  "make",   "of",   "for", "on",  "in", "with", "and",
        "me",   "this", "that", "please", "want", "way", "be",  "by", "from"};
    return words;
}

std::vector<std::string> split(std::string_view text) {
    std::vector<Character> characters = charactersOf(text);
    std::vector<std::string> words;
    forEachWord(
        characters, [&words](Characters word) { words.emplace_back(textOf(word)); }, [](const Character&) {});
    return words;
}

std::vector<std::string> normalizedWords(std::string_view query) {
    std::vector<std::string> words;
    for (std::string& word : split(text::lowercased(query))) {
        if (stopwords().contains(word)) continue;
        auto alias = aliases().find(word);
        words.push_back(alias != aliases().end() ? alias->second.front() : std::move(word));
    }
    return words;
}

std::vector<std::string> tokens(const std::vector<std::string>& texts) {
    Tokenizer tokenizer;
    std::vector<std::string> found;
    for (const std::string& text : texts)
        for (const Spelling& token : tokenizer.tokens(text)) found.push_back(joined(token.characters));
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

int editDistance(std::string_view a, std::string_view b, int limit) {
    return editDistance(charactersOf(a), charactersOf(b), limit);
}

bool inOrder(std::string_view a, std::string_view b) { return inOrder(charactersOf(a), charactersOf(b)); }

int score(std::string_view word, std::string_view token) {
    std::vector<Character> wordCharacters = charactersOf(word);
    std::vector<Character> tokenCharacters = charactersOf(token);
    return score(Spelling(wordCharacters), Spelling(tokenCharacters));
}

Result search(std::string_view query, const std::vector<CheatEntry>& entries) {
    std::vector<std::string> queryWords = normalizedWords(text::leadingCodePoints(query));
    if (queryWords.empty()) return {entries, false};
    TextScores scores(queryWords);

    std::vector<Ranked> full;
    std::vector<Ranked> partial;
    for (std::size_t position = 0; position < entries.size(); ++position) {
        Ranked ranked = rank(entries[position], position, scores);
        if (ranked.full)
            full.push_back(ranked);
        else if (ranked.total >= 1)
            partial.push_back(ranked);
    }
    bool closest = full.empty();
    std::vector<Ranked>& shown = closest ? partial : full;
    // Stable, so equal totals keep their given order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Ranked& a, const Ranked& b) { return a.total > b.total; });
    if (closest && shown.size() > closestCount) shown.resize(closestCount);

    Result result{.closest = closest};
    result.entries.reserve(shown.size());
    for (const Ranked& ranked : shown) result.entries.push_back(entries[ranked.position]);
    return result;
}

}  // namespace corvalen::CheatSheetSearch
