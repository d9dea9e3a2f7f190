#pragma once

// How well a typed query names an application: fixed score bands, best first.
//
//   10000            the whole name, ignoring case and spaces
//   9000 - len       the start of the name
//   8000 - 10i - len the start of word i of the name
//   7000 - len       the start of the name's initials
//   6000 - 5p - len  inside the name, first at character p
//   4000 - 100b - len, at least 1: the query's characters in order with b breaks
//
// len is the name's length in characters, counted up to 60, so that among equal
// matches the shorter name wins. Only the start of a query and of a name is scored
// (text::searchedCodePoints).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen::Fuzzy {

// Scores above this say the query names the application outright: equal, prefix,
// word-prefix and initials matches are above it, substring and in-order ones not.
inline constexpr int64_t nameMatchThreshold = 6000;

// The score of `query` against one name, or none when it does not match at all.
std::optional<int64_t> score(std::string_view query, std::string_view name);

constexpr bool matchesName(int64_t score) { return score > nameMatchThreshold; }

// The lower-cased words of a text: runs of letters and numbers, also split at a
// case hump ("MacBook" gives "mac" and "book"; "GIMP" and "2D" stay whole).
std::vector<std::string> words(std::string_view phrase);

class PreparedQuery;

// A name made ready once for scoring against many queries: its compact form, words
// and length are what every query reads, so the launcher prepares its catalogue when
// the catalogue changes rather than on every key press.
class PreparedName {
public:
    explicit PreparedName(std::string_view name);
    const std::string& text() const { return name; }

private:
    friend std::optional<int64_t> score(const PreparedQuery&, const PreparedName&);
    std::string name;
    bool ascii;
    int64_t length;
    // Plain ASCII names: lower-cased bytes, and which bytes occur (one bit per byte
    // value modulo 64).
    std::string compact;
    uint64_t bytes = 0;
    std::vector<std::string> asciiWords;
    // Any other name: user-perceived characters.
    std::vector<std::string> characters;
    std::vector<std::vector<std::string>> characterWords;
};

// A query made ready once per key press.
class PreparedQuery {
public:
    explicit PreparedQuery(std::string_view query);
    const std::string& text() const { return query; }

private:
    friend std::optional<int64_t> score(const PreparedQuery&, const PreparedName&);
    std::string query;
    bool ascii;
    std::string compact;
    uint64_t bytes = 0;
    std::vector<std::string> characters;
};

// The same as score(query, name) of the texts they were made from.
std::optional<int64_t> score(const PreparedQuery& query, const PreparedName& name);

}  // namespace corvalen::Fuzzy
