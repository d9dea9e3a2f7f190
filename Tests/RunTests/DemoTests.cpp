// The demo as `scripts/run --demo` plays it, through the `corvalen` program itself:
// it ends with status 0 and leaves a picture for every line, and the picture after the
// move shows the moved window in its new tile.

#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Rendering/ScreenRenderer.h"
#include "Tools/run/ConsoleLine.h"
#include "Tools/run/Pictures.h"

using namespace corvalen;
namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr double longestRun = 60;

std::string contents(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program's exit status, or -1 when it ran too long (it is then killed).
int runProgram(const fs::path& folder, const fs::path& script) {
    ::setenv("CORVALEN_RUN_FOLDER", folder.c_str(), 1);
    ::setenv("CORVALEN_RUN_SCRIPT", script.c_str(), 1);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, (folder / "console.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (folder / "corvalen.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* arguments[] = {const_cast<char*>(CORVALEN_PROGRAM), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, CORVALEN_PROGRAM, &files, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(longestRun);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG file's pixels; none when it cannot be read.
std::optional<CGImage> picture(const fs::path& png) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    std::optional<CGImage> image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int width = cairo_image_surface_get_width(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<uint32_t> pixels;
        for (int row = 0; row < height; ++row) {
            const auto* line = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
            pixels.insert(pixels.end(), line, line + width);
        }
        image.emplace(width, height, std::move(pixels));
    }
    cairo_surface_destroy(surface);
    return image;
}

// The colour of a pixel of a PNG file; clear when it cannot be read.
CGColor pixel(const fs::path& png, CGPoint at) {
    const std::optional<CGImage> image = picture(png);
    return image ? image->color(static_cast<int>(at.x), static_cast<int>(at.y)) : CGColor::clear();
}

nlohmann::json windowNamed(const nlohmann::json& scene, uint32_t id) {
    for (const nlohmann::json& window : scene["windows"])
        if (window["id"] == id) return window;
    return nullptr;
}

}  // namespace

TEST(Demo, PlaysThroughTheProgramWithAPictureAfterEveryLine) {
    const fs::path folder = fs::path(testing::TempDir()) / fmt::format("corvalen-demo-{}", ::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path script = fs::path(CORVALEN_SOURCE_DIR) / "scripts/demo.run";

    ASSERT_EQ(runProgram(folder, script), 0)
        << contents(folder / "console.txt") << contents(folder / "corvalen.log");

    // The picture names the console gives each line, in order, after the start's.
    std::vector<std::string> stems{"0000-start"};
    std::optional<size_t> move;
    std::ifstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        auto parsed = run::ConsoleLine::parse(line);
        if (!parsed || parsed->kind == run::ConsoleLine::Kind::term) continue;
        if (line == "key lcmd+shift+left") move = stems.size();
        stems.push_back(fmt::format("{:04}-{}", stems.size(), run::Pictures::fileName(line)));
    }
    const fs::path screens = folder / "screens";
    for (const std::string& stem : stems) EXPECT_TRUE(fs::exists(screens / (stem + ".png"))) << stem;
    EXPECT_TRUE(fs::exists(screens / "latest.png"));

    // The window focused before the move is the one moved: it stands further left now,
    // and the middle of its new tile shows its colour.
    ASSERT_TRUE(move);
    const auto before = nlohmann::json::parse(contents(screens / (stems[*move - 1] + ".json")));
    const auto after = nlohmann::json::parse(contents(screens / (stems[*move] + ".json")));
    nlohmann::json focused = nullptr;
    for (const nlohmann::json& window : before["windows"])
        if (window["focused"] == true) focused = window;
    ASSERT_FALSE(focused.is_null());
    const nlohmann::json moved = windowNamed(after, focused["id"]);
    ASSERT_FALSE(moved.is_null());
    EXPECT_LT(moved["frame"][0].get<double>(), focused["frame"][0].get<double>());
    const double scale = after["scale"];
    const CGPoint centre{(moved["frame"][0].get<double>() + moved["frame"][2].get<double>() / 2) * scale,
                         (moved["frame"][1].get<double>() + moved["frame"][3].get<double>() / 2) * scale};
    const CGColor shown = pixel(screens / (stems[*move] + ".png"), centre);
    const CGColor own = ScreenRenderer::windowColor(moved["app"]);
    EXPECT_NEAR(shown.red, own.red, 0.02);
    EXPECT_NEAR(shown.green, own.green, 0.02);
    EXPECT_NEAR(shown.blue, own.blue, 0.02);

    const std::string log = contents(folder / "corvalen.log");
    EXPECT_NE(log.find("move(left) handled in"), std::string::npos);
    EXPECT_NE(log.find("tiling resumed"), std::string::npos);
    fs::remove_all(folder);
}

// A first start through the program: the guide opens, its buttons are clicked and its
// practice step is driven with hotkeys and typing, while no real window moves.
TEST(Demo, AFirstRunDrivesTheGuidesPracticeStepWithoutMovingAWindow) {
    const fs::path folder = fs::path(testing::TempDir()) / fmt::format("corvalen-first-run-{}", ::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path script = folder / "first.run";
    std::ofstream(script) << "click Get Started\nclick Continue\nkey lcmd+shift+left\nkey lcmd+2\n"
                             "key shift+space\ntype notes\nkey return\nclick Skip for Now\nterm\n";
    ::setenv("CORVALEN_RUN_FIRST_RUN", "1", 1);
    const int status = runProgram(folder, script);
    ::unsetenv("CORVALEN_RUN_FIRST_RUN");
    ASSERT_EQ(status, 0) << contents(folder / "console.txt") << contents(folder / "corvalen.log");

    EXPECT_EQ(contents(folder / "console.txt").find("no button"), std::string::npos);
    const fs::path screens = folder / "screens";
    const auto windows = [&](const std::string& stem) {
        return nlohmann::json::parse(contents(screens / (stem + ".json")))["windows"];
    };
    EXPECT_EQ(windows("0002-click-Continue"), windows("0007-key-return"));
    const std::string log = contents(folder / "corvalen.log");
    EXPECT_EQ(log.find("handled in"), std::string::npos);
    fs::remove_all(folder);
}

namespace {

// A fresh folder for one run of the program, and the console lines it plays.
fs::path runFolder(const std::string& name, const std::string& lines) {
    const fs::path folder = fs::path(testing::TempDir()) / fmt::format("corvalen-{}-{}", name, ::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "lines.run") << lines;
    return folder;
}

nlohmann::json windowsOf(const fs::path& folder, const std::string& stem) {
    return nlohmann::json::parse(contents(folder / "screens" / (stem + ".json")))["windows"];
}

// How many of a grid of points, 20 apart in the rectangle (top-left points), two
// pictures show alike.
double shareAlike(const CGImage& one, const CGImage& other, CGRect area, double scale) {
    int alike = 0, all = 0;
    for (double y = area.minY(); y < area.maxY(); y += 20)
        for (double x = area.minX(); x < area.maxX(); x += 20) {
            const CGColor a = one.color(static_cast<int>(x * scale), static_cast<int>(y * scale));
            const CGColor b = other.color(static_cast<int>(x * scale), static_cast<int>(y * scale));
            ++all;
            if (std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 &&
                std::abs(a.blue - b.blue) < 0.02)
                ++alike;
        }
    return static_cast<double>(alike) / all;
}

// The centre of a window's frame lies on one of the two displays (top-left points).
bool inSight(const nlohmann::json& window) {
    const double x = window["frame"][0].get<double>() + window["frame"][2].get<double>() / 2;
    const double y = window["frame"][1].get<double>() + window["frame"][3].get<double>() / 2;
    return CGRect{0, 0, 1440, 900}.contains({x, y}) || CGRect{1440, 0, 1920, 1080}.contains({x, y});
}

}  // namespace

// The status menu closes as on a Mac: on Esc, on a press outside it, which goes no further
// (the focus stays), and when access is granted in System Settings. Each picture after
// it shows the screen as it was before the menu opened, where the menu hung.
TEST(Demo, TheStatusMenuClosesOnEscOnAPressOutsideItAndOnAGrant) {
    const fs::path folder = runFolder("menu",
                                      "menu\nkey esc\nmenu\nmouse down 300 600\nmouse up 300 600\n"
                                      "menu\ntrust on\nterm\n");
    ASSERT_EQ(runProgram(folder, folder / "lines.run"), 0)
        << contents(folder / "console.txt") << contents(folder / "corvalen.log");

    const fs::path screens = folder / "screens";
    const std::vector<std::string> stems{"0000-start",
                                         "0001-menu",
                                         "0002-key-esc",
                                         "0003-menu",
                                         "0004-mouse-down-300-600",
                                         "0005-mouse-up-300-600",
                                         "0006-menu",
                                         "0007-trust-on"};
    std::vector<CGImage> pictures;
    for (const std::string& stem : stems) {
        std::optional<CGImage> image = picture(screens / (stem + ".png"));
        ASSERT_TRUE(image) << stem;
        pictures.push_back(std::move(*image));
    }
    // Below the status item at the right end of the built-in display's menu bar.
    const CGRect underTheItem{1060, 40, 260, 280};
    const double scale = run::Pictures::scale;
    for (std::size_t opened : {1u, 3u, 6u})
        EXPECT_LT(shareAlike(pictures[opened], pictures[opened - 1], underTheItem, scale), 0.2)
            << stems[opened];
    EXPECT_GT(shareAlike(pictures[2], pictures[0], underTheItem, scale), 0.98);
    EXPECT_GT(shareAlike(pictures[4], pictures[2], underTheItem, scale), 0.98);
    EXPECT_GT(shareAlike(pictures[5], pictures[2], underTheItem, scale), 0.98);
    EXPECT_GT(shareAlike(pictures[7], pictures[5], underTheItem, scale), 0.98);
    EXPECT_EQ(windowsOf(folder, stems[5]), windowsOf(folder, stems[3]));
    fs::remove_all(folder);
}

// In Focus mode a click on a card of the Shelf focuses that window and ends Focus mode.
// The Shelf's cards stand 34 to 230 across and are centred down the built-in display's
// visible frame (25 to 830, its middle at 427.5), each at least 96 tall with 34 between
// them: 40 above the middle always lies on a card.
TEST(Demo, AClickOnAShelfCardFocusesItsWindowAndEndsFocusMode) {
    const fs::path folder =
        runFolder("shelf", "key lcmd+shift+f\nmouse down 130 388\nmouse up 130 388\nterm\n");
    ASSERT_EQ(runProgram(folder, folder / "lines.run"), 0)
        << contents(folder / "console.txt") << contents(folder / "corvalen.log");

    const nlohmann::json start = windowsOf(folder, "0000-start");
    const nlohmann::json focusMode = windowsOf(folder, "0001-key-lcmd+shift+f");
    const nlohmann::json after = windowsOf(folder, "0003-mouse-up-130-388");
    std::set<uint32_t> parked;
    for (const nlohmann::json& window : focusMode)
        if (!inSight(window)) parked.insert(window["id"].get<uint32_t>());
    ASSERT_FALSE(parked.empty());
    std::optional<uint32_t> focused;
    for (const nlohmann::json& window : after) {
        EXPECT_TRUE(inSight(window)) << window.dump();
        if (window["focused"] == true) focused = window["id"].get<uint32_t>();
    }
    ASSERT_TRUE(focused);
    EXPECT_TRUE(parked.contains(*focused)) << *focused;
    EXPECT_EQ(after.size(), start.size());
    fs::remove_all(folder);
}
