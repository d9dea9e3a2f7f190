// The demo as `scripts/run --demo` plays it, through the `corvalen` program itself:
// it ends with status 0 and leaves a picture for every line, and the picture after the
// move shows the moved window in its new tile.

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Rendering/ScreenRenderer.h"
#include "ProgramRun.h"
#include "Tools/run/ConsoleLine.h"
#include "Tools/run/Pictures.h"

using namespace corvalen;
using namespace corvalen::run_testing;
namespace fs = std::filesystem;

namespace {

// The colour of a pixel of a PNG file; clear when it cannot be read.
CGColor pixel(const fs::path& png, CGPoint at) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    CGColor color = CGColor::clear();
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
        color =
            CGImage(width, height, std::move(pixels)).color(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    cairo_surface_destroy(surface);
    return color;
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
