#pragma once

// The application's delegate: it owns every long-lived piece of the application (the
// tiler, the hotkey tap, Summon, the status menu, the panels and the update
// controller), wires them to one another when launching has finished, opens the
// command channel, and starts tiling once the user has granted Accessibility access. On termination it brings
// every parked window back on screen and saves the time-back ledger before the process ends.
//
// Main thread only. The pieces it owns reach it through callbacks that hold it weakly;
// a callback that runs after it is gone does nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvalenCore/Command.h"
#include "CorvalenCore/KeyAction.h"
#include "CorvalenWM/HelpPanel.h"
#include "CorvalenWM/HotkeyTap.h"
#include "CorvalenWM/KeymapSource.h"
#include "CorvalenWM/Launcher.h"
#include "CorvalenWM/Onboarding.h"
#include "CorvalenWM/ShortcutsWindow.h"
#include "CorvalenWM/StatusMenu.h"
#include "CorvalenWM/Tiler.h"
#include "CorvalenWM/Updater.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Dispatch/DispatchSource.h"
#include "Platform/Dispatch/Timer.h"

namespace corvalen {

class AppDelegate final : public NSApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // The distributed notification other processes post commands to.
    static constexpr const char* commandChannel = "com.quarnevillet.corvalen.command";
    // How often the delegate looks for Accessibility access, and retries a refused tap.
    static constexpr double trustPollInterval = 1.0;
    static constexpr double tapRetryDelay = 1.0;

    // Makes the tiler; nothing else until launching finishes. Main queue.
    static std::shared_ptr<AppDelegate> make();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching(const NSNotification& notification) override;
    void applicationWillTerminate(const NSNotification& notification) override;

    // Starts the tap and tiling; retries the tap every second while the system refuses it.
    void begin();

    // CommandChannel.cpp: pausing and resuming, and the commands of other processes.
    void listenForCommands();
    void run(const std::string& command);
    void setTiling(bool on);
    // The part of an unknown command that its log line names: the leading letters,
    // digits and hyphens, at most 32 characters.
    static std::string commandName(const std::string& text);

    // The hotkey tap, the status menu, the Cheat Sheet and the shortcut editor, each made
    // on first use.
    HotkeyTap& tap();
    StatusMenu& menu();
    HelpPanel& help();
    ShortcutsWindow& shortcuts();
    // Builds the editor's window the first time, renders it and brings it forward.
    void showShortcuts();
    // The key map and Workspace keys in force, copied from the tap; nothing once the
    // delegate is gone.
    KeymapSource keymapSource();
    // Asks the system for Accessibility access, and opens its settings when not granted.
    static void requestAccess();
    static void openAccessibilitySettings();
    // The first-run guide, made on first use.
    Onboarding& onboarding();
    // Whether launching shows the guide: always without Accessibility access; with it,
    // unless the guide was finished or the user came from the earlier app (exactly
    // three Workspace keys carried over).
    static bool needsGuide(bool trusted, bool finished, std::size_t workspaceKeys);
    // Summon, made on first use; launching makes it so that its catalogue is ready early.
    Launcher& launcher();

    const std::shared_ptr<Tiler> tiler;
    const Updater updater;
    // Looks for Accessibility access every second until it is granted.
    std::optional<Timer> trustPoll = std::nullopt;
    std::optional<DispatchSourceSignal> signalSource = std::nullopt;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    explicit AppDelegate(Token);

private:
    // Where the tap's actions go, on the main queue.
    void route(const KeyAction& action);
    // The key caps of a command's shortcut in force, joined by spaces, from the tap's
    // key map and Workspace keys.
    std::string keyName(Command command);
    // What the tiler reports after each change goes to the tap's window lists.
    void tilerChanged();
    void stopOnSigterm();
    void waitForAccess();
    // Work for the main queue that runs only while the delegate is alive.
    template <class Body>
    auto weakly(Body body) {
        return [weak = weak_from_this(), body = std::move(body)](auto&&... arguments) {
            if (auto delegate = weak.lock()) body(*delegate, std::forward<decltype(arguments)>(arguments)...);
        };
    }

    void wireMenu();

    std::shared_ptr<HotkeyTap> tap_ = nullptr;
    std::shared_ptr<StatusMenu> menu_ = nullptr;
    std::shared_ptr<HelpPanel> help_ = nullptr;
    std::shared_ptr<ShortcutsWindow> shortcuts_ = nullptr;
    std::shared_ptr<Onboarding> onboarding_ = nullptr;
    std::shared_ptr<Launcher> launcher_ = nullptr;
};

}  // namespace corvalen
