#include <algorithm>
#include <filesystem>

#include "CorvalenCore/BrowserScript.h"
#include "CorvalenCore/Text.h"
#include "CorvalenWM/Launcher.h"
#include "Platform/Controls/DesktopScene.h"
#include "Platform/Controls/MainBundle.h"
#include "Platform/Controls/Pointer.h"
#include "Platform/Controls/Processes.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "Shared/HostileTitles.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

constexpr uint16_t returnKey = 36, keypadEnter = 76, escapeKey = 53, downArrow = 125, upArrow = 126;
constexpr uint64_t shift = NSEventModifierFlags::shift, command = NSEventModifierFlags::command;

// Summon on a 1440 × 900 display whose visible frame is (0, 0, 1440, 875), with the
// system running as an accessory whose own bundle lies among the applications.
struct SummonTest : TilerFixture {
    MainBundle ownBundle{"com.quarnevillet.corvalen"};
    uint32_t builtIn = addDisplay({0, 0, 1440, 900}, "Built-in", 875);
    std::shared_ptr<Launcher> launcher;

    void SetUp() override {
        install("Finder", "com.apple.finder", "/System/Library/CoreServices");
        int32_t own = desktop.launch({.bundleID = "com.quarnevillet.corvalen",
                                      .name = "CorvalenWM",
                                      .policy = NSApplicationActivationPolicy::accessory,
                                      .bundlePath = "/Applications/CorvalenWM.app"});
        desktop.setOwnProcess(own);
    }

    void install(const std::string& name, std::optional<std::string> bundleID,
                 const std::string& folder = "/Applications", AppSpec app = {}) {
        app.bundleID = std::move(bundleID);
        app.name = name;
        app.bundlePath = folder + "/" + name + ".app";
        desktop.install(app);
    }
    int32_t run(const std::string& name, const std::string& bundleID) {
        return desktop.launch(
            {.bundleID = bundleID, .name = name, .bundlePath = "/Applications/" + name + ".app"});
    }
    // The work due now, and what it starts within a moment; no deadline passes.
    void idle() { settle(0.05); }
    // Workspace `space` on screen, the others' windows parked.
    void showWorkspace(int space) {
        tiler->currentSpace = space;
        tiler->relayout(false);
        settle();
    }
    Launcher& summon(const std::string& query = "") {
        if (!launcher) {
            if (!tiler) start();
            launcher = Launcher::make(tiler);
            idle();
        }
        launcher->show(query);
        idle();
        return *launcher;
    }
    void type(std::string_view text) {
        desktop.type(text);
        idle();
    }
    void press(uint16_t code, uint64_t flags = 0) {
        desktop.keyDown(code, flags);
        desktop.keyUp(code, flags);
        idle();
    }
    Strings titles() const {
        Strings shown;
        for (const Launcher::Result& result : launcher->results)
            shown.push_back(Launcher::describe(result).title);
        return shown;
    }
    std::string selectedTitle() const {
        return Launcher::describe(launcher->results.at(launcher->selected)).title;
    }
    bool shown() const { return launcher->panel && launcher->panel->isVisible(); }
    CFTypeRef::Dictionary uses() const { return *stored(Launcher::usesKey).dictionary(); }
    // The row's rectangle in the bottom-left screen space.
    CGRect onScreen(const ResultRow& row) const {
        CGRect inWindow = row.convertRectToView(row.bounds(), nullptr);
        CGPoint origin = launcher->panel->frame().origin;
        return {origin.x + inWindow.minX(), origin.y + inWindow.minY(), inWindow.width(), inWindow.height()};
    }
};

}  // namespace

// The panel sits 22% of the visible height below the top of the visible area of the
// display under the pointer, and grows and shrinks at its bottom; the keys move the
// selection round, hide the panel, and open the selected row.
TEST_F(SummonTest, ThePanelOpensUnderThePointerAndAnswersTheKeys) {
    for (const char* name : {"Maps", "Mail", "Mastodon"}) install(name, std::string("com.example.") + name);
    int32_t console = run("Console", "com.apple.Console");
    open(console, {100, 100, 800, 600}, {.title = "zsh"});
    newWindowItem(console, 0.5);
    uint32_t studio = addDisplay({1440, 0, 1920, 1080}, "Studio");

    summon();
    EXPECT_EQ(launcher->panel->frame(), (CGRect{400, 682.5 - 56, 640, 56}));
    type("ma");
    EXPECT_EQ(titles(), (Strings{"Maps", "Mail", "Mastodon"}));
    EXPECT_EQ(launcher->panel->frame(), (CGRect{400, 476.5, 640, 206}));
    press(downArrow);
    press(downArrow);
    EXPECT_EQ(selectedTitle(), "Mastodon");
    press(downArrow);
    EXPECT_EQ(selectedTitle(), "Maps");
    press(upArrow);
    EXPECT_EQ(selectedTitle(), "Mastodon");
    EXPECT_TRUE(launcher->rowViews[2]->isSelected);
    EXPECT_FALSE(launcher->rowViews[0]->isSelected);
    press(escapeKey);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(stored(Launcher::usesKey));

    // The pointer on the second display centres the panel there; another application
    // coming forward hides it.
    desktop.mouseDragged({2000, 500});
    summon();
    EXPECT_EQ(launcher->panel->frame().midX(), 1440 + 960);
    desktop.activate(console);
    idle();
    EXPECT_FALSE(shown());

    // Shift with Return or keypad Enter opens a new window of the selected application;
    // with Command as well the key makes no command and nothing opens.
    summon("cons");
    settle(0.1);
    ASSERT_EQ(titles(), Strings{"Console"});
    ASSERT_TRUE(launcher->results[0].appRow()->newWindow);
    EXPECT_EQ(launcher->rowViews[0]->secondLabel->stringValue(), "New Console window");
    press(returnKey, shift | command);
    EXPECT_TRUE(shown());
    press(returnKey, shift);
    EXPECT_FALSE(shown());
    summon("cons");
    press(keypadEnter, shift);
    settle(1);
    EXPECT_EQ(desktop.windowNumbers(console).size(), 3u);

    // With no display there is nowhere to put the panel: it stays hidden.
    desktop.removeDisplay(studio);
    desktop.removeDisplay(builtIn);
    summon("cons");
    EXPECT_FALSE(shown());
    EXPECT_EQ(std::ranges::count(logged(), "no screen to show Summon on"), 1);
}

// Applications rank by name score plus a bonus for their use (counted up to 40); the
// windows follow the applications the query names; the web row comes when no
// application matches, first for an address no window names.
TEST_F(SummonTest, RanksApplicationsAndWindowsAndAddsTheWebRow) {
    for (const char* name : {"Mars", "Maps", "Mail", "Node.js"})
        install(name, std::string("com.example.") + name);
    store(Launcher::usesKey, CFTypeRef::Dictionary{{"/Applications/Mail.app", 100},
                                                   {"/Applications/Maps.app", 40},
                                                   {"/Applications/Gone.app", 3}});
    int32_t editor = run("Editor", "com.example.editor");
    for (int i = 0; i < 8; ++i)
        open(editor, {40.0 * i, 60, 600, 400}, {.title = "report " + std::to_string(i)});
    uint32_t example = open(editor, {500, 60, 600, 400}, {.title = "Example com notes"});
    int32_t safari = run("Safari", "com.apple.Safari");
    uint32_t page = open(safari, {600, 100, 600, 400}, {.title = "Start"});
    newWindowItem(safari, 0.5);

    summon();
    EXPECT_EQ(titles(), (Strings{"Mail", "Maps"}));  // used applications only, most used first
    type("ma");
    // Maps and Mail both 9996, the catalogue's order deciding; Mars matches as well, comes
    // first in the catalogue, but was never opened: 8996.
    EXPECT_EQ(titles(), (Strings{"Maps", "Mail", "Mars"}));
    summon("report");
    EXPECT_EQ(launcher->results.size(), 9u);  // eight windows and the web row
    EXPECT_EQ(Launcher::describe(launcher->results.back()).title, "Search the web for \u201Creport\u201D");
    summon("a b.com");
    EXPECT_EQ(launcher->results.back().kind(), Launcher::Result::Kind::web);
    summon("node.js");  // an application matches: no web row, however it looks
    EXPECT_EQ(titles(), Strings{"Node.js"});
    summon("example.com");
    EXPECT_EQ(launcher->results.front().kind(), Launcher::Result::Kind::window);  // its title has both words
    EXPECT_EQ(launcher->results.back().kind(), Launcher::Result::Kind::web);
    desktop.setTitle(example, "Examples");
    summon("example.com");
    EXPECT_EQ(titles().front(), "Open example.com");

    // Late titles re-rank and keep the selected row; the new-window probe's answer
    // gives Safari's row its second line.
    summon("st");
    ASSERT_GE(launcher->results.size(), 2u);
    press(downArrow);
    const std::string kept = launcher->results[launcher->selected].key();
    desktop.setTitle(page, "Start page");
    summon("st");
    press(downArrow);
    launcher->snapshotWindows();
    idle();
    EXPECT_EQ(launcher->results[launcher->selected].key(), kept);
    launcher->show("safari");  // before the probe has answered
    EXPECT_FALSE(launcher->results[0].appRow()->newWindow);
    settle(0.1);
    EXPECT_TRUE(launcher->results[0].appRow()->newWindow);
    EXPECT_EQ(launcher->panelHeight(), 56 + 12 + 76);

    // "httpbin.org" is a host name: it opens as https, in a browser that is not running.
    desktop.setDefaultBrowser("/Applications/Firefox.app");
    install("Firefox", "org.mozilla.firefox");
    summon("httpbin.org");
    press(returnKey);
    EXPECT_EQ(desktop.openedURLs(), Strings{"https://httpbin.org"});
}

// The catalogue: Finder first, then each folder in its listing order, vendor folders
// one level deep, each application once, never the system itself; a panel opened more
// than 30 s after the last scan scans again and re-ranks.
TEST_F(SummonTest, CataloguesTheApplicationFoldersOnceEach) {
    install("Zed", "dev.zed");
    install("Acme Tool", "com.acme.tool", "/Applications/Acme");
    install("Hidden", "com.acme.hidden", "/Applications/Acme/Deep");
    install("Ledger", std::nullopt, "/Applications", {.localizedName = "Ledger Pro.app"});
    install("Zed", "dev.zed", "/Volumes/Backup/Applications");
    install("Xcode", "com.apple.dt.Xcode");
    install("Simulator", "com.apple.iphonesimulator",
            "/Applications/Xcode.app/Contents/Developer/Applications");
    desktop.alias("/Volumes/Macintosh HD", "/");
    install("Calculator", "com.apple.calculator", "/System/Applications");

    summon();
    Strings names;
    for (const Launcher::App& app : launcher->apps) names.push_back(app.name);
    EXPECT_EQ(names,
              (Strings{"Finder", "Zed", "Acme Tool", "Ledger Pro", "Xcode", "Calculator", "Simulator"}));
    EXPECT_EQ(launcher->apps[3].bundleID, std::nullopt);
    EXPECT_EQ(launcher->apps[1].url, "file:///Applications/Zed.app/");

    install("Notes", "com.apple.Notes");
    settle(28);
    summon("notes");
    EXPECT_TRUE(titles().empty() || titles().front() != "Notes");
    settle(3);
    summon("notes");
    EXPECT_EQ(titles().front(), "Notes");
}

// Opening: a window row goes to its window, counting nothing; an application row
// launches the application behind a placeholder tile, or opens a new window of a
// running one; a failed launch is logged and gives its tile up.
TEST_F(SummonTest, OpensWindowsAndApplicationsBehindTheirTiles) {
    install("Notes", "com.apple.Notes");
    install("Broken", "com.example.broken", "/Applications", {.launchError = "The file is damaged."});
    int32_t terminal = run("Terminal", "com.apple.Terminal");
    uint32_t zsh = open(terminal, {100, 100, 800, 600}, {.title = "zsh"});
    newWindowItem(terminal, 1.0);
    start();
    arrange(0, displayAt(0).uuid, {{zsh}});
    showWorkspace(1);

    ASSERT_TRUE(isParked(zsh));
    summon("zsh");
    ASSERT_EQ(titles().front(), "zsh");
    press(returnKey);
    settle();
    EXPECT_EQ(tiler->currentSpace, 0);
    EXPECT_FALSE(isParked(zsh));
    EXPECT_EQ(tiler->focusedID(), zsh);
    EXPECT_FALSE(stored(Launcher::usesKey));

    summon("notes");
    press(returnKey);
    EXPECT_EQ(tiler->expected.size(), 1u);
    EXPECT_EQ(uses().at("/Applications/Notes.app"), CFTypeRef(1));
    EXPECT_FALSE(NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.Notes").empty());

    summon("broken");
    press(returnKey);
    EXPECT_EQ(platform.log.messages(OSLogType::error), Strings{"launch Broken: The file is damaged."});
    EXPECT_TRUE(std::ranges::any_of(logged(), [](const std::string& line) {
        return line == "let go of the tile for com.example.broken: it couldn't open";
    }));

    // Shift+Return twice before the first new window shows: two tiles, one for each.
    summon("term");
    settle(0.1);
    press(returnKey, shift);
    summon("term");
    press(returnKey, shift);
    EXPECT_EQ(std::ranges::count_if(
                  tiler->expected, [](const auto& entry) { return entry->bundleID == "com.apple.Terminal"; }),
              2);
    settle(2);
    EXPECT_EQ(desktop.windowNumbers(terminal).size(), 3u);
    // A press that fails launches (activates) the application instead.
    desktop.failCalls({.pid = terminal, .kind = AXCallKind::performAction, .name = "AXPress"});
    desktop.activate(desktop.launch({.name = "Other"}));
    summon("term");
    press(returnKey, shift);
    settle(1);
    EXPECT_EQ(desktop.frontmost(), terminal);
}

// Web rows: an address opens in a new tab of the default browser's window here, or in
// a new browser window; a browser that is not running gets it through the system; a
// search goes to the user's provider. An unreadable use count leaves the others.
TEST_F(SummonTest, OpensAddressesAndSearchesInTheBrowser) {
    Processes processes;
    processes.install("/usr/bin/osascript", ProcessOutcome{});
    desktop.setDefaultBrowser("/Applications/Safari.app");
    int32_t safari = run("Safari", "com.apple.Safari");
    uint32_t page = open(safari, {100, 100, 800, 600}, {.title = "Start"});
    store(Launcher::usesKey, CFTypeRef::Dictionary{{"", INT64_MAX},
                                                   {"/Applications/Maps.app", 7},
                                                   {"/Applications/Odd.app", 2.5},
                                                   {"/Applications/Text.app", "3"},
                                                   {"/Applications/Low.app", INT64_MIN}});
    start();

    summon("example.com");
    EXPECT_EQ(Launcher::describe(launcher->results[0]).subtitle, "Website in Safari");
    press(returnKey);
    settle(1);
    const CGRect here = *tiler->window(page)->target;
    Strings expected{BrowserScript::newTab(BrowserScript::Dialect::safari, "com.apple.Safari",
                                           "https://example.com", here.origin)};
    showWorkspace(1);
    summon("example.com/a");
    press(returnKey);
    settle(1);
    expected.push_back(BrowserScript::newWindow(BrowserScript::Dialect::safari, "com.apple.Safari",
                                                "https://example.com/a"));
    Strings scripts;
    for (const LaunchRecord& launch : processes.launches()) scripts.push_back(launch.arguments.at(1));
    EXPECT_EQ(scripts, expected);

    CFTypeRef::Dictionary counts = uses();
    EXPECT_EQ(counts, (CFTypeRef::Dictionary{// the web row's count saturates
                                             {"", INT64_MAX},
                                             {"/Applications/Maps.app", 7},
                                             {"/Applications/Low.app", INT64_MIN}}));
    EXPECT_EQ(platform.log.messages(OSLogType::error).size(), 2u);  // each unreadable count, once
    install("Low", "com.example.low");  // the lowest count ranks without overflowing
    launcher->reloadApps();
    summon("low");
    EXPECT_EQ(titles().front(), "Low");

    // Searches, through the system with Safari gone.
    desktop.quit(safari);
    settle();
    auto provider = [&](const char* identifier) {
        UserDefaults::suite(NSGlobalDomain)
            ->set(CFTypeRef::Dictionary{{"NSWebServicesProviderWebSearch",
                                         CFTypeRef::Dictionary{{"NSProviderIdentifier", identifier}}}},
                  "NSPreferredWebServices");
    };
    provider("com.duckduckgo");
    summon("a&b=c d");
    EXPECT_EQ(Launcher::describe(launcher->results[0]).subtitle, "DuckDuckGo in Safari");
    press(returnKey);
    provider("org.example.engine");
    summon("q");
    press(returnKey);
    EXPECT_EQ(desktop.openedURLs(),
              (Strings{"https://duckduckgo.com/?q=a%26b%3Dc%20d", "https://www.google.com/search?q=q"}));
}

// The rows: texts and icons by kind, colours by selection, the second line's click
// band; and the picture of the panel.
TEST_F(SummonTest, RowsShowTheirStateAndPaintTheSelection) {
    Tiler::OpenWindow mail{
        .id = 7, .pid = 501, .appID = "com.apple.mail", .appName = "Mail", .space = 1, .minimized = true};
    EXPECT_EQ(Launcher::describe(Launcher::Result::window(mail)).subtitle, "Mail \u00B7 Minimized");
    mail.minimized = false;
    mail.display = "Studio";
    auto described = Launcher::describe(Launcher::Result::window(mail));
    EXPECT_EQ(described.title, "Mail");  // no title: the application's name
    EXPECT_EQ(described.subtitle, "Mail \u00B7 Workspace 2 \u00B7 Studio");
    EXPECT_EQ(described.icon, "");
    mail.title = "Inbox \u2014 a very long title that runs on and on past the end of the row to be cut";
    mail.appURL = "file:///Applications/Mail.app/";
    described = Launcher::describe(Launcher::Result::window(mail));
    EXPECT_EQ(described.icon, "/Applications/Mail.app");
    EXPECT_EQ(Launcher::describe(Launcher::Result::web("a b")).icon, "/Applications/Safari.app");

    int32_t terminal = run("Terminal", "com.apple.Terminal");
    summon();
    launcher->results = {
        Launcher::Result::app({"Terminal", "file:///Applications/Terminal.app/", "com.apple.Terminal"},
                              NSRunningApplication::withProcessIdentifier(terminal), true, true),
        Launcher::Result::window(mail), Launcher::Result::web("example.com")};
    launcher->selected = 1;
    launcher->render();
    const ResultRow& app = *launcher->rowViews[0];
    const ResultRow& window = *launcher->rowViews[1];
    EXPECT_LE(window.title->frame().maxX(), window.returnKey->frame().minX() - 10);
    EXPECT_NE(window.title->displayedLines().at(0), mail.title);  // cut at its end
    EXPECT_EQ(window.title->textColor, NSColor::whiteColor());
    EXPECT_EQ(app.title->textColor, NSColor::labelColor());
    EXPECT_TRUE(window.returnKey->onAccent);

    std::filesystem::create_directories(CORVALEN_PICTURES);
    CGImageRef picture = ScreenRenderer::render(sceneOf(desktop), 1, now());
    ASSERT_TRUE(ScreenRenderer::writePNG(*picture, std::string(CORVALEN_PICTURES) + "/summon.png"));
    auto pixel = [&](const ResultRow& row) {
        CGRect frame = onScreen(row);
        return picture->color(int(frame.minX() + 560), int(900 - frame.maxY() + 3));
    };
    const CGColor accent = NSColor::controlAccentColor().resolved(NSAppearance());
    EXPECT_TRUE(near(pixel(window), accent, 0.01));
    EXPECT_FALSE(near(pixel(app), accent, 0.01));

    // A click 33 pt above the bottom of the 76-pt row asks for a new window, 34 pt not.
    Strings clicks;
    launcher->rowViews[0]->onClick = [&](bool newWindow) { clicks.push_back(newWindow ? "new" : "open"); };
    const CGRect row = onScreen(app);
    Pointer::click({row.minX() + 60, row.minY() + 33});
    Pointer::click({row.minX() + 60, row.minY() + 34});
    EXPECT_EQ(clicks, (Strings{"new", "open"}));
}

// Windows whose titles no person would write, of an application whose name is not
// UTF-8: Summon reads them as text (a broken sequence as U+FFFD), finds a window by a
// word near the start of its title but not by one past the first 512 code points, and
// its rows show the start of the title.
TEST_F(SummonTest, HostileTitlesAreReadAsTextAndSearchedByTheirStart) {
    int32_t notes =
        run("Not\xFF"
            "es",
            "com.example.notes");
    const std::string page = samples::longTitle("zebra") + " aardvark";
    uint32_t paged = open(notes, {0, 60, 600, 400}, {.title = page});
    open(notes, {40, 60, 600, 400}, {.title = samples::stackedMarksTitle()});
    open(notes, {80, 60, 600, 400}, {.title = samples::randomBytesTitle(5)});
    uint32_t broken = open(notes, {120, 60, 600, 400}, {.title = samples::malformedTitle()});

    summon("zebra");
    ASSERT_EQ(launcher->results.size(), 2u);  // the window and the web row
    ASSERT_EQ(launcher->results[0].windowValue()->id, paged);
    EXPECT_EQ(launcher->rowViews[0]->title->stringValue(), std::string(text::leadingCodePoints(page)));
    summon("aardvark");
    EXPECT_EQ(titles(), Strings{"Search the web for \u201Caardvark\u201D"});

    summon("word");
    ASSERT_FALSE(launcher->results.empty());
    ASSERT_EQ(launcher->results[0].windowValue()->id, broken);
    const ResultRow& row = *launcher->rowViews[0];
    EXPECT_TRUE(row.title->stringValue().starts_with("word\uFFFD word\uFFFD"));
    EXPECT_TRUE(row.subtitle->stringValue().starts_with("Not\uFFFDes \u00B7 "));
    EXPECT_EQ(launcher->openWindows.size(), 4u);
    for (const auto& [id, window] : launcher->openWindows)
        EXPECT_TRUE(text::isValidUTF8(window.title) && text::isValidUTF8(window.appName)) << id;
    for (const auto& shown : launcher->rowViews)
        EXPECT_TRUE(text::isValidUTF8(shown->title->stringValue()) &&
                    text::isValidUTF8(shown->subtitle->stringValue()));

    summon("not");  // the application and each of its windows, by its name
    EXPECT_EQ(launcher->rowViews.size(), 5u);
}
