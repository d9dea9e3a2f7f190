#pragma once

// The menu-bar item: its glyph shows whether tiling runs and its title which Workspace
// is shown; its menu is built afresh from the tiler's state each time it opens. The
// menu holds no logic of its own: each item calls the tiler or one of the callbacks
// the application delegate sets (a callback left unset makes its item do nothing).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvalenCore/Command.h"
#include "CorvalenCore/TimeBack.h"
#include "CorvalenWM/KeymapSource.h"
#include "CorvalenWM/Tiler.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/StatusBar.h"

namespace corvalen {

class StatusMenu final : public NSObject,
                         public NSMenuDelegate,
                         public std::enable_shared_from_this<StatusMenu> {
public:
    // The status item with its menu, refreshed once.
    static std::shared_ptr<StatusMenu> make(std::shared_ptr<Tiler> tiler);
    ~StatusMenu() override;
    StatusMenu(const StatusMenu&) = delete;
    StatusMenu& operator=(const StatusMenu&) = delete;

    // The glyph and the Workspace number; after every change of the tiler.
    void refresh();
    void menuNeedsUpdate(NSMenu& menu) override;

    // The tooltip of the time-back line.
    static std::string howCounted(const TimeBack::Tally& week);

    const std::shared_ptr<NSStatusItem> item;
    const std::shared_ptr<Tiler> tiler;
    // Set once Accessibility access is granted and tiling has begun.
    bool trusted = false;
    std::function<void()> onToggle = nullptr;
    std::function<void()> onGrantAccess = nullptr;
    std::function<void()> onShowHelp = nullptr;
    std::function<void()> onShowWelcome = nullptr;
    std::function<void()> onShowShortcuts = nullptr;
    std::function<void()> onCheckForUpdates = nullptr;
    std::function<void()> onCopyDiagnostics = nullptr;
    // The shortcuts the tooltips name; the defaults while unset.
    KeymapSource shortcuts = nullptr;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    StatusMenu(Token, std::shared_ptr<Tiler> tiler);

private:
    void addTilingItems(NSMenu& menu);
    void addWorkspaceItems(NSMenu& menu);
    void addWindowItems(NSMenu& menu);
    // The focus and float rows' titles and flags for the focus of the moment.
    void describeWindowItems();
    void addAccessItems(NSMenu& menu);
    void addTimeBack(NSMenu& menu);
    std::shared_ptr<NSMenu> settingsMenu();
    // A fixed text naming a shortcut: `fixed` while the command keeps its default, else
    // `custom` with the key caps in force.
    std::string naming(Command command, const std::string& fixed,
                       const std::function<std::string(const std::string&)>& custom) const;
    // An item whose body runs with the menu, and not once the menu is gone.
    std::shared_ptr<NSMenuItem> closureItem(std::string title, std::function<void(StatusMenu&)> body);
    std::shared_ptr<NSMenuItem> calling(std::string title, std::function<void()> StatusMenu::*callback);

    // Which window the front application says has focus, asked as the menu opens: the
    // window rows name and act on that window once the answer is in, and a choice made
    // before it waits for it.
    struct FocusAnswer {
        bool arrived = false;
        std::vector<std::function<void()>> waiting;
    };
    void askForFocus();
    // Runs `body` with the menu once `answer` is in: at once, or as it arrives.
    void afterAnswer(const std::shared_ptr<FocusAnswer>& answer, std::function<void(StatusMenu&)> body);

    std::shared_ptr<NSMenu> menu_;
    std::shared_ptr<FocusAnswer> focusAnswer_;
    std::shared_ptr<NSMenuItem> focusItem_, floatItem_;
};

}  // namespace corvalen
