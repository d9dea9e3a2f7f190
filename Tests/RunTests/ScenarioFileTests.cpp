// The file in which a run leaves its desktop for the next: what it writes reads back
// the same (text that is not UTF-8 made so), and a file that is damaged anywhere is
// refused whole with a reason.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Tools/run/ScenarioFile.h"

using namespace corvalen;
using namespace corvalen::run;
namespace fs = std::filesystem;

namespace {

// Each process gets its own file in the temporary folder. It is removed after every test, even one
// that never wrote it.
struct ScenarioFileTest : testing::Test {
    const fs::path file = fs::path(testing::TempDir()) / fmt::format("corvalen-desktop-{}.json", ::getpid());

    ~ScenarioFileTest() override { fs::remove(file); }

    SampleDesktop::Running written() const {
        // A title need not be valid UTF-8.
        WindowSpec document{.frame = {8, 33, 700.5, 500}, .title = "Caf\xc3\x28 plan", .tabs = 2};
        document.quirks.minSize = CGSize{480, 300};
        // The pids 503 and 512 and the window numbers 100 and 115 are distinct. The damages below
        // break exactly these, by reusing 503 or 100 or by pointing a window at 999.
        return {.apps = {{.setup = {.bundleID = "com.apple.finder", .name = "Finder", .pid = 503}},
                         {.setup = {.bundleID = "com.apple.Maps",
                                    .name = "Maps",
                                    .bundlePath = "/System/Applications/Maps.app",
                                    .pid = 512,
                                    .reopenWindow = WindowSpec{.title = "Caf\xc3\xa9s"},
                                    .reopenDelay = 0.4},
                          .hidden = true}},
                .windows = {{.pid = 503, .number = 100, .setup = WindowSpec::desktop({0, 0, 1440, 900})},
                            {.pid = 512, .number = 115, .setup = document}},
                .frontmost = 512,
                .bootTime = 1'765'000'000.25};
    }

    std::optional<SampleDesktop::Running> read(std::string& why) const {
        return ScenarioFile::read(file, why);
    }

    // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions returning
    // void. A file that is not JSON makes parse throw here.
    nlohmann::json writtenJSON() const {
        EXPECT_TRUE(ScenarioFile::write(file, written()));
        return nlohmann::json::parse(std::ifstream(file));
    }
};

}  // namespace

TEST_F(ScenarioFileTest, ReadsBackWhatItWrote) {
    ASSERT_TRUE(ScenarioFile::write(file, written()));
    std::string why;
    auto back = read(why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->frontmost, 512);
    // Exact equality on a double holds because the .25 fraction is exactly representable and the
    // written value must read back unchanged.
    EXPECT_EQ(back->bootTime, 1'765'000'000.25);
    ASSERT_EQ(back->apps.size(), 2u);
    const AppSpec& maps = back->apps[1].setup;
    EXPECT_EQ(maps.pid, 512);
    EXPECT_EQ(maps.bundleID, "com.apple.Maps");
    EXPECT_EQ(maps.bundlePath, "/System/Applications/Maps.app");
    EXPECT_EQ(maps.reopenWindow->title, "Caf\xc3\xa9s");
    EXPECT_EQ(maps.reopenDelay, 0.4);
    EXPECT_TRUE(back->apps[1].hidden);
    // Finder was given no bundlePath, so the optional must come back empty rather than as an empty
    // string.
    EXPECT_FALSE(back->apps[0].setup.bundlePath);
    ASSERT_EQ(back->windows.size(), 2u);
    const WindowSpec& desktop = back->windows[0].setup;
    // These fields come from WindowSpec::desktop, so this checks that what the factory sets
    // survives a write and a read.
    EXPECT_EQ(desktop.layer, kCGDesktopIconWindowLevel);
    EXPECT_EQ(desktop.spaces, std::set<uint64_t>{});
    EXPECT_FALSE(desktop.buttons.close);
    const auto& document = back->windows[1];
    EXPECT_EQ(document.number, 115u);
    EXPECT_EQ(document.pid, 512);
    EXPECT_EQ(document.setup.frame, (CGRect{8, 33, 700.5, 500}));
    EXPECT_EQ(document.setup.title, "Caf\xef\xbf\xbd( plan");  // U+FFFD for what is not UTF-8
    EXPECT_EQ(document.setup.tabs, 2);
    EXPECT_EQ(document.setup.quirks.minSize, (CGSize{480, 300}));
    // The subrole was never set in written(), yet it reads back as a standard window.
    EXPECT_EQ(document.setup.subrole, "AXStandardWindow");
}

TEST_F(ScenarioFileTest, RefusesADamagedFileWholeAndSaysWhy) {
    std::string why;
    // Nothing has written the file yet, so this first read checks the reason given for a missing
    // file.
    EXPECT_FALSE(read(why));
    EXPECT_EQ(why, "there is none");

    using Damage = std::function<void(nlohmann::json&)>;
    const std::vector<std::pair<std::string, Damage>> damages{
        {"it holds no object", [](nlohmann::json& j) { j = nlohmann::json::array(); }},
        {"it is of another version", [](nlohmann::json& j) { j["version"] = 2; }},
        {"\"apps\" is no list",
         [](nlohmann::json& j) {
             // Braces holding a string and a value make nlohmann build an object, so "apps"
             // becomes {"pid": 3} instead of a list.
             j["apps"] = {{"pid", 3}};
         }},
        {"two applications share a pid", [](nlohmann::json& j) { j["apps"][1]["pid"] = 503; }},
        {"an application has no pid", [](nlohmann::json& j) { j["apps"][0]["pid"] = -4; }},
        {"\"pid\" is out of range", [](nlohmann::json& j) { j["apps"][0]["pid"] = int64_t{1} << 40; }},
        {"an application has the unknown policy daemon",
         [](nlohmann::json& j) { j["apps"][0]["policy"] = "daemon"; }},
        {"a window has no application", [](nlohmann::json& j) { j["windows"][1]["pid"] = 999; }},
        {"two windows share a number", [](nlohmann::json& j) { j["windows"][1]["number"] = 100; }},
        {"a window has a negative size", [](nlohmann::json& j) { j["windows"][1]["frame"][2] = -1; }},
        {"\"frame\" is not 4 numbers",
         [](nlohmann::json& j) {
             // Three numbers in braces become a JSON array of length three, one short of a frame.
             j["windows"][1]["frame"] = {1, 2, 3};
         }},
        {"\"frame\" is no number within reach",
         [](nlohmann::json& j) { j["windows"][1]["frame"][0] = 1e300; }},
        {"a window has 100000 tabs", [](nlohmann::json& j) { j["windows"][1]["tabs"] = 100000; }},
        {"\"title\" is no text", [](nlohmann::json& j) { j["windows"][1]["title"] = 7; }},
        {"no \"minimized\"", [](nlohmann::json& j) { j["windows"][1].erase("minimized"); }},
        {"\"hidden\" is not true or false", [](nlohmann::json& j) { j["apps"][1]["hidden"] = "yes"; }},
        {"an application reopens before it is asked",
         [](nlohmann::json& j) { j["apps"][1]["reopenDelay"] = -1; }},
    };
    for (const auto& [reason, damage] : damages) {
        // Every damage starts from a freshly written good file, so only that one change can
        // explain the refusal. The reason must match word for word.
        nlohmann::json damaged = writtenJSON();
        damage(damaged);
        std::ofstream(file) << damaged.dump();
        EXPECT_FALSE(read(why)) << reason;
        EXPECT_EQ(why, reason);
    }
    // Three texts the parser refuses must all give the same reason, whatever is wrong with them.
    for (const std::string text : {"", "{\"version\": 1,", "\xff\xfe{}"}) {
        std::ofstream(file) << text;
        EXPECT_FALSE(read(why)) << text;
        EXPECT_EQ(why, "it is no JSON");
    }
}
