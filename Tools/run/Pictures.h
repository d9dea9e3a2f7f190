#pragma once

// The run's pictures: once the desktop has settled (the main queue answers at once and
// no window has moved for a moment, or 2 s have passed), the whole simulated screen
// with the application's overlays and panels, at half scale, as
// <folder>/NNNN-<line>.png, copied to latest.png. Beside each picture, NNNN-<line>.json
// lists the other applications' windows as drawn (top-left points), so that what a
// picture shows can be checked without reading pixels alone.

#include <filesystem>
#include <string>

#include "Platform/Controls/Desktop.h"

namespace corvalen::run {

class Pictures {
public:
    static constexpr double scale = 0.5;
    static constexpr double longestWait = 2.0;

    Pictures(Desktop& desktop, std::filesystem::path folder);

    // Waits for the desktop to settle and draws it; answers the picture's path, empty
    // when it could not be written. Not on the main thread, which does the drawing.
    std::filesystem::path take(const std::string& line);

    // The part of a file name that a console line gives: letters, digits and "+=-."
    // kept, every run of anything else one "-", at most 40 characters.
    static std::string fileName(const std::string& line);

private:
    void waitUntilSettled();

    Desktop& desktop;
    std::filesystem::path folder;
    int taken = 0;
};

}  // namespace corvalen::run
