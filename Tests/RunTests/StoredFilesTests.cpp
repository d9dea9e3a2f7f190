// A start through the `corvalen` program on damaged stored files: settings with members
// nested far too deep (which once overflowed the stack at every start), a damaged
// time-back file and a copy of an earlier damage, or a named pipe in place of the
// settings. The program starts and quits cleanly, keeps every setting it could read,
// reports each damage once, where it is found, and loses no kept copy.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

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
