/*
 * Owns the menu bar status item and builds its menu afresh each time it opens. When trusted, the
 * menu has tiling, Workspace and window rows plus this week's time-back line; otherwise it has an
 * Accessibility prompt. Cheat Sheet, a Settings submenu and Quit always follow. Each item runs a
 * closure through `ClosureMenuItem`; closures reach the menu through a weak pointer, and the `on…`
 * callbacks are optional members set by the owner. The window rows wait on a `FocusAnswer` made
 * for each opening, and clicks made before the front application's answer are queued until it
 * arrives.
 */
#include "CorvalenWM/StatusMenu.h"

#include <utility>

#include <fmt/format.h>

#include "CorvalenCore/TimeBackWords.h"
#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/MenuBarGlyph.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace corvalen {

namespace {

constexpr const char* floatTip =
    "Takes the window out of the tiles to float where you put it, or puts it back.";
constexpr const char* allDisplaysTip =
    "Turn off to tile only on the main display, for example when the other display is a dummy plug.";
constexpr const char* loginTip = "Also brings Corvalen back by itself if it ever quits unexpectedly.";
constexpr const char* diagnosticsTip =
    "Copies a summary for support to paste into an email: versions, displays, and which apps' windows are in "
    "each Workspace. Window titles and files are not included.";

// A menu item that runs a closure, its own target.
class ClosureMenuItem final : public NSMenuItem {
public:
    // The item targets itself, so "run:" resolves to its own body through `actionMethod`.
    static std::shared_ptr<ClosureMenuItem> make(std::string title, std::function<void()> body) {
        auto item = std::make_shared<ClosureMenuItem>(std::move(title), std::move(body));
        item->target = item;
        return item;
    }
    ClosureMenuItem(std::string itemTitle, std::function<void()> itemBody)
        : NSMenuItem(std::move(itemTitle), "run:", {}), body(std::move(itemBody)) {}

    ActionMethod actionMethod(std::string_view selector) override {
        if (selector == "run:") return [this](NSObject*) { body(); };
        return NSMenuItem::actionMethod(selector);
    }

    const std::function<void()> body;
};

NSControlStateValue checked(bool on) { return on ? NSControlStateValue::on : NSControlStateValue::off; }

// A disabled row that only shows text.
std::shared_ptr<NSMenuItem> plain(std::string title) {
    auto item = NSMenuItem::make(std::move(title));
    item->isEnabled = false;
    return item;
}

// The login status is queried on each call, so the check mark matches the system when the menu is
// built.
bool launchesAtLogin() { return LoginItem::agent().status() == SMAppServiceStatus::enabled; }

}  // namespace

// The delegate is set only after construction, since the menu must already be in a `shared_ptr`.
// `refresh` gives the button its glyph at once.
std::shared_ptr<StatusMenu> StatusMenu::make(std::shared_ptr<Tiler> tiler) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto menu = std::make_shared<StatusMenu>(Token{}, std::move(tiler));
    menu->menu_->delegate = menu;
    menu->refresh();
    return menu;
}

// The status item has variable length, so the Workspace number next to the glyph fits.
StatusMenu::StatusMenu(Token, std::shared_ptr<Tiler> shownTiler)
    : item(NSStatusBar::system().statusItem(NSVariableStatusItemLength)),
      tiler(std::move(shownTiler)),
      menu_(NSMenu::make()) {
    // The enabled flags set while building are the ones that count.
    menu_->autoenablesItems = false;
    item->menu = menu_;
}

// Removes the status item from the menu bar when the menu goes.
StatusMenu::~StatusMenu() { NSStatusBar::system().removeStatusItem(*item); }

// With no button there is nothing to draw on. The title is " 3" while `currentSpace` is 2, with a
// space after the glyph, and empty while paused.
void StatusMenu::refresh() {
    const auto& button = item->button();
    if (!button) return;
    button->image = MenuBarGlyph::image(!tiler->enabled);
    button->imagePosition = NSCellImagePosition::imageLeading;
    button->title = tiler->enabled ? fmt::format(" {}", tiler->currentSpace + 1) : "";
}

void StatusMenu::menuNeedsUpdate(NSMenu& menu) {
    menu.removeAllItems();
    // A new answer for each opening, so rows and queued clicks from an earlier opening keep to
    // their own.
    focusAnswer_ = std::make_shared<FocusAnswer>();
    // Untrusted or paused, there is nothing to ask, so the answer counts as already arrived.
    focusAnswer_->arrived = !trusted || !tiler->enabled;
    if (trusted) {
        addTilingItems(menu);
        addTimeBack(menu);
    } else {
        addAccessItems(menu);
    }
    auto help = calling("Cheat Sheet…", &StatusMenu::onShowHelp);
    help->toolTip = naming(Command::cheatSheet, "Left ⌘⇧Space shows this anywhere",
                           [](const std::string& keys) { return keys + " shows this anywhere"; });
    menu.addItem(help);
    auto settings = NSMenuItem::make("Settings");
    menu.setSubmenu(settingsMenu(), *settings);
    menu.addItem(settings);
    menu.addItem(NSMenuItem::separatorItem());
    menu.addItem(NSMenuItem::make("Quit Corvalen", "terminate:"));
    // Asked only after the window rows exist, because the answer updates their titles.
    if (!focusAnswer_->arrived) askForFocus();
}

void StatusMenu::addTilingItems(NSMenu& menu) {
    auto tiling = calling("Tiling", &StatusMenu::onToggle);
    tiling->state = checked(tiler->enabled);
    menu.addItem(tiling);
    menu.addItem(NSMenuItem::separatorItem());
    addWorkspaceItems(menu);
    menu.addItem(NSMenuItem::separatorItem());
    addWindowItems(menu);
    menu.addItem(NSMenuItem::separatorItem());
}

void StatusMenu::addWorkspaceItems(NSMenu& menu) {
    const bool enabled = tiler->enabled;
    const int count = tiler->spaceCount;
    for (int space = 0; space < count; ++space) {
        // Each row captures its own zero-based index and shows it plus one.
        auto workspace = closureItem(fmt::format("Workspace {}", space + 1), [space](StatusMenu& self) {
            self.tiler->switchSpace(space, std::nullopt);
        });
        workspace->state = checked(enabled && space == tiler->currentSpace);
        workspace->isEnabled = enabled;
        menu.addItem(workspace);
    }
    // `goTo(count)` names the key for the Workspace about to be added. At count 4 with no custom
    // shortcut, the tip reads "Workspace 5 gets ⌘5."
    if (count < maxWorkspaces) {
        auto add = closureItem("Add a Workspace",
                               [count](StatusMenu& self) { self.tiler->setSpaceCount(count + 1); });
        const int next = count + 1;
        add->toolTip = naming(
            goTo(count), fmt::format("Workspace {0} gets ⌘{0}.", next),
            [next](const std::string& keys) { return fmt::format("Workspace {} gets {}.", next, keys); });
        add->isEnabled = enabled;
        menu.addItem(add);
    }
    // Removal is offered only above `defaultWorkspaces` and always takes the highest-numbered
    // Workspace.
    if (count > defaultWorkspaces) {
        auto remove = closureItem(fmt::format("Remove Workspace {}", count),
                                  [count](StatusMenu& self) { self.tiler->setSpaceCount(count - 1); });
        remove->toolTip = fmt::format("Its windows move to Workspace {}.", count - 1);
        remove->isEnabled = enabled;
        menu.addItem(remove);
    }
}

void StatusMenu::addWindowItems(NSMenu& menu) {
    const bool enabled = tiler->enabled;
    focusItem_ = closureItem("", [](StatusMenu& self) {
        if (self.tiler->focusModeIsOn())
            self.tiler->exitSpotlight();
        else
            self.tiler->perform(KeyAction::spotlight());
    });
    menu.addItem(focusItem_);
    // A click made before the answer waits for it, then acts on whatever window is focused at that
    // moment, and only while tiling is still on.
    floatItem_ = closureItem("", [answer = focusAnswer_](StatusMenu& self) {
        self.afterAnswer(answer, [](StatusMenu& answered) {
            const auto& shown = answered.tiler;
            if (auto id = shown->focusedID(); id && shown->enabled) shown->toggleFloating(*id);
        });
    });
    floatItem_->toolTip = floatTip;
    menu.addItem(floatItem_);
    // Titles and enabled flags are set from the tiler's current focus now, and again when the
    // answer arrives.
    describeWindowItems();

    auto tidy = closureItem("Tidy This Workspace", [](StatusMenu& self) { self.tiler->normalize(); });
    tidy->isEnabled = enabled;
    menu.addItem(tidy);
    auto retile = closureItem("Re-tile All Windows", [](StatusMenu& self) { self.tiler->retile(); });
    retile->isEnabled = enabled;
    menu.addItem(retile);
}

void StatusMenu::describeWindowItems() {
    const bool enabled = tiler->enabled;
    const bool focusOn = tiler->focusModeIsOn();
    focusItem_->title = focusOn ? "End Focus" : "Focus on This Window";
    // Focus is enabled while focus mode is on or a window has focus. Float is enabled only when
    // `focusedFloats` gives a value, and reads "Tile" when that value is true.
    focusItem_->isEnabled = enabled && (focusOn || tiler->focusedID());
    std::optional<bool> floats = tiler->focusedFloats();
    floatItem_->title = floats.value_or(false) ? "Tile This Window" : "Float This Window";
    floatItem_->isEnabled = enabled && floats.has_value();
}

// The tiler's focus may be another application's window that told of focus since the
// front one did: the window rows act on the window the front application names.
void StatusMenu::askForFocus() {
    // The menu is held weakly and the answer strongly, so queued clicks still run even if the menu
    // is rebuilt.
    tiler->askFrontForFocus([weak = weak_from_this(), answer = focusAnswer_](Tiler&) {
        answer->arrived = true;
        // Rows of a menu built again since keep to the answer of their own opening.
        if (auto menu = weak.lock(); menu && menu->focusAnswer_ == answer) menu->describeWindowItems();
        // The queue is emptied before running, so each waiting click runs once.
        for (auto& body : std::exchange(answer->waiting, {})) body();
    });
}

// Runs the body now if the answer has arrived; otherwise queues it behind a weak pointer, so it is
// skipped if the menu is gone.
void StatusMenu::afterAnswer(const std::shared_ptr<FocusAnswer>& answer,
                             std::function<void(StatusMenu&)> body) {
    if (answer->arrived) return body(*this);
    answer->waiting.push_back([weak = weak_from_this(), body = std::move(body)] {
        if (auto menu = weak.lock()) body(*menu);
    });
}

void StatusMenu::addAccessItems(NSMenu& menu) {
    menu.addItem(plain("Corvalen needs Accessibility access to move windows."));
    menu.addItem(calling("Allow Accessibility Access…", &StatusMenu::onGrantAccess));
    menu.addItem(NSMenuItem::separatorItem());
}

void StatusMenu::addTimeBack(NSMenu& menu) {
    TimeBack::Tally week = TimeBackLedger::shared().week();
    // A week with nothing counted adds no line and no separator.
    if (week.isEmpty()) return;
    auto line = plain(TimeBackWords::menuLine(week));
    line->toolTip = howCounted(week);
    menu.addItem(line);
    menu.addItem(NSMenuItem::separatorItem());
}

std::shared_ptr<NSMenu> StatusMenu::settingsMenu() {
    auto settings = NSMenu::make("Settings");
    // As in the main menu, the enabled flags set here are the ones shown.
    settings->autoenablesItems = false;
    auto displays = closureItem("Use All Displays", [](StatusMenu& self) {
        self.tiler->setUseAllDisplays(!self.tiler->useAllDisplays);
    });
    displays->state = checked(tiler->useAllDisplays);
    displays->toolTip = allDisplaysTip;
    settings->addItem(displays);

    // This closure needs no menu, so it is made directly without the weak pointer.
    auto login = ClosureMenuItem::make("Launch at Login", [] { LoginItem::set(!launchesAtLogin()); });
    login->state = checked(launchesAtLogin());
    login->toolTip = loginTip;
    settings->addItem(login);

    settings->addItem(calling("Keyboard Shortcuts…", &StatusMenu::onShowShortcuts));
    settings->addItem(calling("Welcome & Setup…", &StatusMenu::onShowWelcome));
    settings->addItem(calling("Check for Updates…", &StatusMenu::onCheckForUpdates));
    auto diagnostics = calling("Copy Diagnostics", &StatusMenu::onCopyDiagnostics);
    diagnostics->toolTip = diagnosticsTip;
    settings->addItem(diagnostics);
    return settings;
}

// Returns the fixed text unless a shortcuts provider is set and the command's binding is custom;
// in that case `custom` gets the current keys as text.
std::string StatusMenu::naming(Command command, const std::string& fixed,
                               const std::function<std::string(const std::string&)>& custom) const {
    if (!shortcuts) return fixed;
    auto [keymap, workspaceKeys] = shortcuts();
    if (!keymap.isCustom(command)) return fixed;
    return custom(shortcutText(keymap, command, workspaceKeys));
}

// Items hold the menu weakly, so they do not keep it alive; after it is gone a click does nothing.
std::shared_ptr<NSMenuItem> StatusMenu::closureItem(std::string title,
                                                    std::function<void(StatusMenu&)> body) {
    return ClosureMenuItem::make(std::move(title), [weak = weak_from_this(), body = std::move(body)] {
        if (auto menu = weak.lock()) body(*menu);
    });
}

// The member is read at click time, so a callback set after the menu was built still runs; an
// empty one does nothing.
std::shared_ptr<NSMenuItem> StatusMenu::calling(std::string title,
                                                std::function<void()> StatusMenu::*callback) {
    return closureItem(std::move(title), [callback](StatusMenu& self) {
        if (self.*callback) (self.*callback)();
    });
}

// The explanation comes first, then "This week:" and the breakdown after a blank line if there is
// one, then the footer after another blank line. Two explanation lines and one breakdown line give
// seven lines, joined by newlines with none at the end.
std::string StatusMenu::howCounted(const TimeBack::Tally& week) {
    std::vector<std::string> lines = TimeBackWords::howCounted();
    std::vector<std::string> breakdown = TimeBackWords::breakdown(week);
    if (!breakdown.empty()) {
        lines.emplace_back();
        lines.emplace_back("This week:");
        lines.insert(lines.end(), breakdown.begin(), breakdown.end());
    }
    lines.emplace_back();
    lines.emplace_back("Counted on this Mac only.");
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

}  // namespace corvalen
