/*
 * Builds the application's pieces lazily and wires them together once launching has finished. Each
 * accessor makes its piece on its first call and returns the same one after that. Callbacks handed
 * to the pieces reach the delegate only through `weakly` or a locked weak pointer. Launching loads
 * the ledger, connects the tiler and the tap, and fills the tap's shared state. It then either
 * begins at once or polls until Accessibility access is granted. Key actions come back through
 * `route`, where the guide has the first say, and termination reveals hidden windows before saving
 * the ledger.
 */
#include "CorvalenWM/AppDelegate.h"

#include <csignal>
#include <utility>

#include "CorvalenWM/KeymapStore.h"
#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/SupportDiagnostics.h"
#include "CorvalenWM/TilerServices.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/AX/Accessibility.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Darwin/Signals.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

namespace {

// Shows the panel of a Summon-like owner, or puts it away when it shows: its key opens
// and closes it.
template <class Owner>
void toggle(Owner& owner) {
    // A panel that was never made counts as hidden, so the first press shows it.
    if (owner.panel && owner.panel->isVisible())
        owner.panel->orderOut();
    else
        owner.show("");
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::make() {
    // The private `Token` means only `make` can build a delegate, so every delegate is owned by a
    // `shared_ptr`; `weak_from_this` in the callbacks depends on that.
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    return std::make_shared<AppDelegate>(Token{});
}

// The tiler is made here because it is const and the menu, the launcher and the guide are each
// given it when they are made.
AppDelegate::AppDelegate(Token) : tiler(Tiler::make()) {}

AppDelegate::~AppDelegate() {
    // A process has one delegate for its whole life; a delegate that goes (in tests)
    // takes its timer and its signal watch with it.
    if (trustPoll) trustPoll->invalidate();
    if (signalSource) signalSource->cancel();
}

HotkeyTap& AppDelegate::tap() {
    // The tap's actions reach `route` through a weak capture, so the tap never keeps the delegate
    // alive.
    if (!tap_)
        tap_ = HotkeyTap::make(
            weakly([](AppDelegate& delegate, const KeyAction& action) { delegate.route(action); }));
    return *tap_;
}

StatusMenu& AppDelegate::menu() {
    if (!menu_) menu_ = StatusMenu::make(tiler);
    return *menu_;
}

HelpPanel& AppDelegate::help() {
    if (!help_) help_ = HelpPanel::make(keymapSource());
    return *help_;
}

ShortcutsWindow& AppDelegate::shortcuts() {
    if (!shortcuts_) {
        // `tap()` runs first so that `tap_` is made and not null when the editor takes its own
        // reference to it; `onboarding()` does the same.
        tap();
        shortcuts_ = ShortcutsWindow::make(tap_);
    }
    return *shortcuts_;
}

KeymapSource AppDelegate::keymapSource() {
    // The key map and Workspace keys are copied out under the tap's lock, so the caller never
    // holds that lock; a delegate that is gone gives an empty pair.
    return [weak = weak_from_this()]() -> std::pair<Keymap, std::vector<int64_t>> {
        auto delegate = weak.lock();
        if (!delegate) return {};
        return delegate->tap().state.withLock(
            [](const HotkeyTap::State& state) { return std::pair(state.keymap, state.workspaceKeys); });
    };
}

void AppDelegate::showShortcuts() {
    ShortcutsWindow& editor = shortcuts();
    if (!editor.window) editor.makeWindow();
    editor.render();
    // Only a hidden window is centred, so a window the user moved stays where it is when shown
    // again.
    if (!editor.window->isVisible()) editor.window->center();
    NSApplication::shared().activateIgnoringOtherApps(true);
    editor.window->makeKeyAndOrderFront();
}

void AppDelegate::requestAccess() {
    if (!AXIsProcessTrustedWithOptions(true)) openAccessibilitySettings();
}

void AppDelegate::openAccessibilitySettings() {
    NSWorkspace::shared().open(
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

void AppDelegate::wireMenu() {
    StatusMenu& status = menu();
    status.shortcuts = keymapSource();
    // Pausing and resuming go through `setTiling`, which refuses to resume while access is
    // missing.
    status.onToggle = weakly([](AppDelegate& delegate) { delegate.setTiling(!delegate.tiler->enabled); });
    status.onShowShortcuts = weakly([](AppDelegate& delegate) { delegate.showShortcuts(); });
    status.onShowWelcome =
        weakly([](AppDelegate& delegate) { delegate.onboarding().show(Onboarding::Step::welcome); });
    status.onCheckForUpdates = weakly([](AppDelegate& delegate) {
        // The app is brought forward before the check so that its window appears in front.
        NSApplication::shared().activateIgnoringOtherApps(true);
        delegate.updater.controller->checkForUpdates(nullptr);
    });
    status.onCopyDiagnostics = weakly(
        [](AppDelegate& delegate) { SupportDiagnostics::copy(delegate.tiler, delegate.menu().trusted); });
    // Handlers that need no delegate are plain closures rather than `weakly` ones.
    shortcuts().onChange = [](const Keymap& keymap) { KeymapStore::save(keymap); };
    help().onCustomize = weakly([](AppDelegate& delegate) { delegate.showShortcuts(); });
    onboarding().onCustomize = weakly([](AppDelegate& delegate) { delegate.showShortcuts(); });
    onboarding().onRequestAccess = [] { requestAccess(); };
    status.onShowHelp = weakly([](AppDelegate& delegate) { delegate.help().show(""); });
    status.onGrantAccess = [] { openAccessibilitySettings(); };
}

Launcher& AppDelegate::launcher() {
    if (!launcher_) launcher_ = Launcher::make(tiler);
    return *launcher_;
}

void AppDelegate::applicationDidFinishLaunching(const NSNotification&) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // The ledger is loaded before anything can start tiling, and every callback below is set
    // before `begin`, so the first change already reaches the menu and the tap.
    TimeBackLedger::shared().load();
    tiler->onChange = weakly([](AppDelegate& delegate) {
        delegate.menu().refresh();
        delegate.tilerChanged();
    });
    tap().onArrangementDrag = weakly([](AppDelegate& delegate, const ArrangementDragEvent& event) {
        delegate.tiler->arrangementDrag(event);
    });
    // Example: space 2 gives the key name of `goTo(2)`; a space below 0 or from `maxWorkspaces`
    // upward, or a delegate that is gone, gives no name.
    tiler->undoKeyName = [weak = weak_from_this()](int space) -> std::optional<std::string> {
        auto delegate = weak.lock();
        if (!delegate || space < 0 || space >= maxWorkspaces) return std::nullopt;
        return delegate->keyName(goTo(space));
    };
    tiler->summonKeyName = [weak = weak_from_this()] {
        auto delegate = weak.lock();
        return delegate ? delegate->keyName(Command::summon) : std::string();
    };
    tiler->onResizeModeEnd = weakly([](AppDelegate& delegate) { delegate.tap().endResizeTime(); });
    // The tap gets the current Workspace count first; the callback below keeps it current after
    // that.
    tap().state.withLock([spaces = tiler->spaceCount](HotkeyTap::State& state) { state.spaces = spaces; });
    tiler->onSpaceCountChange = weakly([](AppDelegate& delegate, int count) {
        delegate.tap().state.withLock([count](HotkeyTap::State& state) { state.spaces = count; });
    });
    launcher();

    wireMenu();

    // The key map and Workspace keys go into the tap under one lock and before `begin` enables the
    // tap, so the first key-down sees both.
    tap().state.withLock(
        [keys = KeymapStore::workspaceKeys(), keymap = KeymapStore::load()](HotkeyTap::State& state) mutable {
            state.workspaceKeys = std::move(keys);
            state.keymap = std::move(keymap);
        });
    stopOnSigterm();
    listenForCommands();
    const std::size_t workspaceKeys =
        tap().state.withLock([](const HotkeyTap::State& state) { return state.workspaceKeys.size(); });
    // The guide is shown before the access check, so it is already open while the app waits for
    // access.
    if (needsGuide(AXIsProcessTrusted(), UserDefaults::standard().boolForKey(Onboarding::doneKey),
                   workspaceKeys))
        onboarding().show(Onboarding::Step::welcome);
    if (AXIsProcessTrusted())
        begin();
    else
        waitForAccess();
}

void AppDelegate::stopOnSigterm() {
    // The signal ends the process through termination, on the main queue, so that parked
    // windows come back and the ledger is saved.
    signal(SIGTERM, SIG_IGN);
    // Ignoring the default action keeps SIGTERM from ending the process at once, while the
    // dispatch source still receives it.
    signalSource = DispatchSource::makeSignalSource(SIGTERM, DispatchQueue::main());
    signalSource->setEventHandler([] { NSApplication::shared().terminate(nullptr); });
    signalSource->resume();
}

void AppDelegate::waitForAccess() {
    tilerLog().log("waiting for Accessibility access");
    menu().refresh();
    trustPoll =
        Timer::scheduledTimer(trustPollInterval, true, weakly([](AppDelegate& delegate, const Timer& timer) {
                                  if (!AXIsProcessTrusted()) return;
                                  timer.invalidate();
                                  // The field is cleared before `begin`, so the destructor never
                                  // invalidates a timer that has already stopped.
                                  delegate.trustPoll.reset();
                                  delegate.begin();
                              }));
}

void AppDelegate::begin() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    menu().trusted = true;
    // `trusted` is already set, so the menu shows access as granted while a refused tap is
    // retried; tiling does not start until the tap works.
    if (!tap().start()) {
        DispatchQueue::main().asyncAfter(DispatchTime::now() + tapRetryDelay,
                                         weakly([](AppDelegate& delegate) { delegate.begin(); }));
        return;
    }
    // Until this point the tap passes every key and gesture through.
    tap().state.withLock([](HotkeyTap::State& state) { state.enabled = true; });
    tiler->start();
    menu().refresh();

    // The first start registers the login item once, whatever comes of it, so that a
    // refusal is not retried; later starts keep the registration in step with the app.
    UserDefaults defaults = UserDefaults::standard();
    if (defaults.boolForKey(LoginItem::configuredKey)) {
        LoginItem::migrate();
        return;
    }
    LoginItem::set(true);
    defaults.set(CFTypeRef(true), LoginItem::configuredKey);
}

void AppDelegate::applicationWillTerminate(const NSNotification&) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // The reveal finishes off the main queue, so waiting here cannot hold it up; an
    // application that does not answer costs at most the wait.
    tiler->revealHiddenWindows().wait(DispatchTime::now() + Tiler::revealWait);
    TimeBackLedger::shared().saveNow();
}

Onboarding& AppDelegate::onboarding() {
    if (!onboarding_) {
        tap();
        onboarding_ = Onboarding::make(tap_, tiler);
    }
    return *onboarding_;
}

bool AppDelegate::needsGuide(bool trusted, bool finished, std::size_t workspaceKeys) {
    // Example: with access, an unfinished guide and 3 Workspace keys this gives false; the same
    // with 2 keys gives true; without access it is always true.
    return !trusted || !(finished || workspaceKeys == 3);
}

void AppDelegate::route(const KeyAction& action) {
    Onboarding& guide = onboarding();
    // The guide notes every action, including those it then captures.
    guide.noted(action);
    // The practice desk takes every action while its step is the key window: the real
    // windows and panels are left alone.
    if (guide.capturesWindowActions()) {
        if (guide.playground) guide.playground->perform(action);
        return;
    }
    // The Cheat Sheet and Summon are toggled here, and the tiler never sees their actions.
    if (action.kind() == KeyAction::Kind::help) return toggle(help());
    if (action.kind() == KeyAction::Kind::launcher) return toggle(launcher());
    tiler->perform(action);
}

std::string AppDelegate::keyName(Command command) {
    // The copy is taken under the lock, and the text is built after the lock is released.
    auto [keymap, workspaceKeys] = tap().state.withLock(
        [](const HotkeyTap::State& state) { return std::pair(state.keymap, state.workspaceKeys); });
    return shortcutText(keymap, command, workspaceKeys);
}

void AppDelegate::tilerChanged() {
    // Both lists are computed before the lock is taken, so the hotkey thread is held up only while
    // they are moved in.
    tap().state.withLock([centered = tiler->centeredWindows(),
                          arranged = tiler->arrangedWindows()](HotkeyTap::State& state) mutable {
        state.centered = std::move(centered);
        state.arranged = std::move(arranged);
    });
}

}  // namespace corvalen
