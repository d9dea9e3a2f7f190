#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvalenWM/AppDelegate.h"
#include "CorvalenWM/KeymapStore.h"
#include "Platform/Controls/Signals.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Strings = std::vector<std::string>;

// Corvalen launched on the simulated desktop as the process entry launches it: the
// application object runs with the delegate, which makes the tiler (`tiler` of the
// fixture) and wires everything.
struct AppDelegateTest : TilerFixture {
    std::shared_ptr<AppDelegate> delegate;

    void launchApp() {
        delegate = AppDelegate::make();
        tiler = delegate->tiler;
        NSApplication::shared().setDelegate(delegate);
        NSApplication::shared().run();  // finishes launching; runs until terminated
    }
    HotkeyTap::State tapState() {
        return delegate->tap().state.withLock([](const HotkeyTap::State& state) { return state; });
    }
    void post(CFTypeRef object) {
        desktop.postDistributedNotification(AppDelegate::commandChannel, std::move(object));
        platform.dispatch.runUntilIdle();
    }
    Strings logged(std::string_view prefix) const {
        Strings lines;
        for (const std::string& line : TilerFixture::logged())
            if (line.starts_with(prefix)) lines.push_back(line);
        return lines;
    }
    void storeKeymap(const std::string& json) {
        store(KeymapStore::key, CFTypeRef::makeData({json.begin(), json.end()}));
    }
};

}  // namespace

// Without Accessibility access: one line, no tap and no tiling until access is granted,
// then both within a second. The command channel is open meanwhile, but neither pausing
// nor resuming does anything.
TEST_F(AppDelegateTest, WaitsForAccessibilityAccessThenStartsWithinASecond) {
    addDisplay({0, 0, 1440, 900});
    desktop.setTrusted(false);
    launchApp();
    settle(3.5);
    post("resume");
    post("pause");
    EXPECT_EQ(logged("waiting"), Strings{"waiting for Accessibility access"});
    EXPECT_EQ(desktop.eventTapCount(), 0u);
    EXPECT_FALSE(tiler->enabled);
    EXPECT_TRUE(logged("tiling").empty());

    desktop.setTrusted(true);
    settle(1.0);
    EXPECT_EQ(desktop.eventTapCount(), 1u);
    EXPECT_TRUE(tiler->enabled);
    EXPECT_TRUE(tapState().enabled);
    settle(3.0);
    EXPECT_EQ(logged("waiting").size(), 1u);
    EXPECT_EQ(logged("started").size(), 1u);
}

// The system refuses the tap although access was granted: tiling waits for the tap,
// tried again every second, and starts once.
TEST_F(AppDelegateTest, ARefusedTapIsTriedAgainEverySecondAndTilingStartsOnce) {
    addDisplay({0, 0, 1440, 900});
    desktop.refuseEventTaps(true);
    launchApp();
    settle(2.5);
    EXPECT_FALSE(tiler->enabled);
    desktop.refuseEventTaps(false);
    settle(1.0);
    EXPECT_EQ(desktop.eventTapCount(), 1u);
    EXPECT_TRUE(tiler->enabled);
    settle(3.0);
    EXPECT_EQ(desktop.eventTapCount(), 1u);
    EXPECT_EQ(logged("started").size(), 1u);
}

// The tap's state comes from the stored key map and Workspace keys ("spaceKeys" that
// are not all integers count as none), and the tiler's Workspace count; the tiler names
// a Workspace's shortcut from the same key map.
TEST_F(AppDelegateTest, LaunchFillsTheTapFromTheStoredKeysAndTheTiler) {
    addDisplay({0, 0, 1440, 900});
    store("spaceKeys", CFTypeRef::Array{18, "a"});
    store("workspaceCount", 4);
    storeKeymap(R"({"workspace3": {"key": {"code": {"_0": 20}}, "command": false, "shift": false, "option": true,
                                   "control": false, "leftCommandOnly": false, "shiftTap": false}})");
    launchApp();
    settle();
    HotkeyTap::State state = tapState();
    EXPECT_TRUE(state.workspaceKeys.empty());
    EXPECT_EQ(state.spaces, 4);
    EXPECT_TRUE(state.keymap.isCustom(Command::workspace3));
    EXPECT_EQ(tiler->undoKeyName(1), "Left ⌘ 2");
    EXPECT_EQ(tiler->undoKeyName(2), "⌥ 3");
    EXPECT_EQ(tiler->undoKeyName(9), std::nullopt);

    tiler->setSpaceCount(5);
    EXPECT_EQ(tapState().spaces, tiler->spaceCount);
}

// Commands from other processes: exact names only; anything else is named in the log by
// its first word, at most 32 characters, and texts that are no text say nothing.
TEST_F(AppDelegateTest, TheCommandChannelPausesOnceAndNamesWhatItIgnores) {
    addDisplay({0, 0, 1440, 900});
    launchApp();
    post("pause");
    post("pause");
    EXPECT_FALSE(tiler->enabled);
    EXPECT_FALSE(tapState().enabled);
    post("Pause");
    post("hello world");
    post(std::string(40, 'x'));
    post(nullptr);
    post(42);
    post("resume");
    EXPECT_TRUE(tiler->enabled);
    EXPECT_TRUE(tapState().enabled);
    EXPECT_EQ(logged("tiling"), (Strings{"tiling paused", "tiling resumed"}));
    EXPECT_EQ(logged("ignored"), (Strings{"ignored command Pause: only development builds take it",
                                          "ignored command hello: only development builds take it",
                                          "ignored command " + std::string(32, 'x') +
                                              ": only development builds take it"}));
    EXPECT_EQ(AppDelegate::commandName("ré-tile2!now"), "ré-tile2");
}

// Only whole key maps load; names that are no command are dropped and never written
// back, "stash" comes back as "hide", and no overrides store an empty object.
TEST_F(AppDelegateTest, StoredShortcutsLoadWholeOrNotAtAll) {
    const std::string binding = R"({"key": {"code": {"_0": 4}}, "command": true, "shift": false, "option": true,
                                    "control": false, "leftCommandOnly": false, "shiftTap": false})";
    EXPECT_EQ(KeymapStore::load(), Keymap{});
    storeKeymap(R"({"stash": )" + binding + R"(, "juggle": )" + binding + "}");
    Keymap loaded = KeymapStore::load();
    EXPECT_EQ(loaded.overrides.size(), 1u);
    EXPECT_EQ(loaded.binding(Command::hide), *KeyBinding::fromJSON(nlohmann::json::parse(binding)));
    KeymapStore::save(loaded);
    auto data = *UserDefaults::standard().data(KeymapStore::key);
    EXPECT_EQ(nlohmann::json::parse(data.begin(), data.end()),
              nlohmann::json::parse(R"({"hide": )" + binding + "}"));

    storeKeymap(R"({"grow": {"key": {"code": {"_0": 4}}, "command": true, "shift": false, "option": true,
                             "control": false, "leftCommandOnly": false}, "hide": )" +
                binding + "}");
    EXPECT_EQ(KeymapStore::load(), Keymap{});
    storeKeymap("{not json");
    EXPECT_EQ(KeymapStore::load(), Keymap{});
    EXPECT_EQ(platform.log.messages(OSLogType::error).size(), 2u);
    KeymapStore::save(Keymap{});
    EXPECT_EQ(stored(KeymapStore::key), CFTypeRef::makeData({'{', '}'}));
}

// SIGTERM, with Workspace 1's windows parked while Workspace 2 shows: every window is
// back on screen and the ledger is written before the run ends. Before access was
// granted the same signal ends the run too.
TEST_F(AppDelegateTest, SigtermBringsParkedWindowsBackAndSavesTheLedger) {
    addDisplay({0, 0, 1440, 900});
    int32_t mail = launch("com.apple.mail", "Mail");
    uint32_t inbox = open(mail, {100, 100, 600, 500});
    uint32_t draft = open(mail, {200, 200, 600, 500});
    launchApp();
    settle();
    const std::string uuid = displayAt(0).uuid;
    arrange(0, uuid, {{inbox}});
    arrange(1, uuid, {{draft}});
    tiler->currentSpace = 1;
    tiler->relayout(false);
    settle();
    ASSERT_TRUE(isParked(inbox));
    TimeBackLedger::shared().count(TimeBackAction::arranged, 1, currentDate());

    Signals::raise(SIGTERM);
    platform.dispatch.runUntilIdle();
    EXPECT_FALSE(NSApplication::shared().isRunning());
    EXPECT_FALSE(isParked(inbox));
    EXPECT_FALSE(isParked(draft));
    EXPECT_TRUE(std::filesystem::exists(TimeBackLedger::shared().url()));
}

TEST_F(AppDelegateTest, SigtermBeforeAccessEndsTheRunAndSavesTheLedger) {
    addDisplay({0, 0, 1440, 900});
    desktop.setTrusted(false);
    launchApp();
    settle();
    TimeBackLedger::shared().count(TimeBackAction::tiled, 1, currentDate());
    Signals::raise(SIGTERM);
    platform.dispatch.runUntilIdle();
    EXPECT_FALSE(NSApplication::shared().isRunning());
    EXPECT_TRUE(std::filesystem::exists(TimeBackLedger::shared().url()));
}
