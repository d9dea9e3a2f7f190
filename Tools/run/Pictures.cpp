#include "Tools/run/Pictures.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "CorvalenCore/Text.h"
#include "CorvalenWM/Displays.h"
#include "Platform/Controls/Animations.h"
#include "Platform/Controls/DesktopScene.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Thread.h"
#include "Platform/Layers/InterfaceClock.h"
#include "Platform/Views/Window.h"
#include "Tools/run/Sight.h"

namespace corvalen::run {

namespace {

using Clock = std::chrono::steady_clock;

// Where every window stands, and whether the application's own are still animating:
// two equal, still readings a moment apart mean nothing moves.
struct Reading {
    std::vector<double> positions = {};
    bool animating = false;
};

Reading readNow(Desktop& desktop) {
    Reading reading{.animating = Animations::running()};
    for (const ScreenScene::Window& window : sceneOf(desktop).windows)
        reading.positions.insert(reading.positions.end(),
                                 {static_cast<double>(window.id), window.frame.minX(), window.frame.minY(),
                                  window.frame.width(), window.frame.height()});
    return reading;
}

// Read on the main queue, which must answer by `giveUp`; at once on the main thread.
std::optional<Reading> read(Desktop& desktop, Clock::time_point giveUp) {
    if (Thread::isMainThread()) return readNow(desktop);
    auto reading = std::make_shared<std::promise<Reading>>();
    auto answer = reading->get_future();
    DispatchQueue::main().async([&desktop, reading] { reading->set_value(readNow(desktop)); });
    if (answer.wait_until(giveUp) != std::future_status::ready) return std::nullopt;
    return answer.get();
}

nlohmann::json rect(const CGRect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

// The application's own visible windows, back to front, as drawn now. On the main thread.
nlohmann::json ownWindows(const ScreenScene& scene) {
    const double primaryHeight = scene.displays.empty() ? 0 : scene.displays.front().frame.height();
    const double now = interface::now();
    const std::vector<NSWindow*> ordered = NSWindow::orderedWindows();
    nlohmann::json windows = nlohmann::json::array();
    for (auto window = ordered.rbegin(); window != ordered.rend(); ++window)
        windows.push_back({{"title", (*window)->title},
                           {"frame", rect(flipped((*window)->presentedFrame(now), primaryHeight))},
                           {"alpha", (*window)->presentedAlphaValue(now)},
                           {"key", (*window)->isKeyWindow()}});
    return windows;
}

// The Dock's items in order: the kept ones, then past a separator the other running
// applications.
nlohmann::json dockItems(const ScreenScene& scene) {
    nlohmann::json items = nlohmann::json::array();
    if (!scene.dock) return items;
    for (const ScreenScene::Dock::Item& item : scene.dock->items)
        items.push_back({{"name", item.name},
                         {"frame", rect(item.frame)},
                         {"running", item.isRunning},
                         {"separator", item.isSeparator}});
    return items;
}

nlohmann::json describe(const ScreenScene& scene) {
    nlohmann::json displays = nlohmann::json::array();
    for (const ScreenScene::Display& display : scene.displays)
        displays.push_back({{"id", display.id},
                            {"name", display.name},
                            {"frame", rect(display.frame)},
                            {"visible", rect(display.visible)}});
    nlohmann::json windows = nlohmann::json::array();
    const std::vector<Sight> sights = Sights::of(scene);
    for (size_t index = 0; index < scene.windows.size(); ++index) {
        const ScreenScene::Window& window = scene.windows[index];
        nlohmann::json described{{"id", window.id},
                                 {"app", window.appName},
                                 {"title", window.title},
                                 {"frame", rect(window.frame)},
                                 {"focused", window.isFocused},
                                 {"inSight", sights[index] == Sight::inSight}};
        if (sights[index] != Sight::inSight) described["notInSight"] = Sights::describe(sights[index]);
        windows.push_back(std::move(described));
    }
    return {{"scale", Pictures::scale},
            {"displays", displays},
            {"windows", windows},
            {"dock", dockItems(scene)},
            {"ownWindows", ownWindows(scene)}};
}

// A character a file name keeps: an ASCII letter, digit or one of "+=-.", or a letter
// or digit of another script.
bool isKept(std::string_view character) {
    if (character.size() == 1) {
        const char c = character.front();
        return text::ascii::isLetterOrDigit(c) || c == '+' || c == '=' || c == '-' || c == '.';
    }
    return text::isValidUTF8(character) && text::isLetterOrNumber(character);
}

}  // namespace

Pictures::Pictures(Desktop& desktop_, std::filesystem::path folder_)
    : desktop(desktop_), folder(std::move(folder_)) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
}

std::string Pictures::fileName(const std::string& line) {
    // One character each; an empty one stands for a run of what a name does not keep.
    std::vector<std::string_view> kept;
    // Whether the name has room for that many more characters of that many bytes.
    const auto fits = [&kept](size_t characters, size_t bytes) {
        for (std::string_view character : kept) bytes += std::max<size_t>(character.size(), 1);
        return kept.size() + characters <= longestName && bytes <= largestName;
    };
    for (std::string_view character : text::characterViews(line)) {
        if (isKept(character)) {
            if (!fits(1, character.size())) break;
            kept.push_back(character);
        } else if (!kept.empty() && !kept.back().empty()) {
            if (!fits(1, 1)) break;
            kept.emplace_back();
        }
    }
    const auto trimSeparators = [&kept] {
        while (!kept.empty() && kept.back().empty()) kept.pop_back();
    };
    trimSeparators();
    std::string_view spelled;
    if (!kept.empty() && (kept.back() == "-" || kept.back() == ".")) {
        spelled = kept.back() == "-" ? "minus" : "period";
        kept.pop_back();
        while (!kept.empty() && !fits(1 + spelled.size(), 1 + spelled.size())) kept.pop_back();
        trimSeparators();
        if (!kept.empty() && text::isLetterOrNumber(kept.back())) kept.emplace_back();
    }
    std::string name;
    for (std::string_view character : kept) name += character.empty() ? "-" : std::string(character);
    name += spelled;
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
        std::optional<Reading> reading = read(desktop, giveUp);
        if (!reading) return;
        still = !reading->animating && reading->positions == last ? still + 1 : 0;
        last = std::move(reading->positions);
        std::this_thread::sleep_for(between);
    }
}

std::filesystem::path Pictures::draw(const ScreenScene& scene, const std::string& line) {
    const std::string stem = fmt::format("{:04}-{}", taken++, fileName(line));
    const std::filesystem::path path = folder / (stem + ".png");
    if (!ScreenRenderer::writePNG(*ScreenRenderer::render(scene, scale), path.string())) return {};
    // Titles are the applications' own: what is not valid UTF-8 is written as U+FFFD.
    std::ofstream(folder / (stem + ".json"))
        << describe(scene).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    std::error_code error;
    std::filesystem::copy_file(path, folder / "latest.png", std::filesystem::copy_options::overwrite_existing,
                               error);
    return path;
}

std::filesystem::path Pictures::take(const std::string& line) {
    waitUntilSettled();
    return DispatchQueue::main().sync([&] { return draw(sceneOf(desktop), line); });
}

Pictures::Ending Pictures::takeLast() {
    waitUntilSettled();
    const ScreenScene scene = sceneOf(desktop);
    return {.path = draw(scene, "end"), .sights = Sights::of(scene)};
}

}  // namespace corvalen::run
