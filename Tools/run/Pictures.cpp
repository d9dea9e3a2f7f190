#include "Tools/run/Pictures.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Controls/DesktopScene.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace corvalen::run {

namespace {

using Clock = std::chrono::steady_clock;

// Where every window stands: two equal readings a moment apart mean nothing moves.
std::vector<double> windowPositions(Desktop& desktop) {
    std::vector<double> positions;
    for (const ScreenScene::Window& window : sceneOf(desktop).windows)
        positions.insert(positions.end(), {static_cast<double>(window.id), window.frame.minX(),
                                           window.frame.minY(), window.frame.width(), window.frame.height()});
    return positions;
}

nlohmann::json describe(const ScreenScene& scene) {
    nlohmann::json windows = nlohmann::json::array();
    for (const ScreenScene::Window& window : scene.windows)
        windows.push_back(
            {{"id", window.id},
             {"app", window.appName},
             {"title", window.title},
             {"frame",
              {window.frame.minX(), window.frame.minY(), window.frame.width(), window.frame.height()}},
             {"focused", window.isFocused}});
    return {{"scale", Pictures::scale}, {"windows", windows}};
}

}  // namespace

Pictures::Pictures(Desktop& desktop_, std::filesystem::path folder_)
    : desktop(desktop_), folder(std::move(folder_)) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
}

std::string Pictures::fileName(const std::string& line) {
    constexpr size_t longest = 40;
    std::string name;
    for (unsigned char c : line) {
        if (name.size() == longest) break;
        const bool kept = std::isalnum(c) || c == '+' || c == '=' || c == '-' || c == '.';
        if (kept)
            name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && (name.back() == '-' || name.back() == '.')) name.pop_back();
    return name.empty() ? "line" : name;
}

void Pictures::waitUntilSettled() {
    // A key press reaches the tiler through the tap's thread and the main queue: give
    // it a moment to begin before stillness can count.
    constexpr auto firstLook = std::chrono::milliseconds(100);
    constexpr auto between = std::chrono::milliseconds(50);
    constexpr int stillLooks = 4;
    const auto giveUp = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(longestWait));
    std::this_thread::sleep_for(firstLook);
    std::vector<double> last;
    int still = 0;
    while (Clock::now() < giveUp && still < stillLooks) {
        auto reading = std::make_shared<std::promise<std::vector<double>>>();
        auto answer = reading->get_future();
        DispatchQueue::main().async([this, reading] { reading->set_value(windowPositions(desktop)); });
        if (answer.wait_until(giveUp) != std::future_status::ready) return;
        std::vector<double> positions = answer.get();
        still = positions == last ? still + 1 : 0;
        last = std::move(positions);
        std::this_thread::sleep_for(between);
    }
}

std::filesystem::path Pictures::take(const std::string& line) {
    waitUntilSettled();
    const std::string stem = fmt::format("{:04}-{}", taken++, fileName(line));
    const std::filesystem::path path = folder / (stem + ".png");
    const bool written = DispatchQueue::main().sync([&] {
        const ScreenScene scene = sceneOf(desktop);
        if (!ScreenRenderer::writePNG(*ScreenRenderer::render(scene, scale), path.string())) return false;
        std::ofstream(folder / (stem + ".json")) << describe(scene).dump(2) << '\n';
        return true;
    });
    if (!written) return {};
    std::error_code error;
    std::filesystem::copy_file(path, folder / "latest.png", std::filesystem::copy_options::overwrite_existing,
                               error);
    return path;
}

}  // namespace corvalen::run
