#pragma once

// What Summon makes of typed text that no application answers: a web address to open,
// or a search with the user's provider.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen::Summon {

// The query as the launcher reads its field: white space other than line breaks
// trimmed from both ends.
std::string trimmedQuery(std::string_view text);

// The web address the text stands for: a dotted host name with an optional "http://"
// or "https://", port and path, and no white space; "https://" is put in front of
// anything else. Characters outside ASCII are percent-encoded; none for text that is
// no address or no valid UTF-8.
std::optional<std::string> address(std::string_view text);

// The text for a URL's query: every UTF-8 byte outside the characters a query allows,
// and each of "&+=?#", as %XX; none for invalid UTF-8.
std::optional<std::string> queryEncoded(std::string_view text);

struct SearchProvider {
    // Found in the lower-cased provider identifier of the user's setting.
    std::string fragment;
    std::string name;
    // An address with "%@" where the encoded search text goes.
    std::string addressTemplate;
};

// The providers Summon knows, in the order they are tried; then the one it falls back on.
const std::vector<SearchProvider>& searchProviders();
const SearchProvider& fallbackSearchProvider();

struct SearchEngine {
    std::string name;
    std::string addressTemplate;
};

// The user's provider, by its identifier and display name as the system's setting
// holds them: the first provider whose fragment the identifier contains, named by the
// setting when it names one; the fallback provider otherwise.
SearchEngine searchEngine(const std::optional<std::string>& identifier,
                          const std::optional<std::string>& displayName);

// The address of a search: every "%@" of the template replaced by the encoded text.
std::string searchAddress(std::string_view addressTemplate, std::string_view encodedText);

}  // namespace corvalen::Summon
