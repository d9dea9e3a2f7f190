/*
 * Builds, for each window, folded word lists of its title and application name, and counts windows
 * per app ID; find then weighs each entry against the query's words. A query word hits a window
 * when it starts one of its words, title words being tried first. find keeps entries matching at
 * least half the query words and enough of its letters, drops app-name-only hits on listed apps
 * that have a single window, keeps those with the most matched words and orders them by score.
 * matchesEveryWord is the stricter all-words test for one window, looked up by id.
 */
#include "CorvalenCore/WindowSearch.h"

#include <algorithm>

#include "CorvalenCore/Text.h"

namespace corvalen {

namespace {

// Straight and curly apostrophes both vanish from words.
bool isApostrophe(std::string_view character) { return character == "'" || character == "\u2019"; }

bool anyStartsWith(const std::vector<std::string>& words, std::string_view prefix) {
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& word) { return text::startsWith(word, prefix); });
}

bool anyEquals(const std::vector<std::string>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Folded, then lowercased, so query words and indexed words compare in one form.
std::string searchForm(std::string_view word) { return text::lowercased(text::folded(word)); }

// Collects one text's words: whole tokens, each followed by its hump parts when
// it has several and those are wanted.
class WordCollector {
public:
    explicit WordCollector(bool splitsHumps) : splittingHumps(splitsHumps) {}

    // A hump closes the current part; the character joins both the whole token and the new part.
    void append(std::string_view character, bool startsHump) {
        if (startsHump) closePart();
        token += character;
        part += character;
    }

    void finishToken() {
        closePart();
        if (token.empty()) return;
        words.push_back(searchForm(token));
        // Parts are added only when there are two or more: "MacBook" gives "macbook", "mac",
        // "book", while "Safari" gives just "safari".
        if (splittingHumps && parts.size() >= 2)
            for (const std::string& each : parts) words.push_back(searchForm(each));
        token.clear();
        parts.clear();
    }

    std::vector<std::string> words;

private:
    void closePart() {
        // A moved-from string's contents are unspecified, hence the clear.
        if (!part.empty()) parts.push_back(std::move(part));
        part.clear();
    }

    bool splittingHumps;
    std::string token;
    std::string part;
    std::vector<std::string> parts;
};

struct Tally {
    int64_t matched = 0;
    int64_t matchedLetters = 0;
    int64_t titleHits = 0;
    int64_t exactHits = 0;

    // Matched words weigh most, then title hits, then exact matches; find only compares candidates
    // with equal matched counts, so title and exact hits decide their order.
    int64_t score() const { return 100 * matched + 10 * titleHits + exactHits; }
};

}  // namespace

WindowSearch::WindowSearch(const std::vector<SearchableWindow>& windows) {
    entryList.reserve(windows.size());
    for (const SearchableWindow& window : windows) {
        // Titles and names are split at humps, unlike queries, so "book" finds "MacBook".
        entryList.push_back({window, words(window.title, true), words(window.appName, true)});
        ++windowCounts[window.appID];
    }
}

std::vector<std::string> WindowSearch::words(std::string_view phrase, bool splittingHumps) {
    WordCollector collector(splittingHumps);
    std::string_view previous;
    for (std::string_view character : text::characterViews(text::leadingCodePoints(phrase))) {
        // Skipped without becoming previous, so "don't" stays one token and the hump test looks
        // past the apostrophe.
        if (isApostrophe(character)) continue;
        if (text::isLetterOrNumber(character))
            collector.append(character, text::isUppercase(character) && text::isLowercase(previous));
        else
            collector.finishToken();
        previous = character;
    }
    collector.finishToken();
    return std::move(collector.words);
}

std::vector<SearchableWindow> WindowSearch::find(std::string_view query,
                                                 const std::set<std::string>& listedApps,
                                                 size_t limit) const {
    // Query words are not split, so "macbook" must start a whole or part word of the window.
    const std::vector<std::string> queryWords = words(query, false);
    if (queryWords.empty()) return {};
    std::vector<int64_t> lengths;
    int64_t letters = 0;
    for (const std::string& word : queryWords) letters += lengths.emplace_back(text::characterCount(word));

    struct Candidate {
        const SearchableWindow* window;
        Tally tally;
    };
    std::vector<Candidate> candidates;
    for (const Entry& entry : entryList) {
        Tally tally;
        for (size_t i = 0; i < queryWords.size(); ++i) {
            const std::string& word = queryWords[i];
            bool titleHit = anyStartsWith(entry.titleWords, word);
            // A word found only among app words still counts as matched but not as a title hit.
            if (!titleHit && !anyStartsWith(entry.appWords, word)) continue;
            ++tally.matched;
            tally.matchedLetters += lengths[i];
            tally.titleHits += titleHit;
            tally.exactHits += anyEquals(entry.titleWords, word) || anyEquals(entry.appWords, word);
        }
        // Needs at least half the query words and matched letters of at least 40% of the query's.
        // Example: for "mail inbox" (9 letters), a window matching only "inbox" has 1 of 2 words
        // and 5 letters; 2×1 ≥ 2 and 5×5 = 25 ≥ 18 both pass.
        bool enoughWords = tally.matched >= 1 && 2 * tally.matched >= int64_t(queryWords.size());
        if (!enoughWords || 5 * tally.matchedLetters < 2 * letters) continue;
        // A listed app row already stands for its only window, unless the title matched too.
        if (tally.titleHits == 0 && listedApps.contains(entry.window.appID)) {
            auto count = windowCounts.find(entry.window.appID);
            if (count != windowCounts.end() && count->second == 1) continue;
        }
        candidates.push_back({&entry.window, tally});
    }

    int64_t mostMatched = 0;
    for (const Candidate& candidate : candidates)
        mostMatched = std::max(mostMatched, candidate.tally.matched);
    std::erase_if(candidates,
                  [&](const Candidate& candidate) { return candidate.tally.matched < mostMatched; });
    // Stable, so equal scores keep the order of the window list.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.tally.score() > b.tally.score();
    });
    std::vector<SearchableWindow> found;
    found.reserve(std::min(candidates.size(), limit));
    for (const Candidate& candidate : candidates) {
        // A limit of 0 returns nothing.
        if (found.size() == limit) break;
        found.push_back(*candidate.window);
    }
    return found;
}

bool WindowSearch::matchesEveryWord(std::string_view query, uint32_t window) const {
    const std::vector<std::string> queryWords = words(query, false);
    // The first entry with that id is used.
    auto entry = std::find_if(entryList.begin(), entryList.end(),
                              [&](const Entry& each) { return each.window.id == window; });
    if (queryWords.empty() || entry == entryList.end()) return false;
    return std::all_of(queryWords.begin(), queryWords.end(), [&](const std::string& word) {
        return anyStartsWith(entry->titleWords, word) || anyStartsWith(entry->appWords, word);
    });
}

}  // namespace corvalen
