// A start through the `corvalen` program on damaged stored files: settings with members
// nested far too deep (which once overflowed the stack at every start), a damaged
// time-back file and a copy of an earlier damage, or a named pipe in place of the
// settings. The program starts and quits cleanly, keeps every setting it could read,
// reports each damage once, where it is found, and loses no kept copy. And a restart on
// stored values no window or keyboard could have.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ProgramRun.h"

using namespace corvalen::run_testing;
namespace fs = std::filesystem;

namespace {

std::size_t linesWith(const std::string& log, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(StoredFiles, TheProgramStartsOnDamagedFilesAndKeepsWhatCanBeKept) {
    const RunFolder run("stored");
    const fs::path defaults = run.path / "defaults";
    const fs::path learning = run.path / "home/Library/Application Support/CorvalenWM/Learning";
    fs::create_directories(defaults);
    fs::create_directories(learning);
    std::string deepObjects;
    for (int i = 0; i < 10'000; ++i) deepObjects += R"({"a":)";
    deepObjects += "1" + std::string(10'000, '}');
    std::ofstream(defaults / "com.quarnevillet.corvalen.json")
        << R"({"workspaceCount": 4, "useAllDisplays": false, "junk": )" << deepObjects << R"(, "deep": )"
        << std::string(100'000, '[') << std::string(100'000, ']') << "}";
    std::ofstream(learning / "timeback.json") << R"({"days":{"2026-12-03":{"tiled":"four"}}})";
    std::ofstream(learning / "timeback.corrupt.json") << "damaged before";

    ASSERT_EQ(run.play("term\n"), 0) << run.output();

    const std::string log = run.log();
    EXPECT_EQ(linesWith(log, "nested deeper than 512 levels"), 1u) << log;
    EXPECT_NE(log.find(R"(left out "deep", "junk" of the settings of com.quarnevillet.corvalen)"),
              std::string::npos);
    const std::size_t damage = log.find("the time back can't be read (not a time-back record)");
    ASSERT_NE(damage, std::string::npos) << log;
    EXPECT_LT(damage, log.find("read back 0 days of time back"));

    const nlohmann::json settings = run.settings();
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["workspaceCount"], 4);
    EXPECT_EQ(settings["useAllDisplays"], false);
    EXPECT_FALSE(settings.contains("junk"));
    EXPECT_FALSE(settings.contains("deep"));
    EXPECT_TRUE(settings.contains("layouts"));

    EXPECT_EQ(contents(learning / "timeback.corrupt.json"), R"({"days":{"2026-12-03":{"tiled":"four"}}})");
    std::size_t earlier = 0;
    for (const auto& entry : fs::directory_iterator(learning))
        if (entry.path().filename().string().starts_with("timeback.corrupt-")) {
            ++earlier;
            EXPECT_EQ(contents(entry.path()), "damaged before");
        }
    EXPECT_EQ(earlier, 1u);
    EXPECT_TRUE(nlohmann::json::accept(contents(learning / "timeback.json")));
}

namespace {

// The day key of the date `back` days before today, which any time zone keeps as one
// of the last 90 days.
std::string daysAgo(int back) {
    using namespace std::chrono;
    const year_month_day day{floor<days>(system_clock::now()) - days{back}};
    return fmt::format("{:04d}-{:02d}-{:02d}", int(day.year()), unsigned(day.month()), unsigned(day.day()));
}

}  // namespace

// A restart on stored values no window or keyboard could have: learned size limits of
// 1e308 and 1e-300 pt for two windows, shortcuts on key codes no keyboard sends, and
// time-back counts no day holds. Each kind is dropped with its line; the two windows are
// tiled in sight at sizes a display shows, and the rest of the time back stays in its
// file, which is not kept aside as a damaged one is.
TEST(StoredFiles, ValuesNoWindowOrKeyboardCouldHaveAreDroppedAtTheStart) {
    const RunFolder run("impossible");
    ASSERT_EQ(run.play("term\n"), 0) << run.output();  // a fresh start leaves the desktop and settings
    nlohmann::json settings = run.settings();
    const nlohmann::json left = nlohmann::json::parse(contents(run.path / "desktop.json"), nullptr, false);
    ASSERT_TRUE(settings.is_object() && left.is_object());
    std::map<int, std::string> bundles;
    for (const nlohmann::json& app : left["apps"])
        if (app.contains("bundleID")) bundles[app["pid"]] = app["bundleID"];
    std::vector<nlohmann::json> chosen;
    for (const nlohmann::json& window : left["windows"])
        if (bundles.contains(window["pid"]) && !window["desktop"] && window["layer"] == 0 &&
            chosen.size() < 2)
            chosen.push_back(window);
    ASSERT_EQ(chosen.size(), 2u) << left;
    nlohmann::json limits = nlohmann::json::parse(settings["limits"].get<std::string>());
    const std::vector<nlohmann::json> impossible{{{"minWidth", 1e308}, {"minHeight", 1e308}},
                                                 {{"maxWidth", 1e-300}, {"maxHeight", 1e-300}}};
    for (size_t i = 0; i < chosen.size(); ++i)
        limits["windows"][std::to_string(chosen[i]["number"].get<uint32_t>())] = {
            {"app", bundles[chosen[i]["pid"]]},
            {"width", chosen[i]["frame"][2]},
            {"height", chosen[i]["frame"][3]},
            {"limits", impossible[i]}};
    settings["limits"] = limits.dump();
    auto binding = [](const std::string& code) {
        return R"({"key": {"code": {"_0": )" + code +
               R"(}}, "command": true, "shift": false, "option": true, "control": false, )"
               R"("leftCommandOnly": false, "shiftTap": false})";
    };
    const std::string keymap = R"({"grow": )" + binding("99999") + R"(, "tidy": )" + binding("-5") +
                               R"(, "hide": )" + binding("4611686018427387904") + "}";
    settings["keymap"] = {{"$data", std::vector<uint8_t>(keymap.begin(), keymap.end())}};
    std::ofstream(run.path / "defaults" / "com.quarnevillet.corvalen.json") << settings.dump(2);
    const fs::path learning = run.path / "home/Library/Application Support/CorvalenWM/Learning";
    fs::create_directories(learning);
    std::ofstream(learning / "timeback.json")
        << R"({"days":{")" << daysAgo(3) << R"(":{"moved":-5,"sent":9223372036854775807,"summoned":3,)"
        << R"("tiled":-999970}}})";

    fs::rename(run.screens(), run.path / "screens-before");
    ASSERT_EQ(run.play("term\n"), 0) << run.output();
    const std::string log = run.log();
    EXPECT_EQ(linesWith(log, "dropped 4 saved size limits below 1 pt or above 100000 pt"), 1u) << log;
    for (const char* line :
         {"stored shortcut of grow dropped: key 99999 is outside 0 to 65535",
          "stored shortcut of tidy dropped: key -5 is outside 0 to 65535",
          "stored shortcut of hide dropped: key 4611686018427387904 is outside 0 to 65535",
          "dropped 2 time-back counts below 0 or above 10000000 a day"})
        EXPECT_EQ(linesWith(log, line), 1u) << line;

    const nlohmann::json end = run.scene("0001-end");
    EXPECT_EQ(windowsInSight(end), end["windows"].size()) << end;
    for (const nlohmann::json& window : chosen) {
        const corvalen::CGRect frame = frameOf(windowWithID(end, window["number"]));
        EXPECT_TRUE(frame.width() >= 100 && frame.width() <= 1920 && frame.height() >= 100 &&
                    frame.height() <= 1080)
            << window["number"] << " " << frame.width() << " x " << frame.height();
    }
    const nlohmann::json kept = nlohmann::json::parse(contents(learning / "timeback.json"), nullptr, false);
    ASSERT_TRUE(kept.contains("days") && kept["days"].contains(daysAgo(3))) << kept;
    EXPECT_EQ(kept["days"][daysAgo(3)], nlohmann::json::parse(R"({"moved":-5,"summoned":3})")) << kept;
    EXPECT_FALSE(fs::exists(learning / "timeback.corrupt.json"));
}

// A named pipe in place of the settings once held up every start before its first log
// line: it is refused as a directory is, and the run goes on and leaves it there.
TEST(StoredFiles, ANamedPipeInPlaceOfTheSettingsIsRefusedAndTheProgramRuns) {
    const RunFolder run("pipe");
    const fs::path settings = run.path / "defaults/com.quarnevillet.corvalen.json";
    fs::create_directories(settings.parent_path());
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    ASSERT_EQ(run.play("key lcmd+shift+right\nterm\n"), 0) << run.output();
    EXPECT_EQ(linesWith(run.log(),
                        "couldn't read the settings of com.quarnevillet.corvalen: it is a named pipe, "
                        "not a regular file; changes to them won't be saved"),
              1u)
        << run.log();
    EXPECT_NE(run.log().find("move(right) handled in"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(settings));
}
