#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "CorvalenWM/HelpPanel.h"
#include "CorvalenWM/Keycap.h"
#include "CorvalenWM/KeymapStore.h"
#include "MenusFixture.h"
#include "Platform/Controls/Signals.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

std::string binding(int code, bool option) {
    return R"({"key": {"code": {"_0": )" + std::to_string(code) + R"(}}, "command": )" +
           (option ? "true" : "false") + R"(, "shift": false, "option": )" + (option ? "true" : "false") +
           R"(, "control": false, "leftCommandOnly": false, "shiftTap": false})";
}

struct AppDelegateTest : MenusFixture {
    void post(CFTypeRef object) {
        desktop.postDistributedNotification(AppDelegate::commandChannel, std::move(object));
        platform.dispatch.runUntilIdle();
    }
    // SIGTERM, as from `kill`: whether, as the run ended, the ledger was written.
    bool quitsCleanly() {
        TimeBackLedger::shared().count(TimeBackAction::arranged, 1, currentDate());
        bool clean = false;
        NotificationToken ending = NotificationCenter::default_().addObserver(
            NSApplicationWillTerminateNotification, nullptr, std::nullopt,
            [&](const NSNotification&) { clean = std::filesystem::exists(TimeBackLedger::shared().url()); });
        Signals::raise(SIGTERM);
        platform.dispatch.runUntilIdle();
        NotificationCenter::default_().removeObserver(ending);
        return clean && !NSApplication::shared().isRunning();
    }
    size_t logged(std::string_view line) const { return std::ranges::count(TilerFixture::logged(), line); }
    void storeKeymap(const std::string& json) {
        store(KeymapStore::key, CFTypeRef::makeData({json.begin(), json.end()}));
    }
    // Shift held alone, then Space.
    void summonChord() {
        desktop.flagsChanged(NSEventModifierFlags::shift);
        desktop.keyDown(49, NSEventModifierFlags::shift);
        desktop.keyUp(49, NSEventModifierFlags::shift);
        desktop.flagsChanged(0);
        settle();
    }
};

}  // namespace

// Without Accessibility access: one line, no tap and no tiling, and neither "resume"
// nor "pause" does anything; access granted, both start within a second.
TEST_F(AppDelegateTest, WaitsForAccessibilityAccessThenStartsWithinASecond) {
    desktop.setTrusted(false);
    launchApp();
    settle(3.5);
    post("resume");
    post("pause");
    EXPECT_EQ(logged("waiting for Accessibility access"), 1u);
    EXPECT_EQ(desktop.eventTapCount(), 0u);
    EXPECT_FALSE(tiler->enabled);
    EXPECT_EQ(logged("tiling paused") + logged("tiling resumed"), 0u);

    desktop.setTrusted(true);
    settle(1.0);
    EXPECT_EQ(desktop.eventTapCount(), 1u);
    EXPECT_TRUE(tiler->enabled && tapState().enabled);
    settle(3.0);
    EXPECT_EQ(logged("waiting for Accessibility access"), 1u);
}

// The system refuses the tap although access was granted: tiling waits for the tap,
// tried again every second, and starts once.
TEST_F(AppDelegateTest, ARefusedTapIsTriedAgainEverySecondAndTilingStartsOnce) {
    desktop.refuseEventTaps(true);
    launchApp();
    settle(2.5);
    EXPECT_FALSE(tiler->enabled);
    desktop.refuseEventTaps(false);
    settle(1.0);
    EXPECT_TRUE(tiler->enabled);
    settle(3.0);
    EXPECT_EQ(desktop.eventTapCount(), 1u);
    EXPECT_EQ(logged("started with 1 displays, space 1"), 1u);
}

// The tap's state comes from the stored key map and Workspace keys ("spaceKeys" that
// are not all integers count as none) and the tiler's Workspace count; the tiler names
// a Workspace's shortcut from the same key map. All this before access is granted,
// and SIGTERM ends the run all the same.
TEST_F(AppDelegateTest, LaunchFillsTheTapFromTheStoredKeysAndTheTiler) {
    desktop.setTrusted(false);
    store("spaceKeys", CFTypeRef::Array{18, "a"});
    store("workspaceCount", 4);
    storeKeymap(R"({"workspace3": )" + binding(20, true) + "}");
    launchApp();
    HotkeyTap::State state = tapState();
    EXPECT_TRUE(state.workspaceKeys.empty());
    EXPECT_EQ(state.spaces, 4);
    EXPECT_EQ(tiler->undoKeyName(1), "Left ⌘ 2");
    EXPECT_EQ(tiler->undoKeyName(2), "⌥ ⌘ 3");
    EXPECT_EQ(tiler->undoKeyName(9), std::nullopt);
    tiler->onSpaceCountChange(5);
    EXPECT_EQ(tapState().spaces, 5);
    EXPECT_TRUE(quitsCleanly());
}

// Commands from other processes: exact names only; anything else is named in the log by
// its first word, at most 32 characters; objects that are no text say nothing.
TEST_F(AppDelegateTest, TheCommandChannelPausesOnceAndNamesWhatItIgnores) {
    launchApp();
    post("pause");
    post("pause");
    EXPECT_FALSE(tiler->enabled || tapState().enabled);
    for (CFTypeRef object : {CFTypeRef("Pause"), CFTypeRef("hello world"), CFTypeRef(std::string(40, 'x')),
                             CFTypeRef(nullptr), CFTypeRef(42), CFTypeRef("resume")})
        post(object);
    EXPECT_TRUE(tiler->enabled && tapState().enabled);
    EXPECT_EQ(logged("tiling paused"), 1u);
    EXPECT_EQ(logged("tiling resumed"), 1u);
    for (const std::string& name : Strings{"Pause", "hello", std::string(32, 'x')})
        EXPECT_EQ(logged("ignored command " + name + ": only development builds take it"), 1u) << name;
    EXPECT_EQ(platform.log.messages(OSLogType::error).size(), 3u);
    EXPECT_EQ(AppDelegate::commandName("ré-tile2!now"), "ré-tile2");
}

// Only whole key maps load, with one error line otherwise; names that are no command are
// dropped and never written back, "stash" comes back as "hide", and no overrides store
// an empty object.
TEST_F(AppDelegateTest, StoredShortcutsLoadWholeOrNotAtAll) {
    EXPECT_EQ(KeymapStore::load(), Keymap{});
    storeKeymap(R"({"stash": )" + binding(4, true) + R"(, "juggle": )" + binding(5, false) + "}");
    Keymap loaded = KeymapStore::load();
    EXPECT_EQ(loaded.overrides.size(), 1u);
    KeymapStore::save(loaded);
    auto data = *UserDefaults::standard().data(KeymapStore::key);
    EXPECT_EQ(nlohmann::json::parse(data.begin(), data.end()),
              nlohmann::json::parse(R"({"hide": )" + binding(4, true) + "}"));

    std::string lacking = binding(4, true);
    lacking.erase(lacking.find(R"(, "shiftTap": false)"), 19);
    storeKeymap(R"({"grow": )" + lacking + R"(, "hide": )" + binding(4, true) + "}");
    EXPECT_EQ(KeymapStore::load(), Keymap{});
    EXPECT_EQ(platform.log.messages(OSLogType::error).size(), 1u);
    KeymapStore::save(Keymap{});
    EXPECT_EQ(stored(KeymapStore::key), CFTypeRef::makeData({'{', '}'}));
}

// Stored bindings that no key press could match (key codes outside 0...65535) or that would
// take keys from typing (a plain letter, a Workspace key that stands for "1" without a
// modifier) are dropped one by one with a line each; the good overrides, a code at the
// bound, and a Workspace key that stands for no key, stay. The Cheat Sheet shows what
// stayed and the defaults of the others. In Summon, "a" is typed.
TEST_F(AppDelegateTest, StoredShortcutsNoKeyboardSendsOrThatWouldTakeTypingKeysAreDroppedAlone) {
    using Key = KeyBinding::Key;
    Keymap stored;
    stored.overrides[Command::focusLeft] = {.key = Key::code(0)};
    stored.overrides[Command::hide] = {.key = Key::code(4), .command = true, .option = true};
    stored.overrides[Command::workspace1] = {.key = Key::workspaceKey(0)};
    stored.overrides[Command::workspace2] = {.key = Key::workspaceKey(7)};
    stored.overrides[Command::summon] = {.key = Key::code(49), .shift = true};
    stored.overrides[Command::grow] = {.key = Key::code(65'535), .command = true};
    stored.overrides[Command::shrink] = {.key = Key::code(65'536), .command = true};
    stored.overrides[Command::tidy] = {.key = Key::code(-1), .command = true};
    stored.overrides[Command::focusMode] = {.key = Key::code(int64_t{1} << 62), .command = true};
    storeKeymap(stored.toJSON().dump());
    store(KeymapStore::workspaceKeysKey, CFTypeRef::Array{int64_t(18), int64_t(19), int64_t(20)});
    int32_t mail = launch("com.apple.mail", "Mail");
    uint32_t inbox = open(mail, {100, 100, 600, 500});
    uint32_t draft = open(mail, {200, 200, 600, 500});
    launchApp();
    settle();

    Keymap expected = stored;
    for (Command dropped :
         {Command::focusLeft, Command::workspace1, Command::shrink, Command::tidy, Command::focusMode})
        expected.overrides.erase(dropped);
    EXPECT_EQ(tapState().keymap, expected);
    EXPECT_EQ(platform.log.messages(OSLogType::error).size(), 5u);
    EXPECT_TRUE(loggedStarting("stored shortcut of focusLeft dropped"));
    EXPECT_TRUE(loggedStarting("stored shortcut of workspace1 dropped"));
    for (const auto& [name, code] : {std::pair{"shrink", "65536"}, std::pair{"tidy", "-1"},
                                     std::pair{"focusMode", "4611686018427387904"}})
        EXPECT_EQ(logged(std::string("stored shortcut of ") + name + " dropped: key " + code +
                         " is outside 0 to 65535"),
                  1u)
            << name;
    delegate->help().show("");
    Strings keyNames;  // the labels of codes no key name covers
    std::function<void(const std::shared_ptr<NSView>&)> gather = [&](const std::shared_ptr<NSView>& view) {
        auto cap = std::dynamic_pointer_cast<Keycap>(view);
        if (cap && cap->label->stringValue().starts_with("Key "))
            keyNames.push_back(cap->label->stringValue());
        for (const auto& subview : view->subviews()) gather(subview);
    };
    gather(delegate->help().list);
    EXPECT_EQ(keyNames, Strings{"Key 65535"});
    delegate->help().panel->close();

    const std::optional<uint32_t> focused = desktop.focusedWindow(mail);
    ASSERT_TRUE(focused == inbox || focused == draft);
    summonChord();
    Launcher& summon = delegate->launcher();
    ASSERT_TRUE(summon.panel && summon.panel->isVisible());
    desktop.type("a");
    settle();
    EXPECT_EQ(summon.query(), "a");
    EXPECT_EQ(desktop.focusedWindow(mail), focused);
}

// The tap's window lists follow the tiler's changes: a lone window is no arrangement.
TEST_F(AppDelegateTest, TheTapsWindowListsFollowTheTiler) {
    int32_t mail = launch("com.apple.mail", "Mail");
    uint32_t inbox = open(mail, {100, 100, 600, 500});
    uint32_t draft = open(mail, {200, 200, 600, 500});
    launchApp();
    settle();
    EXPECT_EQ(tapState().arranged.size(), 2u);
    arrange(0, displayAt(0).uuid, {{inbox}});
    arrange(1, displayAt(0).uuid, {{draft}});
    tiler->currentSpace = 1;
    tiler->relayout(false);
    settle();
    EXPECT_TRUE(tapState().arranged.empty());
}

// The Summon chord (Shift held alone, then Space) opens Summon's panel on the display,
// and the chord again puts it away; the catalogue was scanned at launch.
TEST_F(AppDelegateTest, TheSummonChordOpensAndClosesTheLauncher) {
    launchApp();
    settle();
    Launcher& summon = delegate->launcher();
    EXPECT_TRUE(summon.appsLoadedAt);
    EXPECT_FALSE(summon.panel);
    summonChord();
    ASSERT_TRUE(summon.panel && summon.panel->isVisible());
    EXPECT_EQ(summon.query(), "");
    summonChord();
    EXPECT_FALSE(summon.panel->isVisible());
}

// Resize mode goes along when the user clicks another tiled window, whose edge the next
// arrow pushes under the green ring. Clicking a floating window ends it: the notice and
// the ring go, and the arrows reach the application again instead of vanishing.
TEST_F(AppDelegateTest, ResizeModeFollowsTheFocusOnlyToAWindowItCanResize) {
    int32_t mail = launch("com.apple.mail", "Mail");
    uint32_t inbox = open(mail, {100, 100, 600, 500}), draft = open(mail, {200, 200, 600, 500}),
             loose = open(mail, {300, 300, 500, 400});
    launchApp();
    settle();
    tiler->toggleFloating(loose);
    show(0, {{inbox}, {draft}});
    auto ringIsGreenAround = [&](uint32_t id) {
        auto shown = tiler->ring->shownOn();
        return shown && ringFrame() == frameOf(id) &&
               tiler->ring->panels().at(*shown).ring->borderColor() == NSColor::systemGreen().cgColor();
    };
    auto noticeShows = [&] {
        const auto& panel = tiler->quietLine.panel();
        return panel && panel->isVisible() && panel->alphaValue() > 0;
    };
    // A key pressed and let go; whether its key-down went on to the application.
    auto key = [&](uint16_t code, uint64_t flags = 0) {
        desktop.keyDown(code, flags);
        desktop.keyUp(code, flags);
        settle(0.5);
        const auto events = desktop.tappedEvents();
        return events.at(events.size() - 2).passed;
    };
    constexpr uint16_t leftArrow = 123, resizeKey = 15;

    desktop.focus(inbox);
    settle(0.1);
    key(resizeKey, NSEventModifierFlags::command | 0x8 | NSEventModifierFlags::shift);
    EXPECT_TRUE(noticeShows() && ringIsGreenAround(inbox));
    desktop.focus(draft);
    settle(0.1);
    EXPECT_TRUE(ringIsGreenAround(draft));
    const CGRect before = frameOf(draft);
    EXPECT_FALSE(key(leftArrow));
    EXPECT_GT(frameOf(draft).width(), before.width());
    EXPECT_TRUE(ringIsGreenAround(draft));

    desktop.focus(loose);
    settle();
    EXPECT_FALSE(noticeShows());
    EXPECT_EQ(tiler->ring->shownOn(), std::nullopt);
    const CGRect tiles[] = {frameOf(inbox), frameOf(draft)}, floating = frameOf(loose);
    EXPECT_TRUE(key(leftArrow));
    EXPECT_EQ(std::tuple(frameOf(inbox), frameOf(draft), frameOf(loose)),
              std::tuple(tiles[0], tiles[1], floating));
}

// "Float This Window" sends the focused window to its opened size over its old tile: the
// ring goes at once to where it floats, not to where a read finds it as the move begins,
// and stays there. Hidden with
// the hide key, the window comes back where it floated when Corvalen quits.
TEST_F(AppDelegateTest, AFloatedWindowKeepsItsRingAndComesBackWhereItFloatedAtQuit) {
    int32_t mail = launch("com.apple.mail", "Mail");
    uint32_t inbox = open(mail, {100, 100, 600, 500}), draft = open(mail, {200, 200, 640, 420});
    launchApp();
    settle();
    show(0, {{inbox}, {draft}});
    const CGRect tile = frameOf(draft);
    desktop.activate(mail);
    desktop.focus(draft);
    settle(0.1);
    ASSERT_TRUE(MenuBar::choose("Float This Window"));
    settle(0.05);  // under way
    const std::optional<CGRect> ringOnTheWay = ringFrame();
    settle(0.25);  // the move has ended, the ring not yet faded
    const CGRect floated = frameOf(draft);
    EXPECT_EQ(floated.size, (CGSize{640, 420}));
    EXPECT_NE(floated, tile);
    EXPECT_EQ(ringOnTheWay, floated);
    EXPECT_EQ(ringFrame(), floated);
    EXPECT_EQ(tiler->windows.at(draft)->frame, floated);

    settle();
    constexpr uint16_t hideKey = 4;
    press(hideKey, NSEventModifierFlags::command | 0x8 | NSEventModifierFlags::shift);
    settle();
    ASSERT_TRUE(isParked(draft));
    EXPECT_TRUE(quitsCleanly());
    EXPECT_EQ(frameOf(draft), floated);
}
