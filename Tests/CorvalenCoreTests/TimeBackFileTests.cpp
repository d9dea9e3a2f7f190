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
        root = fs::temp_directory_path() / ("corvalen-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    static string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    static void put(const fs::path& path, const string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static mode_t mode(const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    static std::optional<string> backupMark(const fs::path& path) {
        char value[8] = {};
        ssize_t size = ::getxattr(path.c_str(), PrivateFolder::excludedFromBackupAttribute, value, sizeof value);
        return size < 0 ? std::nullopt : std::optional(string(value, size_t(size)));
    }
    static bool supportsMarks(const fs::path& path) {
        return ::setxattr(path.c_str(), "user.corvalen.probe", "1", 1, 0) == 0;
    }
    size_t entries(const fs::path& folder) const {
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path root;
};

TimeBack sample() {
    TimeBack record;
    record.days["2026-12-03"] = {{"tiled", 4}, {"sent", 1}};
    record.days["2026-12-04"] = {{"summoned", 2}};
    return record;
}

}  // namespace

TEST_F(TimeBackFileTest, WritesTheExactBytesAndReadsThemBack) {
    TimeBackFile file(root / "Learning", "timeback");
    EXPECT_EQ(file.url, root / "Learning" / "timeback.json");
    ASSERT_FALSE(file.write(sample()));
    EXPECT_EQ(contents(file.url), R"({"days":{"2026-12-03":{"sent":1,"tiled":4},"2026-12-04":{"summoned":2}}})");
    EXPECT_EQ(file.read(), sample());

    ASSERT_FALSE(file.write(TimeBack{}));
    EXPECT_EQ(contents(file.url), R"({"days":{}})");
    EXPECT_EQ(TimeBackFile::encoded(TimeBack{{{"a/b", {{"x\"", -1}}}}}), R"({"days":{"a\/b":{"x\"":-1}}})");
}

TEST(TimeBackFileName, TemporaryFilesAreHiddenBesideTheFileWithAUUID) {
    TimeBackFile file("/somewhere/Learning", "timeback");
    const fs::path first = file.temporaryURL();
    EXPECT_EQ(first.parent_path(), "/somewhere/Learning");
    const string name = first.filename().string();
    ASSERT_TRUE(name.starts_with(".timeback.json.")) << name;
    const string uuid = name.substr(string(".timeback.json.").size());
    ASSERT_EQ(uuid.size(), 36u) << uuid;
    for (size_t i = 0; i < uuid.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        bool upperHex = std::isdigit(uuid[i]) || (uuid[i] >= 'A' && uuid[i] <= 'F');
        EXPECT_TRUE(dash ? uuid[i] == '-' : upperHex) << uuid;
    }
    EXPECT_EQ(uuid[14], '4') << uuid;  // a random UUID
    EXPECT_NE(file.temporaryURL(), first);
}

TEST_F(TimeBackFileTest, DamagedOrMissingFilesReadEmpty) {
    TimeBackFile file(root, "timeback");
    EXPECT_TRUE(file.read().isEmpty());
    for (const string& damaged : {string(R"({"days":{"2026-12-04":{"tiled":"3"}}})"), string("{}"),
                                  string("not json"), string(R"({"days":{"d":{"tiled":1}})"), string(),
                                  string("\xFF\xFE{}"), string(200000, '[')}) {
        put(file.url, damaged);
        EXPECT_TRUE(file.read().isEmpty()) << damaged.substr(0, 40);
    }
    fs::create_directory(root / "folder.json");
    EXPECT_TRUE(TimeBackFile(root, "folder").read().isEmpty());
    // A damaged file is replaced at the next write.
    ASSERT_FALSE(file.write(sample()));
    EXPECT_EQ(file.read(), sample());
}

TEST_F(TimeBackFileTest, NewFoldersArePrivateWhateverTheUmaskAndMarked) {
    const mode_t previous = ::umask(0277);
    TimeBackFile file(root / "Application Support" / "CorvalenWM" / "Learning", "timeback");
    std::error_code error = file.write(sample());
    ::umask(previous);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(mode(root / "Application Support"), 0700u);
    EXPECT_EQ(mode(root / "Application Support" / "CorvalenWM"), 0700u);
    EXPECT_EQ(mode(file.url.parent_path()), 0700u);
    EXPECT_EQ(mode(file.url), 0600u);
    EXPECT_EQ(entries(file.url.parent_path()), 1u);
    if (supportsMarks(root)) {
        EXPECT_EQ(backupMark(file.url.parent_path()), "1");
        EXPECT_EQ(backupMark(root / "Application Support"), std::nullopt);
    }
}

TEST_F(TimeBackFileTest, ExistingFoldersAndFilesKeepTheirModes) {
    fs::create_directory(root / "Learning");
    fs::permissions(root / "Learning", fs::perms(0755));
    TimeBackFile file(root / "Learning", "timeback");
    put(file.url, "old");
    fs::permissions(file.url, fs::perms(0644));
    ASSERT_FALSE(file.write(sample()));
    EXPECT_EQ(mode(root / "Learning"), 0755u);
    EXPECT_EQ(backupMark(root / "Learning"), std::nullopt);
    // The file is a new one, renamed over the old.
    EXPECT_EQ(mode(file.url), 0600u);
    EXPECT_FALSE(PrivateFolder::make(root / "Learning"));
    EXPECT_EQ(mode(root / "Learning"), 0755u);
}

TEST_F(TimeBackFileTest, FailedWritesLeaveTheTargetAndNoTemporaryFile) {
    // A folder where the file should be: the rename fails.
    TimeBackFile blocked(root, "timeback");
    fs::create_directory(blocked.url);
    put(blocked.url / "inside", "kept");
    std::error_code error = blocked.write(sample());
    EXPECT_EQ(error, FileError::fileWriteUnknown);
    EXPECT_FALSE(error.message().empty());
    EXPECT_EQ(contents(blocked.url / "inside"), "kept");
    EXPECT_EQ(entries(root), 1u);

    // A file where the folder should be: the folder cannot be made.
    put(root / "plain", "x");
    TimeBackFile underFile(root / "plain" / "Learning", "timeback");
    error = underFile.write(sample());
    EXPECT_TRUE(error);
    EXPECT_NE(error, FileError::fileWriteUnknown);
    EXPECT_EQ(contents(root / "plain"), "x");
}

TEST_F(TimeBackFileTest, EraseRemovesOnlyTheFile) {
    TimeBackFile file(root, "timeback");
    file.erase();
    ASSERT_FALSE(file.write(sample()));
    file.erase();
    EXPECT_FALSE(fs::exists(file.url));
    EXPECT_TRUE(fs::exists(root));
    file.erase();
}
