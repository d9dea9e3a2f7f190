#include "CorvalenCore/CheatSheetSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <cstdint>
#include <functional>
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
    explicit Character(std::string_view text) : text(text), key(keyOf(text)) {}

    std::string_view text;

    // One of 64 classes of characters; equal characters share theirs.
    uint64_t classBit() const { return uint64_t{1} << (key % 64); }

    friend bool operator==(const Character& one, const Character& other) {
        return one.key == other.key && (one.text.size() <= packed || one.text == other.text);
    }

private:
    static constexpr std::size_t packed = 7;

    static uint64_t keyOf(std::string_view text) {
        if (text.size() > packed)
            return std::hash<std::string_view>{}(text) | uint64_t{0xFF} << 56;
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
    explicit Spelling(Characters characters) : characters(characters) {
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

bool isLetterOrNumber(std::string_view character) {
    return text::isLetter(character) || text::isNumber(character);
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
        if (!symbol && isLetterOrNumber(character)) {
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
        std::vector<std::vector<Character>> characters;
        std::unordered_map<std::string_view, std::vector<Spelling>> spellings;
    };
    static const Table table = [] {
        Table made;
        made.characters.reserve(40);  // one per replacement: never moves once spelled
        for (const auto& [alias, replacements] : aliases())
            for (const std::string& replacement : replacements)
                made.spellings[alias].emplace_back(
                    made.characters.emplace_back(charactersOf(replacement)));
        return made;
    }();
    auto found = table.spellings.find(word);
    return found == table.spellings.end() ? nullptr : &found->second;
}

// The words a row is found by, with the lower-cased texts they point into.
class RowTokens {
public:
    RowTokens(const std::string& first, const std::vector<std::string>& rest) {
        std::vector<std::size_t> ends;
        ends.reserve(rest.size() + 1);
        lowered = text::lowercased(first);
        ends.push_back(lowered.size());
        for (const std::string& text : rest) {
            lowered += text::lowercased(text);
            ends.push_back(lowered.size());
        }
        // Only now, with every text in place, may anything point into them.
        characters.reserve(lowered.size());
        std::vector<std::size_t> starts{0};
        std::size_t offset = 0;
        for (std::size_t end : ends) {
            for (std::string_view character :
                 text::characterViews(std::string_view(lowered).substr(offset, end - offset)))
                characters.emplace_back(character);
            starts.push_back(characters.size());
            offset = end;
        }
        compacts.reserve(characters.size());  // never moves while tokens point into it
        all.reserve(characters.size());
        for (std::size_t i = 0; i + 1 < starts.size(); ++i)
            add(Characters(characters).subspan(starts[i], starts[i + 1] - starts[i]));
    }
    RowTokens(const RowTokens&) = delete;
    RowTokens& operator=(const RowTokens&) = delete;

    std::vector<Spelling> all;

private:
    // One text's words with their aliases, and its letters and numbers run together.
    void add(Characters text) {
        std::size_t compactStart = compacts.size();
        forEachWord(
            text,
            [this](Characters word) {
                if (auto replacements = aliasSpellings(textOf(word)))
                    all.insert(all.end(), replacements->begin(), replacements->end());
                else
                    all.emplace_back(word);
            },
            [this](const Character& letter) { compacts.push_back(letter); });
        if (compacts.size() - compactStart > 3)
            all.emplace_back(Characters(compacts).subspan(compactStart));
    }

    std::string lowered;
    std::vector<Character> characters;
    std::vector<Character> compacts;
};

// Levenshtein distance over characters, one row per character of `a`.
int editDistance(Characters a, Characters b, int limit) {
    if (a.empty()) return static_cast<int>(b.size());
    std::array<int, 32> shortRow;
    std::vector<int> longRow;
    std::span<int> row = b.size() < shortRow.size()
                             ? std::span<int>(shortRow).first(b.size() + 1)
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

bool contains(Characters token, Characters word) {
    return !std::ranges::search(token, word).empty();
}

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

struct Ranked {
    std::size_t position = 0;
    int total = 0;
    bool full = false;
};

// A hit in the title or key caps counts one more than in the group or keywords.
Ranked rank(const CheatEntry& entry, std::size_t position,
            const std::vector<std::vector<Character>>& words) {
    RowTokens title(entry.title, entry.keys);
    RowTokens group(entry.group, entry.keywords);
    Ranked ranked{.position = position, .full = true};
    for (const std::vector<Character>& characters : words) {
        Spelling word(characters);
        int inTitle = bestScore(word, title.all);
        int wordScore = std::max(bestScore(word, group.all), inTitle > 0 ? inTitle + 1 : 0);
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
        "a",   "an", "the", "to",   "my", "it",   "its",  "is",     "how",  "do",
        "does", "i", "can", "make", "of", "for",  "on",   "in",     "with", "and",
        "me",  "this", "that", "please", "want", "way", "be", "by", "from"};
    return words;
}

std::vector<std::string> split(std::string_view text) {
    std::vector<Character> characters = charactersOf(text);
    std::vector<std::string> words;
    forEachWord(
        characters, [&words](Characters word) { words.emplace_back(textOf(word)); },
        [](const Character&) {});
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
    if (texts.empty()) return {};
    RowTokens row(texts.front(), std::vector(texts.begin() + 1, texts.end()));
    std::vector<std::string> found;
    for (const Spelling& token : row.all) found.push_back(joined(token.characters));
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

int editDistance(std::string_view a, std::string_view b, int limit) {
    return editDistance(charactersOf(a), charactersOf(b), limit);
}

bool inOrder(std::string_view a, std::string_view b) {
    return inOrder(charactersOf(a), charactersOf(b));
}

int score(std::string_view word, std::string_view token) {
    std::vector<Character> wordCharacters = charactersOf(word);
    std::vector<Character> tokenCharacters = charactersOf(token);
    return score(Spelling(wordCharacters), Spelling(tokenCharacters));
}

Result search(std::string_view query, const std::vector<CheatEntry>& entries) {
    std::vector<std::string> queryWords = normalizedWords(query);
    if (queryWords.empty()) return {entries, false};
    std::vector<std::vector<Character>> words;
    for (const std::string& word : queryWords) words.push_back(charactersOf(word));

    std::vector<Ranked> full;
    std::vector<Ranked> partial;
    for (std::size_t position = 0; position < entries.size(); ++position) {
        Ranked ranked = rank(entries[position], position, words);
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
