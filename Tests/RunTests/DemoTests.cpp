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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/Displays.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "ProgramRun.h"
#include "Tools/run/ConsoleLine.h"
#include "Tools/run/Pictures.h"

using namespace corvalen;
using namespace corvalen::run_testing;
namespace fs = std::filesystem;

namespace {

// The windows of a picture's JSON that its displays show more of than a sliver.
size_t windowsInSight(const nlohmann::json& scene) {
    std::vector<Display> displays;
    for (const nlohmann::json& display : scene["displays"]) {
        const auto& f = display["frame"];
        displays.push_back(
            {.frame = {f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()}});
    }
    size_t seen = 0;
    for (const nlohmann::json& window : scene["windows"]) {
        const auto& f = window["frame"];
        seen += inSight({f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()},
                        displays);
    }
    return seen;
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

// Lines handed over through the FIFO as `scripts/run send` does: broken ones are refused
// whole and the run goes on, the pictures carry their lines' names in play order, the
// pasteboard shows the diagnostics just copied, and the run ends with a picture of every
// parked window back in sight.
TEST(Demo, RefusesBrokenLinesAndEndsWithEveryWindowInSight) {
    using namespace std::string_literals;
    const fs::path folder = fs::path(testing::TempDir()) / fmt::format("corvalen-fifo-{}", ::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string lines = "launch Caf\xc3\x28\n"s + "menu\0xyz\n"s +
                              "key lcmd+2\nlaunch Café\nkey lcmd+shift+-\n"
                              "menu Settings › Copy Diagnostics\npasteboard\nterm\n";
    ASSERT_EQ(runProgramThroughFIFO(folder, lines), 0)
        << contents(folder / "console.txt") << contents(folder / "corvalen.log");

    const std::string console = contents(folder / "console.txt");
    EXPECT_NE(console.find("unknown line: launch Caf\\xC3( (it is not valid UTF-8)\n"), std::string::npos);
    EXPECT_NE(console.find("unknown line: menu\\x00xyz (it holds a NUL byte)\n"), std::string::npos);
    EXPECT_EQ(console.find("> menu\n"), std::string::npos);

    const fs::path screens = folder / "screens";
    std::vector<std::string> stems;
    for (const fs::directory_entry& entry : fs::directory_iterator(screens))
        if (entry.path().extension() == ".png" && entry.path().stem() != "latest")
            stems.push_back(entry.path().stem().string());
    std::sort(stems.begin(), stems.end());
    EXPECT_EQ(stems, (std::vector<std::string>{"0000-start", "0001-key-lcmd+2", "0002-launch-Café",
                                               "0003-key-lcmd+shift+minus",
                                               "0004-menu-Settings-Copy-Diagnostics", "0005-end"}));

    const auto scene = [&](const std::string& stem) {
        return nlohmann::json::parse(contents(screens / (stem + ".json")));
    };
    const nlohmann::json parked = scene("0001-key-lcmd+2");
    ASSERT_FALSE(parked["windows"].empty());
    EXPECT_EQ(windowsInSight(parked), 0u);
    const nlohmann::json end = scene("0005-end");
    EXPECT_EQ(windowsInSight(end), end["windows"].size());
    for (const nlohmann::json& window : parked["windows"])
        EXPECT_FALSE(windowNamed(end, window["id"]).is_null()) << window;
    EXPECT_NE(console.find(fmt::format("{0} of {0} windows in sight at the end\n", end["windows"].size())),
              std::string::npos)
        << console;
    EXPECT_EQ(contents(folder / "corvalen.log").find("windows in sight"), std::string::npos);

    const size_t pasted = console.find("> pasteboard\nthe pasteboard holds:\n");
    ASSERT_NE(pasted, std::string::npos) << console;
    EXPECT_NE(console.find("Workspace 2 (current)", pasted), std::string::npos);
    fs::remove_all(folder);
}

// A first start moves the user's settings aside, beside those of an earlier first start,
// and draws the guide's window once it has grown for the practice step, not on its way.
TEST(Demo, AFirstRunKeepsTheSettingsAsideAndDrawsTheGuideGrown) {
    const fs::path folder = fs::path(testing::TempDir()) / fmt::format("corvalen-first-again-{}", ::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder / "defaults");
    fs::create_directories(folder / "defaults.before-first-run-1");
    std::ofstream(folder / "defaults" / "com.example.settings.json") << "{\"workspaces\": 4}\n";
    std::ofstream(folder / "defaults.before-first-run-1" / "earlier.json") << "{}\n";
    const fs::path script = folder / "first.run";
    std::ofstream(script) << "click Get Started\nclick Continue\nsnap\nterm\n";
    ::setenv("CORVALEN_RUN_FIRST_RUN", "1", 1);
    const int status = runProgram(folder, script);
    ::unsetenv("CORVALEN_RUN_FIRST_RUN");
    ASSERT_EQ(status, 0) << contents(folder / "console.txt") << contents(folder / "corvalen.log");

    const fs::path aside = folder / "defaults.before-first-run-2";
    EXPECT_EQ(contents(aside / "com.example.settings.json"), "{\"workspaces\": 4}\n");
    EXPECT_TRUE(fs::exists(folder / "defaults.before-first-run-1" / "earlier.json"));
    EXPECT_FALSE(fs::exists(folder / "defaults" / "com.example.settings.json"));
    EXPECT_NE(contents(folder / "console.txt").find(aside.string()), std::string::npos);

    const auto guide = [&](const std::string& stem) {
        const auto scene = nlohmann::json::parse(contents(folder / "screens" / (stem + ".json")));
        for (const nlohmann::json& window : scene["ownWindows"])
            if (window["key"] == true) return window["frame"];
        return nlohmann::json();
    };
    const nlohmann::json welcome = guide("0001-click-Get-Started");
    const nlohmann::json practice = guide("0002-click-Continue");
    ASSERT_FALSE(welcome.is_null());
    ASSERT_FALSE(practice.is_null());
    EXPECT_GT(practice[2].get<double>(), welcome[2].get<double>());
    EXPECT_EQ(practice, guide("0003-snap"));
    fs::remove_all(folder);
}

namespace {

// A folder of its own for one test's runs, removed afterwards.
struct RunFolder {
    fs::path path;
    explicit RunFolder(const std::string& name)
        : path(fs::path(testing::TempDir()) / fmt::format("corvalen-{}-{}", name, ::getpid())) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~RunFolder() { fs::remove_all(path); }

    // Plays the lines through the program; its exit status.
    int play(const std::string& lines) const {
        std::ofstream(path / "lines.run") << lines;
        return runProgram(path, path / "lines.run");
    }
    std::string output() const { return contents(path / "console.txt") + contents(path / "corvalen.log"); }
    nlohmann::json picture(const std::string& stem) const {
        return nlohmann::json::parse(contents(path / "screens" / (stem + ".json")), nullptr, false);
    }
    nlohmann::json settings() const {
        return nlohmann::json::parse(
            contents(path / "defaults" / (std::string(ownBundleIdentifier) + ".json")), nullptr, false);
    }
};

std::vector<nlohmann::json> windowsOf(const nlohmann::json& picture, const std::string& app) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& window : picture["windows"])
        if (window["app"] == app) found.push_back(window);
    return found;
}

CGRect frameOf(const nlohmann::json& window) {
    const nlohmann::json& f = window["frame"];
    return {f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()};
}

}  // namespace

// Summon opens Maps, which is installed but not running: its placeholder tile waits for
// the window Maps opens once launched, which takes the tile; a later `launch Maps` opens
// a second window of that same Maps.
TEST(Demo, SummonOpensAnInstalledApplicationWhoseWindowTakesItsTile) {
    const RunFolder run("summon-open");
    ASSERT_EQ(run.play("key shift+space\ntype maps\nkey return\nwait 1.5\nlaunch Maps\nterm\n"), 0)
        << run.output();

    const std::string log = contents(run.path / "corvalen.log");
    EXPECT_NE(log.find("holding a tile for com.apple.Maps in space 1"), std::string::npos) << log;
    EXPECT_NE(log.find("(com.apple.Maps) took its tile after"), std::string::npos) << log;
    EXPECT_EQ(log.find("let go of the tile for com.apple.Maps"), std::string::npos) << log;

    // Tiled: not where Maps opened it, and within the built-in display under the menu bar.
    const auto opened = windowsOf(run.picture("0004-wait-1.5"), "Maps");
    ASSERT_EQ(opened.size(), 1u);
    const CGRect tile = frameOf(opened[0]);
    EXPECT_NE(tile, (CGRect{200, 120, 900, 620}));
    EXPECT_TRUE((CGRect{0, 25, 1440, 875}).contains(tile)) << opened[0];
    EXPECT_EQ(windowsOf(run.picture("0005-launch-Maps"), "Maps").size(), 2u);

    // One Maps process holds both windows.
    const auto left = nlohmann::json::parse(contents(run.path / "desktop.json"), nullptr, false);
    ASSERT_TRUE(left.is_object());
    std::vector<int> maps;
    for (const nlohmann::json& app : left["apps"])
        if (app["name"] == "Maps") maps.push_back(app["pid"]);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(
        std::ranges::count_if(left["windows"], [&](const nlohmann::json& w) { return w["pid"] == maps[0]; }),
        2);
}

// A column grown, a window sent to Workspace 3 and the arrangement of the second display
// dragged narrower; after `term`, a second run in the same folder starts on the same
// desktop, with no launches of a fresh start, and shows every window where it was:
// the same Workspaces, columns, order and shares, stored and drawn.
TEST(Demo, ARestartShowsTheWorkspacesColumnsOrderAndSharesItLeft) {
    const RunFolder run("restart");
    ASSERT_EQ(run.play("key lcmd+shift+=\nkey lcmd+shift+=\nkey lcmd+up\nkey lcmd+shift+3\nkey lcmd+1\n"
                       "mouse down 3350 1070\nmouse drag 3200 1000\nmouse drag 3000 900\nmouse up 3000 900\n"
                       "term\n"),
              0)
        << run.output();
    const nlohmann::json before = run.settings();
    const nlohmann::json left = run.picture("0009-mouse-up-3000-900");
    ASSERT_TRUE(before.is_object() && left.is_object());
    const auto layouts = nlohmann::json::parse(before["layouts"].get<std::string>());
    // What the first run did: a grown column, a Workspace 3, a narrowed arrangement.
    ASSERT_EQ(layouts.size(), 3u) << layouts;
    std::set<double> columnShares;
    for (const auto& [key, layout] : layouts.items())
        for (const nlohmann::json& column : layout["columns"])
            columnShares.insert(column["weight"].get<double>());
    EXPECT_GT(columnShares.size(), 1u) << layouts;
    EXPECT_TRUE(std::ranges::any_of(layouts.items(),
                                    [](const auto& entry) { return entry.key().starts_with("2|"); }));
    EXPECT_TRUE(
        std::ranges::any_of(layouts, [](const nlohmann::json& layout) { return layout.contains("area"); }));

    fs::rename(run.path / "screens", run.path / "screens-before");
    ASSERT_EQ(run.play("snap\nterm\n"), 0) << run.output();
    EXPECT_NE(contents(run.path / "console.txt").find("The desktop as the last run left it"),
              std::string::npos);
    const std::string log = contents(run.path / "corvalen.log");
    EXPECT_EQ(log.find("waits out of sight for the rest of its burst"), std::string::npos) << log;

    const nlohmann::json after = run.settings();
    EXPECT_EQ(nlohmann::json::parse(after["layouts"].get<std::string>()), layouts);
    EXPECT_EQ(after["placement"], before["placement"]);
    std::map<uint32_t, nlohmann::json> drawn;
    const nlohmann::json started = run.picture("0000-start");
    for (const nlohmann::json& window : started["windows"]) drawn[window["id"]] = window;
    ASSERT_EQ(drawn.size(), left["windows"].size());
    for (const nlohmann::json& window : left["windows"]) {
        ASSERT_TRUE(drawn.contains(window["id"])) << window;
        EXPECT_EQ(drawn[window["id"]]["title"], window["title"]);
        EXPECT_EQ(drawn[window["id"]]["frame"], window["frame"]) << window["title"];
    }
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

nlohmann::json windowsIn(const fs::path& folder, const std::string& stem) {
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
bool centreInSight(const nlohmann::json& window) {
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
    EXPECT_EQ(windowsIn(folder, stems[5]), windowsIn(folder, stems[3]));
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

    const nlohmann::json start = windowsIn(folder, "0000-start");
    const nlohmann::json focusMode = windowsIn(folder, "0001-key-lcmd+shift+f");
    const nlohmann::json after = windowsIn(folder, "0003-mouse-up-130-388");
    std::set<uint32_t> parked;
    for (const nlohmann::json& window : focusMode)
        if (!centreInSight(window)) parked.insert(window["id"].get<uint32_t>());
    ASSERT_FALSE(parked.empty());
    std::optional<uint32_t> focused;
    for (const nlohmann::json& window : after) {
        EXPECT_TRUE(centreInSight(window)) << window.dump();
        if (window["focused"] == true) focused = window["id"].get<uint32_t>();
    }
    ASSERT_TRUE(focused);
    EXPECT_TRUE(parked.contains(*focused)) << *focused;
    EXPECT_EQ(after.size(), start.size());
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
    GuidePicture(const fs::path& png, CGSize size) : image(picture(png).value_or(CGImage(0, 0, {}))) {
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
