/*
 * Tests the simulated file system and workspace. The Desktop installs apps, files and aliases, and
 * FileManager, NSBundle and NSWorkspace read them back. Under the home folder, real files on disk
 * are listed alongside the simulated ones and really move. Opening apps answers through completion
 * blocks that run off the main queue once the dispatch executor runs.
 */
#include <fstream>

#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

struct FilesTest : testing::Test {
    TestPlatform platform;
    Desktop desktop;
    FileManager& files = FileManager::defaultManager();
    NSWorkspace& workspace = NSWorkspace::shared();
};

}  // namespace

TEST_F(FilesTest, TheMacsFoldersListWhatWasAddedInOrderThroughAliases) {
    desktop.install(
        {.bundleID = "com.apple.Safari", .name = "Safari", .bundlePath = "/Applications/Safari.app"});
    desktop.addFile("/Applications/.DS_Store");
    desktop.install({.bundleID = "com.example.editor",
                     .name = "Editor",
                     .bundlePath = "/Applications/Vendor/Editor.app",
                     .localizedName = "\u00c9diteur"});
    desktop.install({.name = "Broken", .bundlePath = "/Applications/Broken.app"});
    desktop.launch({.bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    desktop.alias("/Volumes/Macintosh HD", "/");

    // Entries come in the order they were added, not sorted; "Vendor" exists only because an app
    // was installed beneath it.
    EXPECT_EQ(files.contentsOfDirectory("/Applications"),
              (Strings{"Safari.app", ".DS_Store", "Vendor", "Broken.app", "Mail.app"}));
    EXPECT_EQ(files.contentsOfDirectory("/Volumes"), Strings{"Macintosh HD"});
    EXPECT_EQ(files.contentsOfDirectory("/Volumes/Macintosh HD/Applications/Vendor"), Strings{"Editor.app"});
    EXPECT_TRUE(files.isDirectory("/Applications/Vendor"));
    // The alias resolves inside paths, but the alias entry itself is not a directory.
    EXPECT_FALSE(files.isDirectory("/Volumes/Macintosh HD"));  // the alias itself
    EXPECT_FALSE(files.isDirectory("/Applications/.DS_Store"));
    EXPECT_TRUE(files.fileExists("/Volumes/Macintosh HD/Applications/Safari.app"));
    EXPECT_FALSE(files.fileExists("/usr/bin"));  // never this machine's
    NSError error;
    EXPECT_FALSE(files.contentsOfDirectory("/System/Applications", &error));
    // The error text names only the last component of the missing folder.
    EXPECT_EQ(error.localizedDescription, "The folder \u201cApplications\u201d doesn\u2019t exist.");

    // With a localized name installed, the display name is that name; otherwise it is the bundle's
    // file name, extension included.
    EXPECT_EQ(files.displayName("/Volumes/Macintosh HD/Applications/Vendor/Editor.app"), "\u00c9diteur");
    EXPECT_EQ(files.displayName("/Applications/Safari.app"), "Safari.app");
    EXPECT_EQ(NSBundle::bundleWithPath("/Volumes/Macintosh HD/Applications/Safari.app")->bundleIdentifier(),
              "com.apple.Safari");
    EXPECT_EQ(NSBundle::bundleWithPath("/Applications/Mail.app")->bundleIdentifier(), "com.apple.mail");
    EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/Broken.app"));  // no identifier: unreadable
    EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/Vendor"));
    EXPECT_EQ(workspace.iconForFile("/Applications/Vendor/Editor.app")->name(), "\u00c9diteur");
    EXPECT_EQ(workspace.iconForFile("/Applications/Safari.app")->name(), "Safari");
    // An empty path yields the generic "Application" icon, the same one the content type gives.
    EXPECT_EQ(workspace.iconForFile("")->name(), "Application");
    EXPECT_EQ(workspace.iconForContentType(UTType::application())->name(), "Application");
}

TEST_F(FilesTest, UnderTheHomeFolderRealFilesFollowTheSimulatedOnesAndMove) {
    const std::filesystem::path home = platform.home.folder();
    EXPECT_EQ(NSHomeDirectory(), home.string());
    desktop.install({.bundleID = "com.example.notes",
                     .name = "Notes",
                     .bundlePath = (home / "Applications/Notes.app").string()});
    // A real directory created on disk is listed next to the simulated Notes.app.
    std::filesystem::create_directories(home / "Applications/Real.app");
    const std::filesystem::path support = home / "Library/Application Support";
    std::filesystem::create_directories(support / "Corvalen");
    std::ofstream(support / "Corvalen/state.json") << "{}";
    EXPECT_EQ(files.contentsOfDirectory((home / "Applications").string()),
              (Strings{"Notes.app", "Real.app"}));

    // moveItem returns no error on success, so EXPECT_FALSE means the move worked, and the real
    // files moved with it.
    EXPECT_FALSE(files.moveItem((support / "Corvalen").string(), (support / "Tiler").string()));
    EXPECT_TRUE(std::filesystem::exists(support / "Tiler/state.json"));
    EXPECT_TRUE(files.fileExists((support / "Tiler").string()));
    // Repeating the move fails with code 4 because the source no longer exists.
    EXPECT_EQ(files.moveItem((support / "Corvalen").string(), (support / "Tiler").string())->code, 4);
    std::filesystem::create_directories(support / "Vormik");
    desktop.refuseMove((support / "Vormik").string());
    EXPECT_EQ(
        files.moveItem((support / "Vormik").string(), (support / "Other").string())->localizedDescription,
        "\u201cVormik\u201d couldn\u2019t be moved because you don\u2019t have permission to access "
        "\u201cApplication Support\u201d.");
    EXPECT_TRUE(files.moveItem("/Applications/Safari.app",
                               (home / "Safari.app").string()));  // not the system's to move
}

TEST_F(FilesTest, ApplicationsOpenOrComeForwardAndAnswerOnAGlobalQueue) {
    desktop.addDisplay({});
    desktop.install({.bundleID = "com.apple.Notes",
                     .name = "Notes",
                     .bundlePath = "/Applications/Notes.app",
                     .reopenWindow = WindowSpec{.title = "Notes"}});
    desktop.install({.bundleID = "com.example.broken",
                     .name = "Broken",
                     .bundlePath = "/Applications/Broken.app",
                     .launchError = "The application is damaged."});
    int32_t mail = desktop.launch(
        {.bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
    Strings answers;
    auto open = [&](const std::string& url) {
        // Each completion gets either a running app or an error and must run off the main queue.
        workspace.openApplication(
            url, {}, [&](std::optional<NSRunningApplication> app, std::optional<NSError> failure) {
                EXPECT_FALSE(DispatchQueue::main().isCurrent());
                answers.push_back(app ? *app->localizedName() : failure->localizedDescription);
            });
    };
    open(*workspace.urlForApplication("com.apple.Notes"));
    open("file:///Applications/Mail.app/");
    open("file:///Applications/Broken.app/");
    open("file:///Applications/Nothing.app/");
    platform.dispatch.runUntilIdle();
    // Answers arrive in request order: Notes launches, the running Mail answers, Broken reports
    // its launch error, and an uninstalled bundle cannot be opened.
    EXPECT_EQ(answers, (Strings{"Notes", "Mail", "The application is damaged.",
                                "The application \u201cNothing.app\u201d can\u2019t be opened."}));
    EXPECT_EQ(desktop.frontmost(), mail);
    auto notes = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.Notes");
    ASSERT_EQ(notes.size(), 1u);
    // Notes started fresh and shows the one reopen window it was installed with.
    EXPECT_EQ(desktop.windowNumbers(notes[0].processIdentifier()).size(), 1u);  // its first window
    EXPECT_TRUE(NSRunningApplication::runningApplicationsWithBundleIdentifier("com.example.broken").empty());

    // Web addresses go to the default browser, which starts.
    desktop.install(
        {.bundleID = "com.apple.Safari", .name = "Safari", .bundlePath = "/Applications/Safari.app"});
    // Before a default browser is set, no app handles web addresses and open() fails.
    EXPECT_FALSE(workspace.urlForApplicationToOpen("https://example.com/"));
    EXPECT_FALSE(workspace.open("https://example.com/"));
    desktop.setDefaultBrowser("/Applications/Safari.app");
    EXPECT_EQ(workspace.urlForApplicationToOpen("http://example.com/"), "file:///Applications/Safari.app/");
    // The browser takes http and https but not mailto.
    EXPECT_FALSE(workspace.urlForApplicationToOpen("mailto:someone@example.com"));
    EXPECT_TRUE(workspace.open("https://example.com/a"));
    auto safari = NSWorkspace::shared().frontmostApplication();
    EXPECT_EQ(safari->bundleIdentifier(), "com.apple.Safari");
    EXPECT_EQ(safari->bundleURL(), "file:///Applications/Safari.app/");
    EXPECT_TRUE(
        workspace.open("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    // Every address passed to open() is recorded, the first one that failed included.
    EXPECT_EQ(desktop.openedURLs(),
              (Strings{"https://example.com/", "https://example.com/a",
                       "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));
}
