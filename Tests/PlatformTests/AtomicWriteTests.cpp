#include "Platform/Foundation/AtomicWrite.h"

#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestSupport.h"

using namespace corvalen;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards.
struct AtomicWriteTest : ::testing::Test {
    fs::path folder;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvalen-atomic-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }
};

// Files may grow to `bytes` at most while it lives, and a write beyond fails rather than
// ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

}  // namespace

// Writing itself, with its permissions whatever the umask, is tested with the files that use it.
TEST(AtomicWriteName, TemporaryFilesAreHiddenBesideTheFileWithAUUID) {
    const fs::path first = temporaryPath("/somewhere/Learning/timeback.json");
    EXPECT_EQ(first.parent_path(), "/somewhere/Learning");
    std::string name = first.filename().string();
    EXPECT_EQ(name[15 + 14], '4') << first;  // random UUIDs are version 4
    for (char& c : name)
        if (std::isxdigit(c) && !std::islower(c)) c = 'X';
    EXPECT_EQ(name, ".timeback.json.XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX") << first;
    EXPECT_NE(temporaryPath("/somewhere/Learning/timeback.json"), first);
}

TEST_F(AtomicWriteTest, AFailedStepLeavesTheFileAsItWasAndNoTemporaryFile) {
    const fs::path file = folder / "record.json";
    std::ofstream(file) << "kept";

    // The disk takes a few bytes, then refuses: the write is cut short.
    std::error_code error;
    {
        FileSizeLimit limit(4);
        error = writeAtomically(file, std::string(100, 'x'));
    }
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(contents(file), "kept");
    EXPECT_EQ(names(), (std::vector<std::string>{"record.json"}));

    // A folder stands where the file should be: the rename fails.
    const fs::path blocked = folder / "blocked.json";
    fs::create_directory(blocked);
    std::ofstream(blocked / "inside") << "kept";
    EXPECT_EQ(writeAtomically(blocked, "new"), std::errc::is_a_directory);
    EXPECT_EQ(contents(blocked / "inside"), "kept");
    EXPECT_EQ(names(), (std::vector<std::string>{"blocked.json", "record.json"}));

    // No folder to write in: nothing is made.
    EXPECT_EQ(writeAtomically(folder / "missing" / "record.json", "new"),
              std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}
