// First starts through the `corvalen` program: the guide opens, its pages are shown and
// clicked through, its practice step is driven with hotkeys and typing while no real
// window moves, and the user's stored settings are moved aside, never lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvalenWM/Brand.h"
#include "Platform/Graphics/Image.h"
#include "ProgramRun.h"
#include "Tools/run/Pictures.h"

using namespace corvalen;
using namespace corvalen::run_testing;
namespace fs = std::filesystem;

namespace {

// Plays the lines as a first start, every click of which finds its button.
void playFirstRun(const RunFolder& run, const std::string& lines) {
    ASSERT_EQ(run.play(lines, Start::first), 0) << run.output();
    EXPECT_EQ(run.console().find("no button"), std::string::npos);
}

// Corvalen's key window in a picture's scene; null when none is key.
nlohmann::json keyWindowOf(const nlohmann::json& scene) {
    for (const nlohmann::json& window : scene["ownWindows"])
        if (window["key"] == true) return window;
    return nlohmann::json();
}

}  // namespace

// A first start through the program: the guide opens, its buttons are clicked and its
// practice step is driven with hotkeys and typing, while no real window moves.
TEST(Demo, AFirstRunDrivesTheGuidesPracticeStepWithoutMovingAWindow) {
    const RunFolder run("first-run");
    ASSERT_NO_FATAL_FAILURE(
        playFirstRun(run,
                     "click Get Started\nclick Continue\nkey lcmd+shift+left\nkey lcmd+2\n"
                     "key shift+space\ntype notes\nkey return\nclick Skip for Now\nterm\n"));

    EXPECT_EQ(run.scene("0002-click-Continue")["windows"], run.scene("0007-key-return")["windows"]);
    EXPECT_EQ(run.log().find("handled in"), std::string::npos);
}

// A first start moves the user's settings aside, beside those of an earlier first start,
// and draws the guide's window once it has grown for the practice step, not on its way.
TEST(Demo, AFirstRunKeepsTheSettingsAsideAndDrawsTheGuideGrown) {
    const RunFolder run("first-again");
    fs::create_directories(run.path / "defaults");
    fs::create_directories(run.path / "defaults.before-first-run-1");
    std::ofstream(run.path / "defaults" / "com.example.settings.json") << "{\"workspaces\": 4}\n";
    std::ofstream(run.path / "defaults.before-first-run-1" / "earlier.json") << "{}\n";
    ASSERT_EQ(run.play("click Get Started\nclick Continue\nsnap\nterm\n", Start::first), 0) << run.output();

    const fs::path aside = run.path / "defaults.before-first-run-2";
    EXPECT_EQ(contents(aside / "com.example.settings.json"), "{\"workspaces\": 4}\n");
    EXPECT_TRUE(fs::exists(run.path / "defaults.before-first-run-1" / "earlier.json"));
    EXPECT_FALSE(fs::exists(run.path / "defaults" / "com.example.settings.json"));
    EXPECT_NE(run.console().find(aside.string()), std::string::npos);

    const auto guide = [&](const std::string& stem) { return keyWindowOf(run.scene(stem))["frame"]; };
    const nlohmann::json welcome = guide("0001-click-Get-Started");
    const nlohmann::json practice = guide("0002-click-Continue");
    ASSERT_FALSE(welcome.is_null());
    ASSERT_FALSE(practice.is_null());
    EXPECT_GT(practice[2].get<double>(), welcome[2].get<double>());
    EXPECT_EQ(practice, guide("0003-snap"));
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
    GuidePicture(std::optional<CGImage> picture, CGSize size)
        : image(std::move(picture).value_or(CGImage(0, 0, {}))) {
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
    int count(CGRect area, const std::function<bool(CGColor)>& is) const {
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
    const RunFolder run("guide");
    // A wait after each click: the page fades in, and the window may change its size.
    ASSERT_NO_FATAL_FAILURE(playFirstRun(
        run,
        "wait 1\nclick Get Started\nwait 1\nclick Continue\nwait 1\nclick Skip for Now\nwait 1\nterm\n"));

    const CGSize page{760, 560}, practice{1300, 760}, finish{600, 540};
    struct Page {
        const char* picture;
        CGSize size;
        bool hasBack;
    };
    for (const Page& shown : {Page{"0001-wait-1", page, false}, Page{"0003-wait-1", page, true},
                              Page{"0007-wait-1", finish, true}}) {
        SCOPED_TRACE(shown.picture);
        const GuidePicture guide(run.image(shown.picture), shown.size);
        ASSERT_FALSE(guide.window.isEmpty());
        const double width = shown.size.width, height = shown.size.height;
        // The title, dark and large, centred above the middle; the body is grey.
        EXPECT_GT(guide.count({width / 2 - 220, 60, 440, height * 0.65 - 60}, GuidePicture::isText), 150);
        // The forward button in the accent colour at the bottom right; "Back" beside it.
        const CGRect footer{width / 2, height - 70, width / 2 - 20, 50};
        EXPECT_GT(guide.count(footer, GuidePicture::isAccent), 100);
        EXPECT_EQ(guide.count(footer, GuidePicture::isInk) > 10, shown.hasBack);
    }

    // The welcome page shows Corvalen's own icon: the tile that its bundle's name gives.
    const CGColor icon = NSImage({128, 128}, std::string(Brand::name)).cgImage()->color(20, 64);
    const auto isIcon = [icon](CGColor pixel) {
        return std::abs(pixel.red - icon.red) < 0.02 && std::abs(pixel.green - icon.green) < 0.02 &&
               std::abs(pixel.blue - icon.blue) < 0.02;
    };
    EXPECT_GT(GuidePicture(run.image("0001-wait-1"), page).count({0, 0, page.width, page.height}, isIcon),
              1000);

    const GuidePicture desk(run.image("0005-wait-1"), practice);
    ASSERT_FALSE(desk.window.isEmpty());
    // Beside the desk: the title, two lines of text and the eight rows of the checklist.
    EXPECT_GE(desk.lines({880, 40, 420, 600}), 11);
    EXPECT_GT(desk.count({650, 690, 630, 50}, GuidePicture::isAccent), 100);
}

// The guide's "Customize Shortcuts…" opens the shortcut editor over it. A click on the
// editor's close button while it records a shortcut closes it as a Mac does: the guide is
// key again, its "Start Using Corvalen" starts Corvalen, and the next hotkey acts instead
// of being recorded.
TEST(Demo, TheShortcutEditorClosesByItsTitleBarAndTheGuideGoesOn) {
    const RunFolder run("editor-close");
    ASSERT_NO_FATAL_FAILURE(playFirstRun(run,
                                         "click Get Started\nclick Continue\nclick Skip for Now\n"
                                         "click Customize Shortcuts…\nclick Left ⌘  →\n"
                                         "mouse down 404 71\nmouse up 404 71\n"
                                         "click Start Using Corvalen\nkey lcmd+right\nterm\n"));

    // The press landed on the close button of the editor, key while it recorded.
    const nlohmann::json editor = keyWindowOf(run.scene("0005-click-Left"));
    ASSERT_EQ(editor["title"], "Keyboard Shortcuts") << editor;
    EXPECT_NEAR(frameOf(editor).minX() + 14, 404, 4);
    EXPECT_NEAR(frameOf(editor).minY() + 14, 71, 4);
    EXPECT_EQ(keyWindowOf(run.scene("0007-mouse-up-404-71"))["title"], "Welcome to CorvalenWM");
    EXPECT_TRUE(run.scene("0008-click-Start-Using-Corvalen")["ownWindows"].empty());
    EXPECT_NE(run.log().find("focus(right) handled in"), std::string::npos) << run.log();
}
