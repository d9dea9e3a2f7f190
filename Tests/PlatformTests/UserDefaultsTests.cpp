/*
 * Tests UserDefaults: typed reads and their conversions, separate domains with a global fallback,
 * and a file-backed DefaultsStore that writes one JSON file per domain. The file tests give each
 * case its own temporary folder through SettingsFolder and install a store for it through
 * FileDefaults, which puts the previous store back afterwards; dropping one FileDefaults and
 * making another forces a fresh read of what the first wrote. They cover round trips of every
 * value kind, corrupt, unreadable and oversized files, the nesting limit and the naming and
 * pruning of corrupt copies.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "Platform/Controls/MainBundle.h"
#include "Platform/Controls/MemoryDefaults.h"
#include "Platform/Foundation/DefaultsStore.h"
#include "Platform/Foundation/DefaultsStoredForm.h"
#include "Shared/FileTimes.h"
#include "TestSupport.h"

using namespace corvalen;
namespace fs = std::filesystem;
using corvalen::files_testing::ScopedTimeZone;
using corvalen::files_testing::setModified;

namespace {

// A folder of its own for each test, removed afterwards.
class SettingsFolder {
public:
    // mkdtemp replaces the six X characters with a unique name and creates that folder; the
    // store's folder is a corvalen child of it, which this constructor leaves uncreated.
    SettingsFolder() {
        std::string pattern = (fs::temp_directory_path() / "corvalen-defaults-XXXXXX").string();
        path = fs::path(::mkdtemp(pattern.data())) / "corvalen";
    }
    // Removing the parent takes the temporary folder itself, not only the store's child.
    ~SettingsFolder() { fs::remove_all(path.parent_path()); }

    fs::path file(const std::string& name) const { return path / name; }
    // Reads the whole file; a missing file reads as an empty string.
    std::string read(const std::string& name) const {
        std::ifstream input(file(name));
        std::stringstream text;
        text << input.rdbuf();
        return text.str();
    }
    // Creates the store's folder first, since the constructor does not.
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
    // Keeps the store installed before, so the destructor can put it back for later tests.
    explicit FileDefaults(const fs::path& folder) : previous(DefaultsStore::installed()) {
        DefaultsStore::install(DefaultsStore::inFolder(folder));
    }
    ~FileDefaults() { DefaultsStore::install(previous); }

private:
    // For as long as this object lives, the main bundle identifier is com.example.notes, which
    // names the standard domain and its file.
    MainBundle bundle{"com.example.notes"};
    std::shared_ptr<DefaultsStore> previous;
};

// Arrays or objects nested so that the innermost opens at `level`, the domain's
// object being the first level.
std::string arraysTo(std::size_t level) { return std::string(level - 1, '[') + std::string(level - 1, ']'); }
// For level 3, arraysTo gives [[]] and objectsTo gives {"a":{"a":1}}, the innermost opening two
// levels below the domain's object.
std::string objectsTo(std::size_t level) {
    std::string text;
    for (std::size_t i = 1; i < level; ++i) text += "{\"a\":";
    return text + "1" + std::string(level - 1, '}');
}

}  // namespace

TEST(UserDefaults, TypedReadsConvertAsThePlatformDoes) {
    MemoryDefaults memory;
    MainBundle bundle("com.example.notes");
    UserDefaults defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.domainName(), "com.example.notes");
    // A fresh in-memory store holds nothing, so an absent key reads as zero.
    EXPECT_EQ(defaults.integer("workspaceCount"), 0);
    EXPECT_FALSE(defaults.object("useAllDisplays"));

    // A string is read by its leading number and the rest is ignored, so "12 Workspaces" gives 12.
    defaults.set("12 Workspaces", "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 12);
    // Fractions are cut toward zero: 4.9 gives 4.
    defaults.set(4.9, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 4);
    // Values out of range clamp to the int64_t bounds, whether they come from a double or a
    // string.
    defaults.set(-1e300, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), std::numeric_limits<int64_t>::min());
    defaults.set("99999999999999999999", "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), std::numeric_limits<int64_t>::max());
    // true reads as 1, while an array has no number and reads as 0.
    defaults.set(true, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 1);
    defaults.set(CFTypeRef::Array{1}, "workspaceCount");
    EXPECT_EQ(defaults.integer("workspaceCount"), 0);

    // A string is true when it reads as YES, true or a non-zero number, leading spaces and signs
    // allowed; "-0" is zero and so false.
    for (const char* yes : {"YES", " true", "+0007", "1"}) {
        defaults.set(yes, "flag");
        EXPECT_TRUE(defaults.boolForKey("flag")) << yes;
    }
    for (const char* no : {"NO", "false", "0", "", "-0"}) {
        defaults.set(no, "flag");
        EXPECT_FALSE(defaults.boolForKey("flag")) << no;
    }
    // Any non-zero number is true, 2 included.
    defaults.set(2, "flag");
    EXPECT_TRUE(defaults.boolForKey("flag"));
    // Doubles also take the leading number, so " +1.5x" gives 1.5.
    defaults.set(" +1.5x", "scale");
    EXPECT_EQ(defaults.doubleForKey("scale"), 1.5);
    // Numbers convert to strings on request: 5 reads as "5".
    defaults.set(5, "scale");
    EXPECT_EQ(defaults.string("scale"), "5");
    EXPECT_EQ(defaults.doubleForKey("scale"), 5.0);

    defaults.set(CFTypeRef::Array{3, 4}, "adopted");
    EXPECT_EQ(defaults.array("adopted"), (CFTypeRef::Array{3, 4}));
    // A typed read of the wrong kind gives nothing rather than converting.
    EXPECT_EQ(defaults.dictionary("adopted"), std::nullopt);
    defaults.set(CFTypeRef::makeData({'{', '}'}), "keymap");
    EXPECT_EQ(defaults.data("keymap"), (CFTypeRef::Data{'{', '}'}));
    defaults.removeObject("keymap");
    EXPECT_FALSE(defaults.object("keymap"));
    // Setting nullptr removes the key, as removeObject does.
    defaults.set(nullptr, "adopted");
    EXPECT_EQ(defaults.array("adopted"), std::nullopt);
}

TEST(UserDefaults, ForeignDomainsAreSeparateAndNamesCannotEscape) {
    MemoryDefaults memory;
    RecordedLog log;
    // suite gives a handle on another domain, or nothing when the name is refused.
    auto dock = UserDefaults::suite("com.apple.dock");
    ASSERT_TRUE(dock);
    dock->set("left", "orientation");
    // A value set in the dock domain does not show in the standard one.
    EXPECT_FALSE(UserDefaults::standard().object("orientation"));
    EXPECT_EQ(UserDefaults::standard().persistentDomain("com.apple.dock"),
              (CFTypeRef::Dictionary{{"orientation", "left"}}));
    // A domain that holds nothing gives no dictionary.
    EXPECT_EQ(UserDefaults::standard().persistentDomain("com.trusvaneko.vormik"), std::nullopt);
    // Empty names, names with a slash and names starting with a dot are refused.
    for (const char* hostile : {"", "../settings", "a/b", ".hidden"})
        EXPECT_FALSE(UserDefaults::suite(hostile)) << hostile;

    // What a property list cannot hold is refused, with a logged error, and nothing changes.
    UserDefaults::standard().set(7, "layouts");
    // The URL and the NaN are each refused with a logged error, so two errors are counted and the
    // 7 set just before stays.
    UserDefaults::standard().set(CFTypeRef::makeURL("file:///tmp"), "layouts");
    UserDefaults::standard().set(std::nan(""), "layouts");
    EXPECT_EQ(UserDefaults::standard().integer("layouts"), 7);
    EXPECT_EQ(log.messages(OSLogType::error).size(), 2u);
}

TEST(UserDefaults, AKeyADomainLacksComesFromTheGlobalDomain) {
    MemoryDefaults memory;
    // A key missing from a domain falls back to the global domain, for the standard domain and
    // suites alike.
    const CFTypeRef::Dictionary services{{"NSWebServicesProviderWebSearch",
                                          CFTypeRef::Dictionary{{"NSProviderIdentifier", "com.duckduckgo"}}}};
    memory.store().setValue(NSGlobalDomain, "NSPreferredWebServices", services);
    EXPECT_EQ(UserDefaults::standard().dictionary("NSPreferredWebServices"), services);
    EXPECT_EQ(UserDefaults::suite("com.apple.dock")->dictionary("NSPreferredWebServices"), services);
    // Setting the key in the own domain shadows the global value without changing it.
    UserDefaults::standard().set("mine", "NSPreferredWebServices");
    EXPECT_EQ(UserDefaults::standard().string("NSPreferredWebServices"), "mine");
    EXPECT_EQ(UserDefaults::standard().persistentDomain(NSGlobalDomain)->at("NSPreferredWebServices"),
              services);
}

TEST(UserDefaultsFiles, EveryKindRoundTripsThroughTheFile) {
    SettingsFolder folder;
    // The mix covers integers and floats, the largest uint64_t, booleans, Unicode text, bytes
    // including a quote, a date with a fraction, nested arrays and dictionaries.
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
        // Leaving this scope uninstalls the store, so the reread below comes from a new store
        // reading the file.
        FileDefaults files(folder.path);
        for (const auto& [key, value] : written) UserDefaults::standard().set(value, key);
        UserDefaults::standard().synchronize();
    }
    FileDefaults reread(folder.path);
    auto read = UserDefaults::standard().persistentDomain("com.example.notes");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, written);
    // The stored form keeps integers and floats apart: 5 stays an integer and 2.0 stays a float.
    EXPECT_FALSE(CFNumberIsFloatType((*read)["workspaceCount"]));
    EXPECT_TRUE(CFNumberIsFloatType((*read)["wholeFloat"]));

    struct stat info {};
    ASSERT_EQ(::stat(folder.file("com.example.notes.json").c_str(), &info), 0);
    // The settings file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    // The listing must hold only the settings file, with no temporary file left by the save.
    for (const auto& entry : fs::directory_iterator(folder.path)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"com.example.notes.json"})) << "no temporary file is left";
}

TEST(UserDefaultsFiles, ACorruptFileIsKeptAsideAndReadAsEmpty) {
    RecordedLog log;
    SettingsFolder folder;
    // Three kinds of corruption: JSON cut short, a top-level array instead of an object, and
    // padding as long as the reader's limit, which with its wrapper puts the file past it.
    folder.write("com.example.notes.json", "{\"workspaceCount\": 4,");
    folder.write("com.apple.dock.json", "[\"not an object\"]");
    folder.write("com.example.huge.json",
                 "{\"pad\": \"" + std::string(DefaultsStore::largestReadable, 'x') + "\"}");
    FileDefaults files(folder.path);
    // Each corrupt domain reads as empty, and its file is kept as .corrupt.json with one log line
    // per domain.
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
    // The kept copy holds the broken text unchanged while the save writes a fresh file beside it.
    EXPECT_EQ(folder.read("com.example.notes.corrupt.json"), "{\"workspaceCount\": 4,");
    EXPECT_NE(folder.read("com.example.notes.json").find("\"workspaceCount\": 6"), std::string::npos);
}

TEST(UserDefaultsFiles, AFileThatCannotBeReadIsNeverOverwritten) {
    RecordedLog log;
    SettingsFolder folder;
    // A directory stands where the settings file should be, so reading fails for a reason other
    // than a missing file.
    fs::create_directories(folder.file("com.example.notes.json"));
    FileDefaults files(folder.path);
    UserDefaults::standard().set(3, "workspaceCount");
    UserDefaults::standard().synchronize();
    // The save is refused, yet the value set stays readable from memory.
    EXPECT_EQ(UserDefaults::standard().integer("workspaceCount"), 3) << "the change stays in memory";
    // The directory is not replaced by a new file.
    EXPECT_TRUE(fs::is_directory(folder.file("com.example.notes.json")));
    ASSERT_EQ(log.messages(OSLogType::error).size(), 1u);
    EXPECT_TRUE(log.messages(OSLogType::error)[0].starts_with(
        "couldn't read the settings of com.example.notes: Is a directory"));
}

// Opening a named pipe for reading once waited for a writer that never came.
TEST(UserDefaultsFiles, ANamedPipeIsRefusedAsADirectoryIsWithoutWaitingForAWriter) {
    RecordedLog log;
    SettingsFolder folder;
    fs::create_directories(folder.path);
    // The pipe takes the settings file's name; opening it for reading with no writer would block.
    ASSERT_EQ(::mkfifo(folder.file("com.example.notes.json").c_str(), 0600), 0);
    FileDefaults files(folder.path);
    UserDefaults::standard().set(3, "workspaceCount");
    UserDefaults::standard().synchronize();
    EXPECT_EQ(UserDefaults::standard().integer("workspaceCount"), 3) << "the change stays in memory";
    // The pipe is left in place and one error gives the reason.
    EXPECT_TRUE(fs::is_fifo(folder.file("com.example.notes.json")));
    EXPECT_EQ(
        log.messages(OSLogType::error),
        (std::vector<std::string>{"couldn't read the settings of com.example.notes: it is a named pipe, "
                                  "not a regular file; changes to them won't be saved"}));
}

TEST(UserDefaultsFiles, TheApplicationFolderFollowsXDGConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copies the value before setenv can replace the string getenv pointed to.
    std::string restore = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/config", 1);
    // An absolute XDG_CONFIG_HOME is used as the parent folder.
    EXPECT_EQ(DefaultsStore::applicationFolder("notes"), fs::path("/config/notes"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // With the relative value just set, the setting is ignored and the parent is a folder named
    // .config.
    EXPECT_EQ(DefaultsStore::applicationFolder("notes").filename(), "notes");
    EXPECT_EQ(DefaultsStore::applicationFolder("notes").parent_path().filename(), ".config");
    // Puts the variable back, or removes it when it was unset, so later tests see the environment
    // unchanged.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// A member nested deeper than the reader takes (which once overflowed the stack at every
// start) is left out by its key; everything else is kept, saved and read back the same.
TEST(UserDefaultsFiles, MembersNestedTooDeepAreLeftOutAndTheRestIsKept) {
    RecordedLog log;
    SettingsFolder folder;
    // The kept members reach level 512 at most; "keymap" uses the file's $data tag for bytes.
    const std::string kept = R"("workspaceCount": 4, "placement": {"42": "0|display-1"}, )"
                             R"("keymap": {"$data": [123, 125]}, "arrays": )" +
                             arraysTo(512) + R"(, "objects": )" + objectsTo(512);
    // Four members exceed the limit, from one level over to 100,000 levels deep.
    folder.write("com.example.notes.json", "{" + kept + R"(, "arraysOver": )" + arraysTo(513) +
                                               R"(, "objectsOver": )" + objectsTo(513) + R"(, "junk": )" +
                                               objectsTo(10'000) + R"(, "crash": )" + arraysTo(100'000) +
                                               "}");
    {
        FileDefaults files(folder.path);
        auto read = UserDefaults::standard().persistentDomain("com.example.notes");
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, DefaultsStoredForm::decode("{" + kept + "}")->values);
        // Worked count: workspaceCount, placement, keymap, arrays and objects make five.
        EXPECT_EQ(read->size(), 5u);
        EXPECT_EQ(UserDefaults::standard().integer("workspaceCount"), 4);
        // The log names the first three of the four dropped keys in sorted order, arraysOver,
        // crash and junk, and counts objectsOver as 1 more.
        EXPECT_EQ(
            log.messages("defaults"),
            std::vector<std::string>{
                R"(left out "arraysOver", "crash", "junk" and 1 more of the settings of com.example.notes: )"
                "nested deeper than 512 levels; kept the rest"});
        UserDefaults::standard().set(5, "workspaceCount");
        // What could not be read back is not stored either.
        const CFTypeRef deepest =
            CFTypeRef(DefaultsStoredForm::decode("{\"a\":" + arraysTo(512) + "}")->values)["a"];
        // deepest has its innermost level at 512 counting the outer object; wrapped in one more
        // array under "deeper" it would reach 513.
        UserDefaults::standard().set(CFTypeRef::Array{deepest}, "deeper");
        // The refused value is not stored, so the key stays absent and an error is logged.
        EXPECT_FALSE(UserDefaults::standard().object("deeper"));
        UserDefaults::standard().synchronize();
    }
    // The save stays under the reader's limit.
    EXPECT_LT(fs::file_size(folder.file("com.example.notes.json")), DefaultsStore::largestReadable);
    auto again = DefaultsStoredForm::decode(folder.read("com.example.notes.json"));
    ASSERT_TRUE(again);
    // An empty tooDeep means nothing in the saved file exceeds the limit.
    EXPECT_TRUE(again->tooDeep.empty());
    auto expected = DefaultsStoredForm::decode("{" + kept + "}")->values;
    expected["workspaceCount"] = 5;
    EXPECT_EQ(again->values, expected);
    EXPECT_EQ(log.messages(OSLogType::error).back(),
              "can't store deeper in the settings: it is nested deeper than 512 levels");
}

// Stored indented, these settings would pass the size the reader takes (each level of a
// deep array costs a line of indentation): they are stored compact instead. What would not
// fit even so is not written, and the file stays as it was.
TEST(UserDefaultsFiles, SettingsAreNeverStoredLargerThanTheReaderTakes) {
    RecordedLog log;
    SettingsFolder folder;
    std::string text = R"({"workspaceCount": 4)";
    // Forty members, each an array reaching level 500, follow the integer, for 41 members in all.
    for (int i = 0; i < 40; ++i) text += fmt::format(R"(, "deep{}": )", i) + arraysTo(500);
    folder.write("com.example.notes.json", text + "}");
    FileDefaults files(folder.path);
    UserDefaults::standard().set(5, "workspaceCount");
    UserDefaults::standard().synchronize();
    // The rewrite is compact and shorter than the text written at the start.
    const std::string compact = folder.read("com.example.notes.json");
    EXPECT_LT(compact.size(), text.size());
    auto stored = DefaultsStoredForm::decode(compact);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->values, *UserDefaults::standard().persistentDomain("com.example.notes"));
    EXPECT_EQ(stored->values.size(), 41u);

    // A string as long as the reader's limit makes any stored form too large, so the save is
    // skipped.
    UserDefaults::standard().set(std::string(DefaultsStore::largestReadable, 'x'), "pad");
    UserDefaults::standard().synchronize();
    // The file keeps the compact text of the last good save, and the log gives the limit in bytes.
    EXPECT_EQ(folder.read("com.example.notes.json"), compact);
    EXPECT_EQ(
        log.messages("defaults"),
        std::vector<std::string>{"couldn't save the settings of com.example.notes: stored, they would be "
                                 "larger than 16777216 bytes; kept the file as it was"});
    // With the padding gone, the next save succeeds again.
    UserDefaults::standard().removeObject("pad");
    UserDefaults::standard().set(6, "workspaceCount");
    UserDefaults::standard().synchronize();
    EXPECT_EQ(DefaultsStoredForm::decode(folder.read("com.example.notes.json"))->values["workspaceCount"], 6);
}

// Corrupt again and again: the newest copy keeps its name, the five before it are named
// after their modification times, and older ones go; every name is logged.
TEST(UserDefaultsFiles, RepeatedCorruptionKeepsTheNewestCopiesUnderDatedNames) {
    // Copies are named by modification time; fixing the zone to UTC keeps the names independent of
    // the machine's zone.
    const ScopedTimeZone utc("UTC");
    RecordedLog log;
    SettingsFolder folder;
    const time_t first = 1'767'225'600;  // 2026-01-01 00:00:00 UTC
    // Each round writes a corrupt file one hour newer than the last and opens a new store, which
    // finds it corrupt and reads nothing.
    for (int corruption = 1; corruption <= 7; ++corruption) {
        folder.write("com.example.notes.json", fmt::format(R"({{"workspaceCount": {},)", corruption));
        setModified(folder.file("com.example.notes.json"), first + (corruption - 1) * 3600);
        FileDefaults files(folder.path);
        EXPECT_EQ(UserDefaults::standard().integer("workspaceCount"), 0);
    }
    EXPECT_EQ(folder.read("com.example.notes.corrupt.json"), R"({"workspaceCount": 7,)");
    // Round k's copy, k from 2 to 6, carries hour k-1 in its name: round 3's text is in the copy
    // ending 020000.
    for (int corruption = 2; corruption <= 6; ++corruption)
        EXPECT_EQ(folder.read(fmt::format("com.example.notes.corrupt-20260101-0{}0000.json", corruption - 1)),
                  fmt::format(R"({{"workspaceCount": {},)", corruption));
    // Six files remain, the newest copy and five dated ones; round 1's copy was removed, and no
    // settings file was written since nothing was set.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 6);
    const std::vector<std::string> lines = log.messages("defaults");
    // Log count worked through: round 1 logs one line; rounds 2 to 6 log two each, the rename of
    // the earlier copy then the corruption, for ten; round 7 adds the removal of the oldest, three
    // lines, for fourteen.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0],
              "the settings of com.example.notes were corrupt; kept them as "
              "com.example.notes.corrupt.json and started afresh");
    EXPECT_EQ(lines[1],
              "kept the earlier corrupt settings of com.example.notes as "
              "com.example.notes.corrupt-20260101-000000.json");
    // The removal is the middle of round 7's three lines, after the rename of the earlier copy and
    // before the corruption report.
    EXPECT_EQ(lines[12],
              "removed com.example.notes.corrupt-20260101-000000.json, the oldest copy of corrupt "
              "settings of com.example.notes");
    EXPECT_EQ(lines[13], lines[0]);
}
