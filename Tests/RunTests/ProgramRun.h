#pragma once

// Runs the `corvalen` program as `scripts/run` does, in a folder of the test's own, and
// reads back what the runs leave there: the console's output and the log, the pictures
// with their JSON, and the stored settings.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvalenWM/Displays.h"
#include "Geometry/Geometry.h"
#include "Platform/Graphics/Image.h"

namespace corvalen::run_testing {

std::string contents(const std::filesystem::path& path);

// A first start opens the guide and moves the stored settings aside.
enum class Start { usual, first };

// A fresh folder for one test's runs of the program, removed afterwards. A run's exit
// status is -1 when it could not start or ran too long (it is then killed).
class RunFolder {
public:
    explicit RunFolder(const std::string& name);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path path;

    // Plays the lines as the run's script; its exit status.
    int play(const std::string& lines, Start start = Start::usual) const;
    int playScript(const std::filesystem::path& script, Start start = Start::usual) const;
    // Hands the lines to the running program through its console FIFO, as `scripts/run
    // send` does, while its terminal stays open and silent; the lines end the run.
    int playThroughFIFO(const std::string& lines) const;

    std::string console() const;
    std::string log() const;
    // The console and the log together, to show when a run fails.
    std::string output() const;

    std::filesystem::path screens() const;
    // The JSON beside a picture; discarded when it cannot be read.
    nlohmann::json scene(const std::string& stem) const;
    // A picture's pixels; none when it cannot be read.
    std::optional<CGImage> image(const std::string& stem) const;
    // The application's stored settings; discarded when they cannot be read.
    nlohmann::json settings() const;
};

// The frame of a window or display of a scene (top-left points).
CGRect frameOf(const nlohmann::json& item);
std::vector<Display> displaysOf(const nlohmann::json& scene);
// Whether the scene's own displays show more of the window than a sliver.
bool isInSight(const nlohmann::json& scene, const nlohmann::json& window);
size_t windowsInSight(const nlohmann::json& scene);

std::vector<nlohmann::json> windowsOf(const nlohmann::json& scene, const std::string& app);
// The window of the scene with the id, or the focused one; null when there is none.
nlohmann::json windowWithID(const nlohmann::json& scene, uint32_t id);
nlohmann::json focusedWindow(const nlohmann::json& scene);

}  // namespace corvalen::run_testing
