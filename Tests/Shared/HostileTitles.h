#pragma once

// Window titles that other applications can hand over and that no person would write:
// 100 KB of words, one character carrying 50,000 combining marks, random bytes and
// malformed UTF-8. The tests and the benchmarks of Summon, the Cheat Sheet and the
// Shelf share them, so that what is checked is also what is measured.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvalen::samples {

inline constexpr size_t hostileTitleBytes = 100'000;

// Ordinary words, with the word a test looks for near the start, repeated to 100 KB.
inline std::string longTitle(const std::string& word) {
    std::string title = "Minutes " + word + " ";
    while (title.size() < hostileTitleBytes) title += "quarterly report draft safari notes ";
    return title;
}

// "e" with 50,000 combining acute accents: one user-perceived character.
inline std::string stackedMarksTitle() {
    std::string title = "e";
    for (int i = 0; i < 50'000; ++i) title += "\u0301";
    return title;
}

inline std::string randomBytesTitle(uint32_t seed) {
    std::mt19937 random(seed);
    std::string title(hostileTitleBytes, '\0');
    for (char& byte : title) byte = static_cast<char>(random() & 0xFF);
    return title;
}

// Stray continuation bytes, cut-off sequences, an overlong "/", a surrogate and bytes
// that never occur in UTF-8, between words.
inline std::string malformedTitle() {
    const std::string pieces[] = {"\x80",         "\xE2\x82", "\xC0\xAF",
                                  "\xED\xA0\x80", "\xFF\xFE", "\xF4\x90\x80\x80"};
    std::string title;
    for (size_t i = 0; title.size() < hostileTitleBytes; ++i) title += "word" + pieces[i % 6] + " ";
    return title;
}

// `count` titles, the four kinds in turn; the long ones carry `word` near their start.
inline std::vector<std::string> hostileTitles(size_t count, const std::string& word) {
    std::vector<std::string> titles;
    for (size_t i = 0; i < count; ++i) switch (i % 4) {
            case 0: titles.push_back(longTitle(word)); break;
            case 1: titles.push_back(stackedMarksTitle()); break;
            case 2: titles.push_back(randomBytesTitle(uint32_t(i))); break;
            default: titles.push_back(malformedTitle()); break;
        }
    return titles;
}

}  // namespace corvalen::samples
