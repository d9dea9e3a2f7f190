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
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A PNG file's pixels; an empty image when it cannot be read.
CGImage picture(const fs::path& png) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    CGImage image(0, 0, {});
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
        image = CGImage(width, height, std::move(pixels));
    }
    cairo_surface_destroy(surface);
    return image;
}

// The colour of a pixel of a PNG file; clear when it cannot be read.
CGColor pixel(const fs::path& png, CGPoint at) {
    return picture(png).color(static_cast<int>(at.x), static_cast<int>(at.y));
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

// A picture of the screen while the first-run guide is up, and the guide's window in it.
struct GuidePicture {
    CGImage image;
    double scale = run::Pictures::scale;
    CGRect window;  // points, from the screen's top left

    static bool isText(CGColor pixel) {  // the label colour on the guide's light material
        return std::max({pixel.red, pixel.green, pixel.blue}) < 0.3 &&
               std::abs(pixel.red - pixel.blue) < 0.08;
    }
    static bool isInk(CGColor pixel) {  // any grey text, thin or pale at this scale
        return std::max({pixel.red, pixel.green, pixel.blue}) < 0.6 &&
               std::abs(pixel.red - pixel.blue) < 0.08;
    }
    static bool isAccent(CGColor pixel) {  // a default button's fill
        return pixel.blue > 0.85 && pixel.red < 0.25 && pixel.green > 0.35 && pixel.green < 0.65;
    }

    // Found by its close button: with Corvalen in front, the topmost red light on the
    // screen (the practice desk's windows have lights of their own, further down).
    GuidePicture(const fs::path& png, CGSize size) : image(picture(png)) {
        const auto isClose = [&](int column, int row) {
            const CGColor seen = image.color(column, row);
            return seen.red > 0.95 && seen.green > 0.25 && seen.green < 0.5 && seen.blue < 0.45;
        };
        double x = 0, y = 0, count = 0;
        std::optional<CGPoint> first;
        for (int row = 0; row < image.height(); ++row)
            for (int column = 0; column < image.width(); ++column) {
                if (!isClose(column, row)) continue;
                if (!first) first = CGPoint{static_cast<double>(column), static_cast<double>(row)};
                if (std::abs(column - first->x) > 8 || row - first->y > 8) continue;
                x += column;
                y += row;
                ++count;
            }
        if (count > 0)
            window = {(x / count + 0.5) / scale - 14, (y / count + 0.5) / scale - 14, size.width,
                      size.height};
    }

    // The pixels `is` accepts in an area of the window (points from its top left).
    int count(CGRect area, bool (*is)(CGColor)) const {
        int found = 0;
        for (double y = window.minY() + area.minY(); y < window.minY() + area.maxY(); y += 1 / scale)
            for (double x = window.minX() + area.minX(); x < window.minX() + area.maxX(); x += 1 / scale)
                found += is(image.color(static_cast<int>(x * scale), static_cast<int>(y * scale)));
        return found;
    }
    // How many lines of text an area holds: runs of pixel rows with text in them.
    int lines(CGRect area) const {
        int runs = 0;
        bool inLine = false;
        for (double y = area.minY(); y < area.maxY(); y += 1 / scale) {
            const bool text = count({area.minX(), y, area.width(), 1 / scale}, isInk) >= 2;
            runs += text && !inLine;
            inLine = text;
        }
        return runs;
    }
};

}  // namespace

// The first-run guide through the program, page by page as a new user meets it: every
// page shows its title and its buttons, and the practice page its checklist beside the
// desk; nobody lays the views out by hand there.
TEST(Demo, AFirstRunShowsEveryPageOfTheGuide) {
    const fs::path folder = fs::path(testing::TempDir()) / fmt::format("corvalen-guide-{}", ::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path script = folder / "guide.run";
    // A wait after each click: the page fades in, and the window may change its size.
    std::ofstream(script) << "wait 1\nclick Get Started\nwait 1\nclick Continue\nwait 1\nclick Skip for Now\n"
                             "wait 1\nterm\n";
    ::setenv("CORVALEN_RUN_FIRST_RUN", "1", 1);
    const int status = runProgram(folder, script);
    ::unsetenv("CORVALEN_RUN_FIRST_RUN");
    ASSERT_EQ(status, 0) << contents(folder / "console.txt") << contents(folder / "corvalen.log");
    EXPECT_EQ(contents(folder / "console.txt").find("no button"), std::string::npos);

    const fs::path screens = folder / "screens";
    const CGSize page{760, 560}, practice{1300, 760}, finish{600, 540};
    struct Page {
        const char* picture;
        CGSize size;
        bool hasBack;
    };
    for (const Page& shown : {Page{"0001-wait-1", page, false}, Page{"0003-wait-1", page, true},
                              Page{"0007-wait-1", finish, true}}) {
        SCOPED_TRACE(shown.picture);
        const GuidePicture guide(screens / (std::string(shown.picture) + ".png"), shown.size);
        ASSERT_FALSE(guide.window.isEmpty());
        const double width = shown.size.width, height = shown.size.height;
        // The title, dark and large, centred above the middle; the body is grey.
        EXPECT_GT(guide.count({width / 2 - 220, 60, 440, height * 0.65 - 60}, GuidePicture::isText), 150);
        // The forward button in the accent colour at the bottom right; "Back" beside it.
        const CGRect footer{width / 2, height - 70, width / 2 - 20, 50};
        EXPECT_GT(guide.count(footer, GuidePicture::isAccent), 100);
        EXPECT_EQ(guide.count(footer, GuidePicture::isInk) > 10, shown.hasBack);
    }

    const GuidePicture desk(screens / "0005-wait-1.png", practice);
    ASSERT_FALSE(desk.window.isEmpty());
    // Beside the desk: the title, two lines of text and the eight rows of the checklist.
    EXPECT_GE(desk.lines({880, 40, 420, 600}), 11);
    EXPECT_GT(desk.count({650, 690, 630, 50}, GuidePicture::isAccent), 100);
    fs::remove_all(folder);
}
