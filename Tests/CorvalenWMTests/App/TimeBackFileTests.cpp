/*
 * Tests the file that stores day-keyed counts as JSON: the exact bytes it writes and reads back,
 * damaged contents that read as empty and are set aside before the next write, the rotation of
 * older damaged copies under dated names, private modes on new folders and files, and failed
 * writes that leave the target untouched. Each test gets its own folder under the system temp
 * directory from the fixture. Helpers read and write raw bytes and inspect modes, the
 * backup-exclusion attribute and entry counts, so tests can check what is left on disk after each
 * call.
 */
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "CorvalenWM/PrivateFolder.h"
#include "CorvalenWM/TimeBackFile.h"
#include "Platform/Controls/RecordedLog.h"
#include "Shared/FileTimes.h"

using namespace corvalen;
namespace fs = std::filesystem;
using corvalen::files_testing::ScopedTimeZone;
using corvalen::files_testing::setModified;
using std::string;

namespace {

// A fresh folder per test, removed afterwards.
class TimeBackFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The random number keeps runs and parallel tests out of each other's folders; TearDown
        // removes the whole tree.
        root = fs::temp_directory_path() / ("corvalen-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    static string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        // Reads the whole file as bytes; a path that can't be opened yields an empty string.
        return {std::istreambuf_iterator<char>(file), {}};
    }
    static void put(const fs::path& path, const string& bytes) {
        // The temporary stream is flushed and closed at the end of the statement, so the bytes are
        // on disk before the next line reads them.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static mode_t mode(const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        // Keeps only the permission and special bits, so comparisons like 0700 ignore the
        // file-type bits; the stat result is not checked, so a missing path gives 0.
        return info.st_mode & 07777;
    }
    static bool isMarked(const fs::path& path) {
        char value = 0;
        // Reads at most one byte of the attribute; only exactly one byte equal to '1' counts as
        // marked, so a missing attribute (which returns -1) reads as unmarked.
        return ::getxattr(path.c_str(), PrivateFolder::excludedFromBackupAttribute, &value, 1) == 1 &&
               value == '1';
    }
    static size_t entries(const fs::path& folder) {
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path root;
};

TimeBack sample() {
    // Keys are given tiled before sent; the expected bytes below show the writer sorts them.
    return {{{"2026-12-03", {{"tiled", 4}, {"sent", 1}}}, {"2026-12-04", {{"summoned", 2}}}}};
}

}  // namespace

TEST_F(TimeBackFileTest, WritesTheExactBytesAndReadsThemBack) {
    TimeBackFile file(root / "Learning", "timeback");
    EXPECT_EQ(file.url, root / "Learning" / "timeback.json");
    // write returns an error_code, so false means success.
    ASSERT_FALSE(file.write(sample()));
    EXPECT_EQ(contents(file.url),
              R"({"days":{"2026-12-03":{"sent":1,"tiled":4},"2026-12-04":{"summoned":2}}})");
    EXPECT_EQ(file.read(), sample());
    ASSERT_FALSE(file.write(TimeBack{}));
    EXPECT_EQ(contents(file.url), R"({"days":{}})");
    file.erase();
    EXPECT_FALSE(fs::exists(file.url));
    // Erasing a file that is already gone is harmless and leaves the folder in place and empty.
    file.erase();
    EXPECT_EQ(entries(root / "Learning"), 0u);
}

TEST_F(TimeBackFileTest, DamagedFilesReadEmptyAndAreKeptAsideBeforeTheNextWrite) {
    RecordedLog log;
    TimeBackFile file(root, "timeback");
    EXPECT_TRUE(file.read().isEmpty());
    // A string where a count belongs, no "days" key, not JSON, an unclosed brace, leading
    // non-UTF-8 bytes, and nesting 200000 and 100000 deep; each must read as empty rather than
    // fail.
    for (const string& damaged :
         {string(R"({"days":{"d":{"tiled":"3"}}})"), string("{}"), string("not json"),
          string(R"({"days":{"d":{"tiled":1}})"), string("\xFF\xFE{}"), string(200000, '['),
          R"({"days":)" + string(100000, '[') + string(100000, ']') + "}"}) {
        put(file.url, damaged);
        EXPECT_TRUE(file.read().isEmpty()) << damaged.substr(0, 40);
    }
    // This is the content the next write must set aside, since it is what the file holds at that
    // moment.
    put(file.url, "not json");
    EXPECT_TRUE(file.read().isEmpty());
    ASSERT_FALSE(file.write(sample()));
    EXPECT_EQ(contents(root / "timeback.corrupt.json"), "not json");
    EXPECT_EQ(file.read(), sample());
    ASSERT_FALSE(file.write(TimeBack{}));  // only the damaged file was kept, once
    EXPECT_EQ(contents(root / "timeback.corrupt.json"), "not json");
    // Each read that found damage said so, before anything was written.
    std::vector<string> lines = log.messages("timeback");
    // The seven loop samples plus the read just before the write give eight warnings; the missing
    // file at the start logs none; the ninth comes from the write.
    ASSERT_EQ(lines.size(), 9u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(lines[i],
                  "the time back can't be read (not a time-back record); counting afresh, and keeping it "
                  "aside before it is written over");
    EXPECT_EQ(lines[8], "the time back was damaged; kept it as timeback.corrupt.json and started afresh");

    // A folder in the file's place is kept aside too; a missing file leaves nothing aside.
    fs::create_directory(root / "folder.json");
    TimeBackFile folder(root, "folder");
    EXPECT_TRUE(folder.read().isEmpty());
    ASSERT_FALSE(folder.write(sample()));
    // The folder is moved whole to the aside name, not deleted.
    EXPECT_TRUE(fs::is_directory(root / "folder.corrupt.json"));
    TimeBackFile fresh(root / "Learning", "timeback");
    EXPECT_TRUE(fresh.read().isEmpty());
    ASSERT_FALSE(fresh.write(sample()));
    EXPECT_EQ(entries(root / "Learning"), 1u);
}

TEST_F(TimeBackFileTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
    RecordedLog log;
    // A folder where the copy goes is kept as an earlier copy, with what it holds.
    TimeBackFile file(root, "timeback");
    put(file.url, R"({"days":{"2026-12-03":{"tiled":"4"}}})");
    // The aside name is taken by a folder holding a file.
    fs::create_directory(file.asideURL());
    put(file.asideURL() / "inside", "kept");
    EXPECT_TRUE(file.read().isEmpty());
    ASSERT_FALSE(file.write(sample()));
    // The newest damage takes the plain aside name, and the folder that held it is moved to a
    // dated name with its contents.
    EXPECT_EQ(contents(file.asideURL()), R"({"days":{"2026-12-03":{"tiled":"4"}}})");
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory()) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(contents(folders[0] / "inside"), "kept");

    // Where the earlier copy cannot be moved (its dated name would be too long), nothing moves.
    TimeBackFile longName(root, string(235, 'n'));
    put(longName.url, "damaged");
    put(longName.asideURL(), "damaged before");
    EXPECT_TRUE(longName.read().isEmpty());
    // Because the earlier copy can't move, the write stops with the generic error and neither file
    // changes.
    EXPECT_EQ(longName.write(sample()), FileError::fileWriteUnknown);
    EXPECT_EQ(contents(longName.url), "damaged");
    EXPECT_EQ(contents(longName.asideURL()), "damaged before");
    EXPECT_TRUE(log.messages("timeback")
                    .back()
                    .starts_with("the time back was damaged and couldn't be kept aside: "));
}

// Damaged again and again: the newest copy keeps its name, the five before it are named
// after their modification times, and older ones go; every name is logged.
TEST_F(TimeBackFileTest, RepeatedDamageKeepsTheNewestCopiesUnderDatedNames) {
    // Dated names follow local time, so a fixed zone makes them predictable.
    const ScopedTimeZone utc("UTC");
    RecordedLog log;
    TimeBackFile file(root, "timeback");
    const time_t first = 1'767'225'600;  // 2026-01-01 00:00:00 UTC
    for (int damage = 1; damage <= 8; ++damage) {
        put(file.url, "damaged " + std::to_string(damage));
        // The fifth is damaged within the fourth's second.
        setModified(file.url, first + (damage == 5 ? 3 : damage - 1) * 86'400);
        EXPECT_TRUE(file.read().isEmpty());
        // Each write moves the current damage to the plain aside name, pushing the copy already
        // there to a name dated by its modification time.
        ASSERT_FALSE(file.write(sample()));
    }
    EXPECT_EQ(contents(file.asideURL()), "damaged 8");
    const std::vector<std::pair<string, string>> dated{
        {"timeback.corrupt-20260103-000000.json", "damaged 3"},
        {"timeback.corrupt-20260104-000000.json", "damaged 4"},
        {"timeback.corrupt-20260104-000000-2.json", "damaged 5"},
        {"timeback.corrupt-20260106-000000.json", "damaged 6"},
        {"timeback.corrupt-20260107-000000.json", "damaged 7"}};
    for (const auto& [name, held] : dated) EXPECT_EQ(contents(root / name), held) << name;
    // The written file, the plain aside copy and five dated copies.
    EXPECT_EQ(entries(root), 7u);
    std::vector<string> housekeeping;
    for (const string& line : log.messages("timeback"))
        if (line.starts_with("kept the earlier") || line.starts_with("removed")) housekeeping.push_back(line);
    // The first write has nothing earlier to keep; writes 2 to 8 each keep damages 1 to 7; a sixth
    // dated copy after writes 7 and 8 removes the oldest, 0101 then 0102.
    EXPECT_EQ(housekeeping,
              (std::vector<string>{
                  "kept the earlier damaged time back as timeback.corrupt-20260101-000000.json",
                  "kept the earlier damaged time back as timeback.corrupt-20260102-000000.json",
                  "kept the earlier damaged time back as timeback.corrupt-20260103-000000.json",
                  "kept the earlier damaged time back as timeback.corrupt-20260104-000000.json",
                  "kept the earlier damaged time back as timeback.corrupt-20260104-000000-2.json",
                  "kept the earlier damaged time back as timeback.corrupt-20260106-000000.json",
                  "removed timeback.corrupt-20260101-000000.json, the oldest damaged time back kept",
                  "kept the earlier damaged time back as timeback.corrupt-20260107-000000.json",
                  "removed timeback.corrupt-20260102-000000.json, the oldest damaged time back kept"}));
}

TEST_F(TimeBackFileTest, NewFoldersAndFilesArePrivateWhateverTheUmask) {
    // 0277 would strip owner write and every group and other bit, so the expected modes show they
    // are set explicitly; the umask is restored before any assertion can return early.
    const mode_t previous = ::umask(0277);
    TimeBackFile file(root / "Support" / "CorvalenWM" / "Learning", "timeback");
    std::error_code error = file.write(sample());
    ::umask(previous);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(mode(root / "Support"), 0700u);
    EXPECT_EQ(mode(root / "Support" / "CorvalenWM"), 0700u);
    EXPECT_EQ(mode(file.url.parent_path()), 0700u);
    EXPECT_EQ(mode(file.url), 0600u);
    EXPECT_EQ(entries(file.url.parent_path()), 1u);                         // no temporary file left
    // Marks are checked only where the file system accepts user extended attributes; the innermost
    // folder is marked, its parents are not.
    if (::setxattr(root.c_str(), "user.corvalen.probe", "1", 1, 0) == 0) {  // where marks are kept
        EXPECT_TRUE(isMarked(file.url.parent_path()));
        EXPECT_FALSE(isMarked(root / "Support"));
    }
}

TEST_F(TimeBackFileTest, ExistingFoldersKeepTheirModes) {
    fs::create_directory(root / "Learning");
    // A folder that already exists with 0755 must keep that mode and stay unmarked.
    fs::permissions(root / "Learning", fs::perms(0755));
    TimeBackFile file(root / "Learning", "timeback");
    put(file.url, "old");
    fs::permissions(file.url, fs::perms(0644));
    ASSERT_FALSE(file.write(sample()));
    EXPECT_EQ(mode(root / "Learning"), 0755u);
    EXPECT_FALSE(isMarked(root / "Learning"));
    EXPECT_EQ(mode(file.url), 0600u);  // a new file, renamed over the old
}

TEST_F(TimeBackFileTest, FailedWritesLeaveTheTargetAndNoTemporaryFile) {
    TimeBackFile blocked(root, "timeback");
    fs::create_directory(blocked.url);  // a folder where the file should be: the rename fails
    put(blocked.url / "inside", "kept");
    std::error_code error = blocked.write(sample());
    EXPECT_EQ(error, FileError::fileWriteUnknown);
    // Even the generic error carries a readable message.
    EXPECT_FALSE(error.message().empty());
    EXPECT_EQ(contents(blocked.url / "inside"), "kept");
    // Only the blocking folder remains in root, so no temporary file was left.
    EXPECT_EQ(entries(root), 1u);

    put(root / "plain", "x");  // a file where the folder should be: the folder cannot be made
    error = TimeBackFile(root / "plain" / "Learning", "timeback").write(sample());
    EXPECT_TRUE(error);
    // A failure to make the folder is reported as its own error, not the generic write error.
    EXPECT_NE(error, FileError::fileWriteUnknown);
    EXPECT_EQ(contents(root / "plain"), "x");
}
