/*
 * Turns text typed into Summon into a web address or a search address. trimmedQuery cuts the text
 * down first; address decides whether it is a host name with an optional scheme, port and path,
 * and queryEncoded percent-encodes it for a search instead. searchEngine picks the provider from
 * the user's setting, and searchAddress puts the encoded text into that provider's template.
 */
#include "CorvalenCore/SummonWeb.h"

#include <fmt/format.h>

#include "CorvalenCore/Text.h"

namespace corvalen::Summon {

namespace {

// Takes one user-perceived character, so a CR LF pair, being a single character, is still caught
// by its bytes.
bool isLineBreak(std::string_view character) {
    return character.find_first_of("\n\r\v\f") != std::string_view::npos || character == "\u0085" ||
           character == "\u2028" || character == "\u2029";
}

bool isTrimmed(std::string_view character) {
    return text::isWhitespace(character) && !isLineBreak(character);
}

// Bytes a query keeps as they are; every other byte, such as a space, "&" or each byte of a
// multi-byte character, becomes %XX, so a space gives %20.
bool isQueryByte(unsigned char byte) {
    return text::ascii::isLetterOrDigit(static_cast<char>(byte)) ||
           std::string_view("!$'()*,-./:;@_~").find(static_cast<char>(byte)) != std::string_view::npos;
}

// Every byte for which `keep` fails as %XX.
template <class Keep>
std::string percentEncoded(std::string_view text, Keep keep) {
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte))
            encoded += c;
        else
            encoded += fmt::format("%{:02X}", byte);
    }
    return encoded;
}

}  // namespace

std::string trimmedQuery(std::string_view text) {
    const std::vector<std::string_view> characters = text::characterViews(text);
    size_t first = 0, end = characters.size();
    while (first < end && isTrimmed(characters[first])) ++first;
    while (end > first && isTrimmed(characters[end - 1])) --end;
    if (first == end) return {};
    // The kept characters are views into `text`, so the result runs from the first one's start to
    // the last one's end, keeping whatever lies between them.
    const char* begin = characters[first].data();
    return std::string(begin, characters[end - 1].data() + characters[end - 1].size());
}

std::optional<std::string> address(std::string_view text) {
    static const text::Regex form = *text::Regex::make(R"(^(https?://)?[\w-]+(\.[\w-]+)+(:\d+)?(/\S*)?$)");
    const std::string trimmed = trimmedQuery(text);
    if (trimmed.find(' ') != std::string::npos || !text::isValidUTF8(trimmed) || !form.matches(trimmed))
        return std::nullopt;
    // Anything else that begins with "http", such as "httpbin.org", is a host name.
    const bool hasScheme = trimmed.starts_with("http://") || trimmed.starts_with("https://");
    return (hasScheme ? "" : "https://") +
           percentEncoded(trimmed, [](unsigned char byte) { return byte < 0x80; });
}

std::optional<std::string> queryEncoded(std::string_view text) {
    if (!text::isValidUTF8(text)) return std::nullopt;
    return percentEncoded(text, isQueryByte);
}

const std::vector<SearchProvider>& searchProviders() {
    static const std::vector<SearchProvider> providers{
        {"duckduckgo", "DuckDuckGo", "https://duckduckgo.com/?q=%@"},
        {"bing", "Bing", "https://www.bing.com/search?q=%@"},
        {"yahoo", "Yahoo", "https://search.yahoo.com/search?p=%@"},
        {"ecosia", "Ecosia", "https://www.ecosia.org/search?q=%@"},
        {"baidu", "Baidu", "https://www.baidu.com/s?wd=%@"},
        {"yandex", "Yandex", "https://yandex.com/search/?text=%@"},
        {"sogou", "Sogou", "https://www.sogou.com/web?query=%@"},
    };
    return providers;
}

const SearchProvider& fallbackSearchProvider() {
    static const SearchProvider google{"", "Google", "https://www.google.com/search?q=%@"};
    return google;
}

SearchEngine searchEngine(const std::optional<std::string>& identifier,
                          const std::optional<std::string>& displayName) {
    const SearchProvider* chosen = &fallbackSearchProvider();
    if (identifier) {
        const std::string lowered = text::lowercased(*identifier);
        for (const SearchProvider& provider : searchProviders())
            if (lowered.find(provider.fragment) != std::string::npos) {
                chosen = &provider;
                break;
            }
    }
    // The setting's display name replaces only the name; the address template always comes from
    // the chosen provider.
    return {displayName.value_or(chosen->name), chosen->addressTemplate};
}

std::string searchAddress(std::string_view addressTemplate, std::string_view encodedText) {
    std::string result;
    for (size_t at = 0;;) {
        const size_t found = addressTemplate.find("%@", at);
        // When no "%@" is left, `found` is npos and the substring takes the rest of the template;
        // "q=%@&r=%@" with "a" gives "q=a&r=a".
        result += addressTemplate.substr(at, found - at);
        if (found == std::string_view::npos) return result;
        result += encodedText;
        at = found + 2;
    }
}

}  // namespace corvalen::Summon
