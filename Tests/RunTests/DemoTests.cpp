// The demo as `scripts/run --demo` plays it, through the `corvalen` program itself:
// it ends with status 0 and leaves a picture for every line, and the picture after the
// move shows the moved window in its new tile. Other runs of the program: lines handed
// over through the FIFO, an application summoned, a restart, the status menu and the Shelf.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Rendering/ScreenRenderer.h"
#include "ProgramRun.h"
#include "Tools/run/ConsoleLine.h"
#include "Tools/run/Pictures.h"

using namespace corvalen;
using namespace corvalen::run_testing;
namespace fs = std::filesystem;

TEST(Demo, PlaysThroughTheProgramWithAPictureAfterEveryLine) {
    const RunFolder run("demo");
    const fs::path script = fs::path(CORVALEN_SOURCE_DIR) / "scripts/demo.run";
    ASSERT_EQ(run.playScript(script), 0) << run.output();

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
    for (const std::string& stem : stems) EXPECT_TRUE(fs::exists(run.screens() / (stem + ".png"))) << stem;
    EXPECT_TRUE(fs::exists(run.screens() / "latest.png"));

    // The window focused before the move is the one moved: it stands further left now,
    // and the middle of its new tile shows its colour.
    ASSERT_TRUE(move);
    const nlohmann::json focused = focusedWindow(run.scene(stems[*move - 1]));
    ASSERT_FALSE(focused.is_null());
    const nlohmann::json after = run.scene(stems[*move]);
    const nlohmann::json moved = windowWithID(after, focused["id"]);
    ASSERT_FALSE(moved.is_null());
    const CGRect tile = frameOf(moved);
    EXPECT_LT(tile.minX(), frameOf(focused).minX());
    const double scale = after["scale"];
    const std::optional<CGImage> image = run.image(stems[*move]);
    ASSERT_TRUE(image);
    const CGColor shown =
        image->color(static_cast<int>(tile.midX() * scale), static_cast<int>(tile.midY() * scale));
    const CGColor own = ScreenRenderer::windowColor(moved["app"]);
    EXPECT_NEAR(shown.red, own.red, 0.02);
    EXPECT_NEAR(shown.green, own.green, 0.02);
    EXPECT_NEAR(shown.blue, own.blue, 0.02);

    const std::string log = run.log();
    EXPECT_NE(log.find("move(left) handled in"), std::string::npos);
    EXPECT_NE(log.find("tiling resumed"), std::string::npos);
}

// Lines handed over through the FIFO as `scripts/run send` does: broken ones are refused
// whole and the run goes on, the pictures carry their lines' names in play order, the
// pasteboard shows the diagnostics just copied, and the run ends with a picture of every
// parked window back in sight.
TEST(Demo, RefusesBrokenLinesAndEndsWithEveryWindowInSight) {
    using namespace std::string_literals;
    const RunFolder run("fifo");
    const std::string lines = "launch Caf\xc3\x28\n"s + "menu\0xyz\n"s +
                              "key lcmd+2\nlaunch Café\nkey lcmd+shift+-\n"
                              "menu Settings › Copy Diagnostics\npasteboard\nterm\n";
    ASSERT_EQ(run.playThroughFIFO(lines), 0) << run.output();

    const std::string console = run.console();
    EXPECT_NE(console.find("unknown line: launch Caf\\xC3( (it is not valid UTF-8)\n"), std::string::npos);
    EXPECT_NE(console.find("unknown line: menu\\x00xyz (it holds a NUL byte)\n"), std::string::npos);
    EXPECT_EQ(console.find("> menu\n"), std::string::npos);

    std::vector<std::string> stems;
    for (const fs::directory_entry& entry : fs::directory_iterator(run.screens()))
        if (entry.path().extension() == ".png" && entry.path().stem() != "latest")
            stems.push_back(entry.path().stem().string());
    std::sort(stems.begin(), stems.end());
    EXPECT_EQ(stems, (std::vector<std::string>{"0000-start", "0001-key-lcmd+2", "0002-launch-Café",
                                               "0003-key-lcmd+shift+minus",
                                               "0004-menu-Settings-Copy-Diagnostics", "0005-end"}));

    const nlohmann::json parked = run.scene("0001-key-lcmd+2");
    ASSERT_FALSE(parked["windows"].empty());
    EXPECT_EQ(windowsInSight(parked), 0u);
    const nlohmann::json end = run.scene("0005-end");
    EXPECT_EQ(windowsInSight(end), end["windows"].size());
    for (const nlohmann::json& window : parked["windows"])
        EXPECT_FALSE(windowWithID(end, window["id"]).is_null()) << window;
    EXPECT_NE(console.find(fmt::format("{0} of {0} windows in sight at the end\n", end["windows"].size())),
              std::string::npos)
        << console;
    EXPECT_EQ(run.log().find("windows in sight"), std::string::npos);

    const size_t pasted = console.find("> pasteboard\nthe pasteboard holds:\n");
    ASSERT_NE(pasted, std::string::npos) << console;
    EXPECT_NE(console.find("Workspace 2 (current)", pasted), std::string::npos);
}

// Windows on three Workspaces come back at the end where Corvalen puts them, one of them
// wholly under another: the end line counts only what a user sees and says why the rest
// is out of sight, as the last picture's JSON has it.
TEST(Demo, TheEndLineCountsTheWindowsAUserSees) {
    const RunFolder run("sight");
    ASSERT_EQ(run.play("key lcmd+right\nkey lcmd+shift+2\nkey lcmd+1\nkey lcmd+right\nkey lcmd+shift+3\n"
                       "key lcmd+3\nterm\n"),
              0)
        << run.output();

    const nlohmann::json windows = run.scene("0007-end")["windows"];
    std::vector<size_t> covered;
    for (size_t index = 0; index < windows.size(); ++index)
        if (windows[index].value("notInSight", "") == "wholly covered by others") covered.push_back(index);
    ASSERT_FALSE(covered.empty()) << windows;
    const auto inSight =
        std::ranges::count_if(windows, [](const nlohmann::json& w) { return w["inSight"] == true; });
    EXPECT_NE(run.console().find(
                  fmt::format("\n{} of {} windows in sight at the end; {} wholly covered by others\n",
                              inSight, windows.size(), covered.size())),
              std::string::npos)
        << run.console();
    for (size_t index : covered)
        EXPECT_TRUE(std::any_of(
            windows.begin() + static_cast<ptrdiff_t>(index) + 1, windows.end(),
            [&](const nlohmann::json& front) { return frameOf(front).contains(frameOf(windows[index])); }));
}

// An application named by one letter under 50,000 accents opens a window of that title,
// drawn as any other is; the picture names of lines with many accents stay short enough
// to write.
TEST(Demo, AWindowTitledByALetterUnder50000AccentsIsDrawnAsAnyOther) {
    std::string buried = "a";
    for (int accent = 0; accent < 50'000; ++accent) buried += "\u0301";
    std::string accented;
    for (int letter = 0; letter < 40; ++letter) accented += "e\u0301\u0302\u0303\u0304";
    const RunFolder run("accents");
    ASSERT_EQ(run.play("launch " + buried + "\nsnap\nlaunch " + accented + "\nterm\n"), 0) << run.output();

    EXPECT_EQ(run.console().find("could not write"), std::string::npos);
    const auto titled = windowsOf(run.scene("0002-snap"), buried);
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(titled[0]["title"], buried);
    const std::string stem = "0003-" + run::Pictures::fileName("launch " + accented);
    EXPECT_LE(stem.size(), 205u);
    EXPECT_TRUE(run.image(stem));
}

// Summon opens Maps, which is installed but not running: its placeholder tile waits for
// the window Maps opens once launched, which takes the tile; a later `launch Maps` opens
// a second window of that same Maps.
TEST(Demo, SummonOpensAnInstalledApplicationWhoseWindowTakesItsTile) {
    const RunFolder run("summon-open");
    ASSERT_EQ(run.play("key shift+space\ntype maps\nkey return\nwait 1.5\nlaunch Maps\nterm\n"), 0)
        << run.output();

    const std::string log = run.log();
    EXPECT_NE(log.find("holding a tile for com.apple.Maps in space 1"), std::string::npos) << log;
    EXPECT_NE(log.find("(com.apple.Maps) took its tile after"), std::string::npos) << log;
    EXPECT_EQ(log.find("let go of the tile for com.apple.Maps"), std::string::npos) << log;

    // Tiled: not where Maps opened it, and within the built-in display under the menu bar.
    const auto opened = windowsOf(run.scene("0004-wait-1.5"), "Maps");
    ASSERT_EQ(opened.size(), 1u);
    const CGRect tile = frameOf(opened[0]);
    EXPECT_NE(tile, (CGRect{200, 120, 900, 620}));
    EXPECT_TRUE((CGRect{0, 25, 1440, 875}).contains(tile)) << opened[0];
    EXPECT_EQ(windowsOf(run.scene("0005-launch-Maps"), "Maps").size(), 2u);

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
    const nlohmann::json left = run.scene("0009-mouse-up-3000-900");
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

    fs::rename(run.screens(), run.path / "screens-before");
    ASSERT_EQ(run.play("snap\nterm\n"), 0) << run.output();
    EXPECT_NE(run.console().find("The desktop as the last run left it"), std::string::npos);
    const std::string log = run.log();
    EXPECT_EQ(log.find("waits out of sight for the rest of its burst"), std::string::npos) << log;

    const nlohmann::json after = run.settings();
    EXPECT_EQ(nlohmann::json::parse(after["layouts"].get<std::string>()), layouts);
    EXPECT_EQ(after["placement"], before["placement"]);
    std::map<uint32_t, nlohmann::json> drawn;
    const nlohmann::json started = run.scene("0000-start");
    for (const nlohmann::json& window : started["windows"]) drawn[window["id"]] = window;
    ASSERT_EQ(drawn.size(), left["windows"].size());
    for (const nlohmann::json& window : left["windows"]) {
        ASSERT_TRUE(drawn.contains(window["id"])) << window;
        EXPECT_EQ(drawn[window["id"]]["title"], window["title"]);
        EXPECT_EQ(drawn[window["id"]]["frame"], window["frame"]) << window["title"];
    }
}

namespace {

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

}  // namespace

// The status menu closes as on a Mac: on Esc, on a press outside it, which goes no further
// (the focus stays), and when access is granted in System Settings. Each picture after
// it shows the screen as it was before the menu opened, where the menu hung.
TEST(Demo, TheStatusMenuClosesOnEscOnAPressOutsideItAndOnAGrant) {
    const RunFolder run("menu");
    ASSERT_EQ(run.play("menu\nkey esc\nmenu\nmouse down 300 600\nmouse up 300 600\n"
                       "menu\ntrust on\nterm\n"),
              0)
        << run.output();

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
        std::optional<CGImage> image = run.image(stem);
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
    EXPECT_EQ(run.scene(stems[5])["windows"], run.scene(stems[3])["windows"]);
}

// In Focus mode a click on a card of the Shelf focuses that window and ends Focus mode.
// The Shelf's cards stand 34 to 230 across and are centred down the built-in display's
// visible frame (25 to 830, its middle at 427.5), each at least 96 tall with 34 between
// them: 40 above the middle always lies on a card.
TEST(Demo, AClickOnAShelfCardFocusesItsWindowAndEndsFocusMode) {
    const RunFolder run("shelf");
    ASSERT_EQ(run.play("key lcmd+shift+f\nmouse down 130 388\nmouse up 130 388\nterm\n"), 0) << run.output();

    const nlohmann::json start = run.scene("0000-start");
    const nlohmann::json focusMode = run.scene("0001-key-lcmd+shift+f");
    const nlohmann::json after = run.scene("0003-mouse-up-130-388");
    std::set<uint32_t> parked;
    for (const nlohmann::json& window : focusMode["windows"])
        if (!isInSight(focusMode, window)) parked.insert(window["id"].get<uint32_t>());
    ASSERT_FALSE(parked.empty());
    for (const nlohmann::json& window : after["windows"])
        EXPECT_TRUE(isInSight(after, window)) << window.dump();
    const nlohmann::json focused = focusedWindow(after);
    ASSERT_FALSE(focused.is_null());
    EXPECT_TRUE(parked.contains(focused["id"].get<uint32_t>())) << focused["id"];
    EXPECT_EQ(after["windows"].size(), start["windows"].size());
}

// The sample desktop answers as a Mac does: the front application takes ⌘N and ⌘W,
// Summon's new-window row (⇧↩) opens another Terminal window through Terminal's menu,
// the Dock shows the applications launched later past a separator until they quit and
// a click on one brings it forward, and a `menu` line that finds no item closes the menu,
// which then holds no key.
TEST(Demo, TheSampleDesktopAnswersTheStandardKeysAndShowsEveryRunningApplicationInTheDock) {
    const RunFolder run("mac");
    ASSERT_EQ(
        run.play("key shift+space\ntype safari\nkey return\nkey lcmd+n\nwait 0.5\nkey lcmd+w\n"
                 "key shift+space\ntype terminal\nwait 1\nkey shift+return\nwait 1\n"
                 "mouse down 790 866\nmouse up 790 866\nquit Notes\nmenu Nothing\nkey lcmd+left\nterm\n"),
        0)
        << run.output();

    const auto dock = [&](const std::string& stem) {
        std::vector<std::string> names;
        const nlohmann::json scene = run.scene(stem);
        for (const nlohmann::json& item : scene["dock"])
            names.push_back(item["separator"] == true ? "|" : item["name"].get<std::string>());
        return names;
    };
    const nlohmann::json start = run.scene("0000-start");
    EXPECT_EQ(dock("0000-start"), (std::vector<std::string>{"Finder", "Mail", "Safari", "Terminal", "|",
                                                            "Calendar", "Notes", "Preview"}));
    const nlohmann::json calendar = start["dock"][5];
    EXPECT_TRUE(calendar["running"].get<bool>());
    EXPECT_TRUE(frameOf(calendar).contains({790, 866})) << calendar;

    EXPECT_EQ(windowsOf(run.scene("0005-wait-0.5"), "Safari").size(), 2u);
    EXPECT_EQ(windowsOf(run.scene("0006-key-lcmd+w"), "Safari").size(), 1u);
    EXPECT_EQ(windowsOf(run.scene("0011-wait-1"), "Terminal").size(), 2u);
    EXPECT_EQ(focusedWindow(run.scene("0013-mouse-up-790-866"))["app"], "Calendar");
    EXPECT_EQ(dock("0014-quit-Notes"),
              (std::vector<std::string>{"Finder", "Mail", "Safari", "Terminal", "|", "Calendar", "Preview"}));

    EXPECT_NE(run.console().find("> menu Nothing\nno item to choose at Nothing: the menu is closed again\n"),
              std::string::npos)
        << run.console();
    EXPECT_NE(run.log().find("focus(left) handled in"), std::string::npos);
}
