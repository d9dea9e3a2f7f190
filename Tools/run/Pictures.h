#pragma once

// The run's pictures: once the desktop has settled (the main queue answers at once, no
// window has moved for a moment and the application's own windows and layers have
// ended their animations, or 2 s have passed), the whole simulated screen with the
// application's overlays and panels, at half scale, as <folder>/NNNN-<line>.png, copied
// to latest.png. Beside each picture, NNNN-<line>.json lists the displays, the other
// applications' windows (each saying whether it is in sight, Sight.h, and if not why),
// the Dock's items and the application's own windows as drawn (top-left points), so that
// what a picture shows can be checked without reading pixels alone.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Controls/Desktop.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "Tools/run/Sight.h"

namespace corvalen::run {

class Pictures {
public:
    static constexpr double scale = 0.5;
    static constexpr double longestWait = 2.0;

    Pictures(Desktop& desktop, std::filesystem::path folder);

    // Waits for the desktop to settle and draws it; answers the picture's path, empty
    // when it could not be written. Not on the main thread, which does the drawing.
    std::filesystem::path take(const std::string& line);

    // The run's last picture, "NNNN-end", and what a user sees of each window it shows.
    // On the main thread.
    struct Ending {
        std::filesystem::path path;
        std::vector<Sight> sights;
    };
    Ending takeLast();

    // The part of a file name that a console line gives, at most 40 characters and 200
    // bytes (a letter may carry any number of combining marks): letters and digits (any
    // script's, as valid UTF-8) and "+=-." kept, every run of anything else one "-", none
    // at the end; a final "-" or "." of the line spelled "minus" or "period", so that no
    // name ends in one. It ends before the first character that does not fit.
    static constexpr size_t longestName = 40;
    static constexpr size_t largestName = 200;
    static std::string fileName(const std::string& line);

private:
    void waitUntilSettled();
    // Draws the scene under the next number; the picture's path, empty when it could
    // not be written. On the main thread.
    std::filesystem::path draw(const ScreenScene& scene, const std::string& line);

    Desktop& desktop;
    std::filesystem::path folder;
    // The console's thread and, at the end, the main thread take pictures.
    std::atomic<int> taken = 0;
};

}  // namespace corvalen::run
