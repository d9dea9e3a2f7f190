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
// matches the shorter name wins.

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

}  // namespace corvalen::Fuzzy
