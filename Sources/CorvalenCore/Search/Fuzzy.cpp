#include "CorvalenCore/Fuzzy.h"

#include <algorithm>

#include "CorvalenCore/Text.h"

namespace corvalen::Fuzzy {

// Scoring runs for every installed application on every key press, so it comes
// in two shapes over one algorithm: plain ASCII texts walk their bytes, any other
// text walks its user-perceived characters. Each band works on a sequence of
// characters: a string_view of ASCII bytes or a vector of character views.

namespace {

constexpr int64_t longestPenalisedName = 60;

// The character classes for either shape of sequence: an ASCII byte or a
// user-perceived character.
bool isWordCharacter(char c) { return text::ascii::isLetterOrDigit(c); }
bool isUpper(char c) { return text::ascii::isUpper(c); }
bool isLower(char c) { return text::ascii::isLower(c); }
bool isSpace(char c) { return text::ascii::isWhitespace(c); }

bool isWordCharacter(std::string_view c) { return text::isLetterOrNumber(c); }
bool isUpper(std::string_view c) { return text::isUppercase(c); }
bool isLower(std::string_view c) { return text::isLowercase(c); }
bool isSpace(std::string_view c) { return text::isWhitespace(c); }

// Calls `emit(first, end)` with the index range of each word of `characters`:
// runs of letters and numbers, also ended before an uppercase character that
// follows a lowercase one.
template <class Sequence, class Emit>
void splitWords(const Sequence& characters, Emit emit) {
    constexpr size_t none = SIZE_MAX;
    size_t start = none;
    bool previousIsLower = false;
    for (size_t i = 0; i < characters.size(); ++i) {
        const auto& character = characters[i];
        if (!isWordCharacter(character)) {
            if (start != none) emit(start, i);
            start = none;
        } else if (start == none) {
            start = i;
        } else if (previousIsLower && isUpper(character)) {
            emit(start, i);
            start = i;
        }
        previousIsLower = isLower(character);
    }
    if (start != none) emit(start, characters.size());
}

template <class Sequence>
Sequence withoutSpaces(const Sequence& characters) {
    Sequence result;
    for (const auto& character : characters)
        if (!isSpace(character)) result.push_back(character);
    return result;
}

template <class Sequence, class Prefix>
bool startsWith(const Sequence& characters, const Prefix& prefix) {
    return characters.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), characters.begin());
}

// The first character of each of the first words spells the query.
template <class Word, class Query>
bool initialsStartWith(const std::vector<Word>& words, const Query& query) {
    if (words.size() < query.size()) return false;
    for (size_t i = 0; i < query.size(); ++i)
        if (words[i].empty() || !(words[i][0] == query[i])) return false;
    return true;
}

// The number of gaps between the name's characters that match the query in
// order, or none when the name runs out first.
template <class Query, class Name>
std::optional<int64_t> breaksInOrder(const Query& query, const Name& name) {
    size_t next = 0;
    int64_t breaks = 0;
    std::optional<size_t> lastMatch;
    for (size_t i = 0; i < name.size() && next < query.size(); ++i) {
        if (!(name[i] == query[next])) continue;
        if (lastMatch && i != *lastMatch + 1) ++breaks;
        lastMatch = i;
        ++next;
    }
    if (next < query.size()) return std::nullopt;
    return breaks;
}

// The bands, given the compact (lower-cased, spaceless) query and name, the
// name's words, and the name's penalised length. The prepared forms own their
// characters and the others view them, hence the separate types.
template <class Query, class Name, class Word>
std::optional<int64_t> scoreBands(const Query& query, const Name& name, const std::vector<Word>& words,
                                  int64_t len) {
    if (query.empty()) return std::nullopt;
    if (std::ranges::equal(name, query)) return 10000;
    if (startsWith(name, query)) return 9000 - len;
    for (size_t i = 0; i < words.size(); ++i)
        if (startsWith(words[i], query)) return 8000 - 10 * int64_t(i) - len;
    if (initialsStartWith(words, query)) return 7000 - len;
    auto found = std::search(name.begin(), name.end(), query.begin(), query.end());
    if (found != name.end()) return 6000 - 5 * int64_t(found - name.begin()) - len;
    if (auto breaks = breaksInOrder(query, name)) return std::max<int64_t>(1, 4000 - 100 * *breaks - len);
    return std::nullopt;
}

int64_t penalisedLength(size_t characters) { return std::min(int64_t(characters), longestPenalisedName); }

// `ascii` lower-cased into `into`, without white space when `dropSpaces`.
void lowerASCII(std::string_view ascii, std::string& into, bool dropSpaces) {
    into.clear();
    for (char c : ascii)
        if (!dropSpaces || !isSpace(c)) into += text::ascii::lowercased(c);
}

std::optional<int64_t> scoreASCII(std::string_view query, std::string_view name) {
    // Buffers kept per thread: this runs for every installed application on every
    // key press, and allocating them anew took most of its time.
    thread_local std::string compactQuery, lowerName, compactName;
    thread_local std::vector<std::string_view> words;
    lowerASCII(query, compactQuery, true);
    lowerASCII(name, lowerName, false);
    lowerASCII(name, compactName, true);
    // Lower-casing ASCII keeps every byte in place, so the words of the name are
    // the same ranges of the lower-cased name.
    words.clear();
    splitWords(name, [&](size_t first, size_t end) {
        words.push_back(std::string_view(lowerName).substr(first, end - first));
    });
    return scoreBands<std::string_view>(compactQuery, compactName, words,
                                        penalisedLength(text::characterCount(name)));
}

using Characters = std::vector<std::string_view>;

std::optional<int64_t> scoreUnicode(std::string_view query, std::string_view name) {
    const std::string lowerQuery = text::lowercased(query);
    const Characters compactQuery = withoutSpaces(text::characterViews(lowerQuery));
    const std::string lowerName = text::lowercased(name);
    const Characters nameCharacters = text::characterViews(lowerName);
    const std::vector<std::string> wordTexts = Fuzzy::words(name);
    std::vector<Characters> words;
    words.reserve(wordTexts.size());
    for (const std::string& word : wordTexts) words.push_back(text::characterViews(word));
    return scoreBands(compactQuery, withoutSpaces(nameCharacters), words,
                      penalisedLength(nameCharacters.size()));
}

uint64_t bytesIn(std::string_view text) {
    uint64_t bits = 0;
    for (char c : text) bits |= uint64_t(1) << (static_cast<unsigned char>(c) % 64);
    return bits;
}

std::vector<std::string> owned(const Characters& characters) {
    return {characters.begin(), characters.end()};
}

}  // namespace

std::optional<int64_t> score(std::string_view query, std::string_view name) {
    query = text::leadingCodePoints(query);
    name = text::leadingCodePoints(name);
    if (text::isASCII(query) && text::isASCII(name)) return scoreASCII(query, name);
    return scoreUnicode(query, name);
}

std::vector<std::string> words(std::string_view phrase) {
    const std::vector<std::string_view> characters = text::characterViews(phrase);
    std::vector<std::string> result;
    splitWords(characters, [&](size_t first, size_t end) {
        std::string word;
        for (size_t i = first; i < end; ++i) word += characters[i];
        result.push_back(text::lowercased(word));
    });
    return result;
}

// The prepared forms are made exactly as scoreASCII and scoreUnicode make theirs on
// every call, so that both ways give the same scores.
PreparedName::PreparedName(std::string_view text)
    : name(text::leadingCodePoints(text)), ascii(text::isASCII(name)) {
    if (ascii) {
        std::string lowerName;
        lowerASCII(name, lowerName, false);
        lowerASCII(name, compact, true);
        bytes = bytesIn(compact);
        splitWords(std::string_view(name), [&](size_t first, size_t end) {
            asciiWords.push_back(lowerName.substr(first, end - first));
        });
        length = penalisedLength(text::characterCount(name));
        return;
    }
    const std::string lowerName = text::lowercased(name);
    const Characters nameCharacters = text::characterViews(lowerName);
    characters = owned(withoutSpaces(nameCharacters));
    for (const std::string& word : Fuzzy::words(name))
        characterWords.push_back(owned(text::characterViews(word)));
    length = penalisedLength(nameCharacters.size());
}

PreparedQuery::PreparedQuery(std::string_view text)
    : query(text::leadingCodePoints(text)), ascii(text::isASCII(query)) {
    if (ascii) {
        lowerASCII(query, compact, true);
        bytes = bytesIn(compact);
    }
    const std::string lowerQuery = text::lowercased(query);
    characters = owned(withoutSpaces(text::characterViews(lowerQuery)));
}

// Every band needs the query's characters in the name in order, so a name without
// them is passed over before any band is tried: most names, for most queries.
std::optional<int64_t> score(const PreparedQuery& query, const PreparedName& name) {
    if (query.ascii && name.ascii) {
        const std::string_view typed = query.compact, compact = name.compact;
        if ((query.bytes & ~name.bytes) != 0 || !breaksInOrder(typed, compact)) return std::nullopt;
        return scoreBands(typed, compact, name.asciiWords, name.length);
    }
    // A query outside ASCII against a plain name is rare enough to score unprepared.
    if (name.ascii) return score(query.query, name.name);
    if (!breaksInOrder(query.characters, name.characters)) return std::nullopt;
    return scoreBands(query.characters, name.characters, name.characterWords, name.length);
}

}  // namespace corvalen::Fuzzy
