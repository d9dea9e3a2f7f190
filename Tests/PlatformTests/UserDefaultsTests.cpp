#include <sys/stat.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/Controls/MainBundle.h"
#include "Platform/Controls/MemoryDefaults.h"
#include "Platform/Foundation/DefaultsStore.h"
#include "TestSupport.h"

using namespace corvalen;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards.
class SettingsFolder {
public:
    SettingsFolder() {
        std::string pattern = (fs::temp_directory_path() / "corvalen-defaults-XXXXXX").string();
        path = fs::path(::mkdtemp(pattern.data())) / "corvalen";
    }
    ~SettingsFolder() { fs::remove_all(path.parent_path()); }

    fs::path file(const std::string& name) const { return path / name; }
    std::string read(const std::string& name) const {
        std::ifstream input(file(name));
        std::stringstream text;
        text << input.rdbuf();
        return text.str();
    }
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories(path);
        std::ofstream(file(name)) << text;
    }

    fs::path path;
};

// Installs a file-backed store for the life of the object. Its writer thread may
// log, so these tests keep the real executor, whose clocks any thread may read.
// The program is "com.example.notes".
class FileDefaults {
public:
    explicit FileDefaults(const fs::path& folder) : previous(DefaultsStore::installed()) {
        DefaultsStore::install(DefaultsStore::inFolder(folder));
    }
    ~FileDefaults() { DefaultsStore::install(previous); }

private:
    MainBundle bundle{"com.example.notes"};
    std::shared_ptr<DefaultsStore> previous;
};

}  // namespace

TEST(UserDefaults, TypedReadsConvertAsThePlatformDoes) {
    MemoryDefaults memory;
    MainBundle bundle("com.example.notes");
    UserDefaults defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.domainName(), "com.example.notes");
    EXPECT_EQ(defaults.integer("workspaceCount"), 0);
    EXPECT_FALSE(defaults.object("useAllDisplays"));

    defaults.set("12 Workspaces", "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 12);
    defaults.set(4.9, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 4);
    defaults.set(-1e300, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), std::numeric_limits<int64_t>::min());
    defaults.set("99999999999999999999", "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), std::numeric_limits<int64_t>::max());
    defaults.set(true, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 1);
    defaults.set(CFTypeRef::Array{1}, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 0);

    for (const char* yes : {"YES", " true", "+0007", "1"}) {
        defaults.set(yes, "flag");
        EXPECT_TRUE(defaults.boolForKey("flag")) << yes;
    }
    for (const char* no : {"NO", "false", "0", "", "-0"}) {
        defaults.set(no, "flag");
        EXPECT_FALSE(defaults.boolForKey("flag")) << no;
    }
    defaults.set(2, "flag");
    EXPECT_TRUE(defaults.boolForKey("flag"));
    defaults.set(" +1.5x", "scale");
    EXPECT_EQ(defaults.doubleForKey("scale"), 1.5);
    defaults.set(5, "scale");
    EXPECT_EQ(defaults.string("scale"), "5");
    EXPECT_EQ(defaults.doubleForKey("scale"), 5.0);

    defaults.set(CFTypeRef::Array{3, 4}, "adopted");
    EXPECT_EQ(defaults.array("adopted"), (CFTypeRef::Array{3, 4}));
    EXPECT_EQ(defaults.dictionary("adopted"), std::nullopt);
    defaults.set(CFTypeRef::makeData({'{', '}'}), "keymap");
    EXPECT_EQ(defaults.data("keymap"), (CFTypeRef::Data{'{', '}'}));
    defaults.removeObject("keymap");
    EXPECT_FALSE(defaults.object("keymap"));
    defaults.set(nullptr, "adopted");
    EXPECT_EQ(defaults.array("adopted"), std::nullopt);
}

TEST(UserDefaults, ForeignDomainsAreSeparateAndNamesCannotEscape) {
    MemoryDefaults memory;
    RecordedLog log;
    auto dock = UserDefaults::suite("com.apple.dock");
    ASSERT_TRUE(dock);
    dock->set("left", "orientation");
    EXPECT_FALSE(UserDefaults::standard().object("orientation"));
    EXPECT_EQ(UserDefaults::standard().persistentDomain("com.apple.dock"),
              (CFTypeRef::Dictionary{{"orientation", "left"}}));
    EXPECT_EQ(UserDefaults::standard().persistentDomain("com.trusvaneko.vormik"), std::nullopt);
    for (const char* hostile : {"", "../settings", "a/b", ".hidden"})
        EXPECT_FALSE(UserDefaults::suite(hostile)) << hostile;

    // What a property list cannot hold is refused, with a logged error, and nothing changes.
    UserDefaults::standard().set(7, "layouts");
    UserDefaults::standard().set(CFTypeRef::makeURL("file:///tmp"), "layouts");
    UserDefaults::standard().set(std::nan(""), "layouts");
    EXPECT_EQ(UserDefaults::standard().integer("layouts"), 7);
    EXPECT_EQ(log.messages(OSLogType::error).size(), 2u);
}

TEST(UserDefaults, AKeyADomainLacksComesFromTheGlobalDomain) {
    MemoryDefaults memory;
    const CFTypeRef::Dictionary services{{"NSWebServicesProviderWebSearch",
                                          CFTypeRef::Dictionary{{"NSProviderIdentifier", "com.duckduckgo"}}}};
    memory.store().setValue(NSGlobalDomain, "NSPreferredWebServices", services);
    EXPECT_EQ(UserDefaults::standard().dictionary("NSPreferredWebServices"), services);
    EXPECT_EQ(UserDefaults::suite("com.apple.dock")->dictionary("NSPreferredWebServices"), services);
    UserDefaults::standard().set("mine", "NSPreferredWebServices");
    EXPECT_EQ(UserDefaults::standard().string("NSPreferredWebServices"), "mine");
    EXPECT_EQ(UserDefaults::standard().persistentDomain(NSGlobalDomain)->at("NSPreferredWebServices"),
              services);
}

TEST(UserDefaultsFiles, EveryKindRoundTripsThroughTheFile) {
    SettingsFolder folder;
    CFTypeRef::Dictionary written{
        {"workspaceCount", 5},
        {"singleScale", 0.6},
        {"wholeFloat", 2.0},
        {"huge", std::numeric_limits<uint64_t>::max()},
        {"useAllDisplays", false},
        {"layouts", "{\"0|display-1\":{}} ünïcode"},
        {"keymap", CFTypeRef::makeData({0, 255, '"'})},
        {"when", CFTypeRef::makeDate(1'700'000'000.25)},
        {"adopted", CFTypeRef::Array{1, 2, CFTypeRef::Array{}}},
        {"placement", CFTypeRef::Dictionary{{"42", "0|display-1"}}},
        // Dictionaries that look like the file's own tags keep their shape.
        {"tricky", CFTypeRef::Dictionary{{"$data", "not bytes"}}},
        {"trickier", CFTypeRef::Dictionary{{"$dict", CFTypeRef::Dictionary{}}}},
    };
    {
        FileDefaults files(folder.path);
        for (const auto& [key, value] : written) UserDefaults::standard().set(value, key);
        UserDefaults::standard().synchronize();
    }
    FileDefaults reread(folder.path);
    auto read = UserDefaults::standard().persistentDomain("com.example.notes");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, written);
    EXPECT_FALSE(CFNumberIsFloatType((*read)["workspaceCount"]));
    EXPECT_TRUE(CFNumberIsFloatType((*read)["wholeFloat"]));

    struct stat info {};
    ASSERT_EQ(::stat(folder.file("com.example.notes.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"com.example.notes.json"})) << "no temporary file is left";
}

TEST(UserDefaultsFiles, ACorruptFileIsKeptAsideAndReadAsEmpty) {
    RecordedLog log;
    SettingsFolder folder;
    folder.write("com.example.notes.json", "{\"workspaceCount\": 4,");
    folder.write("com.apple.dock.json", "[\"not an object\"]");
    folder.write("com.example.huge.json",
                 "{\"pad\": \"" + std::string(DefaultsStore::largestReadable, 'x') + "\"}");
    FileDefaults files(folder.path);
    EXPECT_EQ(UserDefaults::standard().integer("workspaceCount"), 0);
    EXPECT_EQ(UserDefaults::suite("com.apple.dock")->string("orientation"), std::nullopt);
    EXPECT_EQ(UserDefaults::suite("com.example.huge")->string("pad"), std::nullopt);
    EXPECT_EQ(
        log.messages("defaults"),
        (std::vector<std::string>{
            "the settings of com.example.notes were corrupt; kept them as "
            "com.example.notes.corrupt.json and started afresh",
            "the settings of com.apple.dock were corrupt; kept them as com.apple.dock.corrupt.json and "
            "started afresh",
            "the settings of com.example.huge were corrupt; kept them as com.example.huge.corrupt.json and "
            "started afresh"}));

    UserDefaults::standard().set(6, "workspaceCount");
    UserDefaults::standard().synchronize();
    EXPECT_EQ(folder.read("com.example.notes.corrupt.json"), "{\"workspaceCount\": 4,");
    EXPECT_NE(folder.read("com.example.notes.json").find("\"workspaceCount\": 6"), std::string::npos);
}

TEST(UserDefaultsFiles, AFileThatCannotBeReadIsNeverOverwritten) {
    RecordedLog log;
    SettingsFolder folder;
    fs::create_directories(folder.file("com.example.notes.json"));
    FileDefaults files(folder.path);
    UserDefaults::standard().set(3, "workspaceCount");
    UserDefaults::standard().synchronize();
    EXPECT_EQ(UserDefaults::standard().integer("workspaceCount"), 3) << "the change stays in memory";
    EXPECT_TRUE(fs::is_directory(folder.file("com.example.notes.json")));
    ASSERT_EQ(log.messages(OSLogType::error).size(), 1u);
    EXPECT_TRUE(log.messages(OSLogType::error)[0].starts_with(
        "couldn't read the settings of com.example.notes: Is a directory"));
}

TEST(UserDefaultsFiles, TheApplicationFolderFollowsXDGConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string restore = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/config", 1);
    EXPECT_EQ(DefaultsStore::applicationFolder("notes"), fs::path("/config/notes"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(DefaultsStore::applicationFolder("notes").filename(), "notes");
    EXPECT_EQ(DefaultsStore::applicationFolder("notes").parent_path().filename(), ".config");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
