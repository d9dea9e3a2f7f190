/*
 * Tests the launcher's result order and its web fallbacks. order() puts apps scoring above 6000
 * before the windows and the rest after them, keeps input order inside each group, and cuts to a
 * limit. address() turns typed text into an address, adding https when no scheme is given. The
 * search helpers trim and percent-encode a query and fill a provider's address template.
 */
#include <string>

#include <gtest/gtest.h>

#include "CorvalenCore/Summon.h"
#include "CorvalenCore/SummonWeb.h"

using namespace corvalen;
using std::string;
using std::vector;

namespace {
using Row = Summon::Row<string, string>;

// Rows as "app:X" and "window:X", so whole results compare at a glance.
vector<string> ordered(const vector<Summon::ScoredApp<string>>& apps, const vector<string>& windows,
                       int64_t limit = 8) {
    vector<string> result;
    // Only the value of the row's own kind is read.
    for (const Row& row : Summon::order(apps, windows, limit))
        result.push_back(row.kind() == Row::Kind::app ? "app:" + *row.appValue()
                                                      : "window:" + *row.windowValue());
    return result;
}
}  // namespace

TEST(SummonOrder, StrongAppsThenWindowsThenWeakApps) {
    // 6001 already counts as strong, while exactly 6000 lands after the windows.
    EXPECT_EQ(ordered({{"A", 9000}, {"Six", 6000}, {"B", 6001}}, {"W1", "W2"}),
              (vector<string>{"app:A", "app:B", "window:W1", "window:W2", "app:Six"}));
    // Input order holds within a group, whatever the scores; nothing is merged.
    EXPECT_EQ(ordered({{"A", 7000}, {"B", 9000}, {"A", 7000}}, {}),
              (vector<string>{"app:A", "app:B", "app:A"}));
    // One type for both cases, as the launcher has: the case still tells them apart.
    EXPECT_NE(Row::app("x"), Row::window("x"));
}

TEST(SummonOrder, CutsToTheLimit) {
    vector<Summon::ScoredApp<string>> ten;
    vector<string> firstEight;
    for (int i = 0; i < 10; ++i) ten.push_back({"A" + std::to_string(i), 9000});
    for (int i = 0; i < 8; ++i) firstEight.push_back("app:A" + std::to_string(i));
    // Ten strong apps fill the default limit of eight and push the window out.
    EXPECT_EQ(ordered(ten, {"W"}), firstEight);
    EXPECT_EQ(ordered({{"A", 9000}, {"B", 1}}, {"W"}, 2), (vector<string>{"app:A", "window:W"}));
    // A zero or negative limit gives no rows.
    EXPECT_TRUE(ordered(ten, {"W"}, 0).empty());
    EXPECT_TRUE(ordered(ten, {"W"}, -1).empty());
}

TEST(SummonWeb, AddressesGetHttpsUnlessTheyNameTheirScheme) {
    // Surrounding whitespace is trimmed before https is added.
    EXPECT_EQ(Summon::address(" example.com\t"), "https://example.com");
    EXPECT_EQ(Summon::address("http://localhost.test:8080/a?b=c"), "http://localhost.test:8080/a?b=c");
    EXPECT_EQ(Summon::address("https://x.io"), "https://x.io");
    // A host that merely begins with "http" still needs a scheme.
    EXPECT_EQ(Summon::address("httpbin.org"), "https://httpbin.org");
    // Characters outside ASCII are percent-encoded as their UTF-8 bytes.
    EXPECT_EQ(Summon::address("b\u00FCcher.de/\u00E4"), "https://b%C3%BCcher.de/%C3%A4");
    // Each is refused: a space, no dot, an upper-case scheme, a port that is not a number, another
    // scheme, an empty first label, or invalid UTF-8.
    for (const char* none :
         {"a b.com", "example", "HTTP://x.com", "x.com:port", "ftp://x.com", ".com", "\xFF.com"})
        EXPECT_EQ(Summon::address(none), std::nullopt) << none;
}

TEST(SummonWeb, SearchesEncodeTheirTextForTheProvidersTemplate) {
    // Trimming drops the ideographic space and the trailing tab but keeps the newline before that
    // tab.
    EXPECT_EQ(Summon::trimmedQuery(" \u3000a b\n\t"), "a b\n");
    // Reserved characters and spaces are encoded while the tilde is left as it is.
    EXPECT_EQ(Summon::queryEncoded("a&b=c d+e?f#\u00E9~"), "a%26b%3Dc%20d%2Be%3Ff%23%C3%A9~");
    // A lone UTF-8 lead byte cannot be encoded, so nothing comes back.
    EXPECT_EQ(Summon::queryEncoded("\xC3"), std::nullopt);
    // A recognised bundle id names its provider. An unknown one takes the given name with the
    // fallback template, and no input at all gives the default provider.
    auto engine = Summon::searchEngine("com.DuckDuckGo.search", std::nullopt);
    EXPECT_EQ(engine.name, "DuckDuckGo");
    EXPECT_EQ(Summon::searchAddress(engine.addressTemplate, "a%26b"), "https://duckduckgo.com/?q=a%26b");
    engine = Summon::searchEngine("com.example.finder", "Finder");
    EXPECT_EQ(engine.name, "Finder");
    EXPECT_EQ(engine.addressTemplate, Summon::fallbackSearchProvider().addressTemplate);
    EXPECT_EQ(Summon::searchEngine(std::nullopt, std::nullopt).name, "Google");
    // Each %@ in the template receives the query.
    EXPECT_EQ(Summon::searchAddress("%@/%@", "q"), "q/q");
}
