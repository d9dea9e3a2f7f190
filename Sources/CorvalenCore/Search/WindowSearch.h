#pragma once

// Finding open windows by the words of their titles and of their applications'
// names. The index is built once per window list and then only read. Only the start of
// a title, a name or a query takes part (text::searchedCodePoints), so that a search
// costs the same however long the titles are.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen {

struct SearchableWindow {
    uint32_t id = 0;
    // The bundle identifier, or "pid." and the process id for an app without one.
    std::string appID = {};
    std::string appName = {};
    std::string title = {};

    friend bool operator==(const SearchableWindow&, const SearchableWindow&) = default;
};

class WindowSearch {
public:
    struct Entry {
        SearchableWindow window;
        std::vector<std::string> titleWords;
        std::vector<std::string> appWords;
    };

    explicit WindowSearch(const std::vector<SearchableWindow>& windows);

    const std::vector<Entry>& entries() const { return entryList; }
    const std::map<std::string, int64_t>& windowsPerApp() const { return windowCounts; }
    bool isEmpty() const { return entryList.empty(); }

    // The windows the query names, best first. Only windows matching the most
    // query words are returned. A window found only by its application's name is
    // left out when that application is among `listedApps` (already shown as an
    // application row) and has no other window. At most `limit` are returned (the
    // launcher shows no more than a few).
    std::vector<SearchableWindow> find(std::string_view query, const std::set<std::string>& listedApps,
                                       size_t limit = SIZE_MAX) const;

    // Whether every word of the query starts a title or application word of the
    // window with this number; false for no words or an unknown window.
    bool matchesEveryWord(std::string_view query, uint32_t window) const;

    // The folded words of the start of a text (text::searchedCodePoints). Apostrophes
    // vanish ("don't" is "dont"); with `splittingHumps` a word with case humps is followed
    // by its parts, so "MacBook Pro" gives "macbook", "mac", "book", "pro".
    static std::vector<std::string> words(std::string_view phrase, bool splittingHumps);

private:
    std::vector<Entry> entryList;
    std::map<std::string, int64_t> windowCounts;
};

}  // namespace corvalen
