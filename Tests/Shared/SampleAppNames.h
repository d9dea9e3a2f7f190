#pragma once

// The sample catalogue of application names that the search benchmarks rank and the
// tests compare the launcher's scoring on: one generator, so that both see the same
// names.

#include <cstddef>
#include <string>
#include <vector>

namespace corvalen::samples {

inline const std::vector<std::string>& namePieces() {
    static const std::vector<std::string> pieces{
        "Safari",    "Visual", "Studio",   "Code",    "Activity",  "Monitor",   "Photo",
        "Shop",      "Final",  "Cut",      "Pro",     "Logic",     "Xcode",     "iTerm",
        "Mail",      "Notes",  "Calendar", "Preview", "Numbers",   "Pages",     "Keynote",
        "Zoom",      "Slack",  "Discord",  "Spotify", "\u00DCber", "Caf\u00E9", "Report",
        "Quarterly", "Draft",  "MacBook",  "GitHub",  "Desktop",   "Terminal"};
    return pieces;
}

// Names of one to three pieces, every one different, some with humps and accents.
inline std::vector<std::string> appNames(size_t count) {
    const std::vector<std::string>& pieces = namePieces();
    std::vector<std::string> result;
    for (size_t i = 0; result.size() < count; ++i) {
        std::string name = pieces[i % pieces.size()];
        if (i / pieces.size() % 3 != 0) name += " " + pieces[(i * 7 + 3) % pieces.size()];
        if (i / pieces.size() % 3 == 2) name += " " + pieces[(i * 13 + 5) % pieces.size()];
        result.push_back(name + " " + std::to_string(i));
    }
    return result;
}

// The bundle identifier of the i-th name: every 100th application has extra names.
inline std::string appBundleID(size_t i) {
    return i % 100 == 0 ? "com.apple.Music" : "com.example.app" + std::to_string(i);
}

// What a user types into the launcher, short to long.
inline const std::vector<std::string>& appQueries() {
    static const std::vector<std::string> queries{"saf", "visual studio", "report q3 draft"};
    return queries;
}

}  // namespace corvalen::samples
