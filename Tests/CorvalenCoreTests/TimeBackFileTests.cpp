/*
 * Tests TimeBackFile, which keeps a TimeBack, days mapped to named counts, as a JSON file in a
 * folder. The tests cover the exact encoding and reading it back, erasing, and treating a damaged
 * or missing file as empty. A write goes to a hidden temporary file beside the target, named with
 * a random uppercase UUID, and then replaces the target, so the tests check that no temporary file
 * is left after success or failure. Folders the write creates get mode 0700 and the file 0600
 * whatever the umask, and the file's own folder is marked with the backup-exclusion attribute;
 * folders that already exist keep their modes.
 */
#include <cctype>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "CorvalenCore/PrivateFolder.h"
#include "CorvalenCore/TimeBackFile.h"

using namespace corvalen;
namespace fs = std::filesystem;
using std::string;

namespace {

// A fresh folder per test, removed afterwards.
class TimeBackFileTest : public testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps the folders of separate runs apart; a clash is not checked for.
        root = fs::temp_directory_path() / ("corvalen-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    // remove_all also deletes any stray temporary files a test leaves behind.
    void TearDown() override { fs::remove_all(root); }

    static string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        // Reads the whole file as raw bytes; a missing file yields an empty string.
        return {std::istreambuf_iterator<char>(file), {}};
    }
    static void put(const fs::path& path, const string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static mode_t mode(const fs::path& path) {
        // Zero-initialised, so a failed stat reports mode 0.
        struct stat info {};
        ::stat(path.c_str(), &info);
        // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
        // results compare with plain octal modes.
        return info.st_mode & 07777;
    }
    static bool isMarked(const fs::path& path) {
        char value = 0;
        // Marked means the attribute holds exactly one byte, and that byte is '1'.
        return ::getxattr(path.c_str(), PrivateFolder::excludedFromBackupAttribute, &value, 1) == 1 && value == '1';
    }
    static size_t entries(const fs::path& folder) {
        // Counts a folder's entries; directory_iterator skips "." and "..".
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path root;
};

// "tiled" is listed before "sent", yet the expected JSON puts "sent" first, so the encoding sorts
// counter names.
TimeBack sample() { return {{{"2026-12-03", {{"tiled", 4}, {"sent", 1}}}, {"2026-12-04", {{"summoned", 2}}}}}; }

}  // namespace

TEST_F(TimeBackFileTest, WritesTheExactBytesAndReadsThemBack) {
    TimeBackFile file(root / "Learning", "timeback");
    // The file's path is the folder plus the name with ".json" added.
    EXPECT_EQ(file.url, root / "Learning" / "timeback.json");
    // write returns an error_code, so false means the write succeeded.
    ASSERT_FALSE(file.write(sample()));
    EXPECT_EQ(contents(file.url), R"({"days":{"2026-12-03":{"sent":1,"tiled":4},"2026-12-04":{"summoned":2}}})");
    EXPECT_EQ(file.read(), sample());
    ASSERT_FALSE(file.write(TimeBack{}));
    EXPECT_EQ(contents(file.url), R"({"days":{}})");
    // The slash is written as \/ and the quote as \", and a negative count is kept as it is.
    EXPECT_EQ(TimeBackFile::encoded({{{"a/b", {{"x\"", -1}}}}}), R"({"days":{"a\/b":{"x\"":-1}}})");
    file.erase();
    EXPECT_FALSE(fs::exists(file.url));
    // A second erase, with no file left to remove, leaves the folder empty as well.
    file.erase();
    EXPECT_EQ(entries(root / "Learning"), 0u);
}

TEST(TimeBackFileName, TemporaryFilesAreHiddenBesideTheFileWithAUUID) {
    TimeBackFile file("/somewhere/Learning", "timeback");
    const fs::path first = file.temporaryURL();
    EXPECT_EQ(first.parent_path(), "/somewhere/Learning");
    string name = first.filename().string();
    // ".timeback.json." is 15 characters long, and index 14 inside the UUID is its version digit.
    EXPECT_EQ(name[15 + 14], '4') << first;  // random UUIDs are version 4
    for (char& c : name)
        if (std::isxdigit(c) && !std::islower(c)) c = 'X';
    EXPECT_EQ(name, ".timeback.json.XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX") << first;
    // Each call draws a fresh UUID.
    EXPECT_NE(file.temporaryURL(), first);
}

TEST_F(TimeBackFileTest, DamagedOrMissingFilesReadEmpty) {
    TimeBackFile file(root, "timeback");
    EXPECT_TRUE(file.read().isEmpty());
    for (const string& damaged : {string(R"({"days":{"d":{"tiled":"3"}}})"), string("{}"), string("not json"),
                                  string(R"({"days":{"d":{"tiled":1}})"), string("\xFF\xFE{}"), string(200000, '[')}) {
        put(file.url, damaged);
        EXPECT_TRUE(file.read().isEmpty()) << damaged.substr(0, 40);
    }
    // A folder standing where the file should be also reads as empty.
    fs::create_directory(root / "folder.json");
    EXPECT_TRUE(TimeBackFile(root, "folder").read().isEmpty());
    ASSERT_FALSE(file.write(sample()));  // a damaged file is replaced at the next write
    EXPECT_EQ(file.read(), sample());
}

TEST_F(TimeBackFileTest, NewFoldersAndFilesArePrivateWhateverTheUmask) {
    // With umask 0277, created folders would lack owner write, so the 0700 and 0600 checks show
    // the modes are set explicitly.
    const mode_t previous = ::umask(0277);
    TimeBackFile file(root / "Support" / "CorvalenWM" / "Learning", "timeback");
    std::error_code error = file.write(sample());
    ::umask(previous);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(mode(root / "Support"), 0700u);
    EXPECT_EQ(mode(root / "Support" / "CorvalenWM"), 0700u);
    EXPECT_EQ(mode(file.url.parent_path()), 0700u);
    EXPECT_EQ(mode(file.url), 0600u);
    EXPECT_EQ(entries(file.url.parent_path()), 1u);  // no temporary file left
    // Marks are checked only if root itself accepts an extended attribute.
    if (::setxattr(root.c_str(), "user.corvalen.probe", "1", 1, 0) == 0) {  // where marks are kept
        EXPECT_TRUE(isMarked(file.url.parent_path()));
        EXPECT_FALSE(isMarked(root / "Support"));
    }
}

TEST_F(TimeBackFileTest, ExistingFoldersKeepTheirModes) {
    fs::create_directory(root / "Learning");
    // A folder that already exists with mode 0755 must keep it after the write.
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
    // A failed rename reports fileWriteUnknown, with a message.
    EXPECT_EQ(error, FileError::fileWriteUnknown);
    EXPECT_FALSE(error.message().empty());
    EXPECT_EQ(contents(blocked.url / "inside"), "kept");
    // Only the blocking folder is left in root, so the temporary file was removed.
    EXPECT_EQ(entries(root), 1u);

    put(root / "plain", "x");  // a file where the folder should be: the folder cannot be made
    error = TimeBackFile(root / "plain" / "Learning", "timeback").write(sample());
    EXPECT_TRUE(error);
    // Failing to create the folder reports an error other than the rename failure.
    EXPECT_NE(error, FileError::fileWriteUnknown);
    EXPECT_EQ(contents(root / "plain"), "x");
}
