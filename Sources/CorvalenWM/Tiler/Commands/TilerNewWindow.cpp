/*
 * Finds an application's New Window menu command and presses it. supportsNewWindow answers from a
 * per-application cache, and otherwise starts one menu walk on that application's queue and
 * answers later through callbacks. openNewWindow records the application's windows as they stand
 * and brings the application forward. A short while later it presses the item on the same queue,
 * and the completion runs on the main queue. openNewWindowHere builds on it: once the press
 * succeeds, it waits for a window that was not there before to take focus.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "CorvalenCore/Text.h"
#include "CorvalenWM/AX.h"
#include "CorvalenWM/Focus.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// The menus that hold a New Window item, searched in this order whatever the menu bar's.
constexpr std::array<std::string_view, 3> searchedMenus = {"file", "shell", "window"};
// The press follows the request to bring the application forward by this much.
constexpr double pressDelay = 0.12;
// Seconds of focus quiet after a request to open; the windows noted for the pending new window and
// for coming forward are awaited 4 and 2 seconds.
constexpr double quietAfterOpening = 0.6;
constexpr double newWindowWait = 4.0;
constexpr double comingForwardWait = 2.0;
// How long openNewWindowHere waits for the new window to take focus.
constexpr double focusWait = 2.0;

std::string lowerTitle(const AXUIElement& element) {
    // A title that can't be read counts as empty, and so matches nothing.
    return text::lowercased(ax::string(element, "AXTitle").value_or(""));
}

// Only a Boolean true counts: an item that answers 1 or "yes" is not pressed.
bool isEnabled(const AXUIElement& element) {
    CFTypeRef value;
    return AXUIElementCopyAttributeValue(element, "AXEnabled", &value) == AXError::success &&
           CFGetTypeID(value) == CFBooleanGetTypeID() && value.boolean() == true;
}

// The items of the menu an element opens; none when it opens none.
std::vector<AXUIElement> menuItems(const AXUIElement& element) {
    // An item's first child is its submenu, and that menu's children are the items.
    std::vector<AXUIElement> menus = ax::elements(element, "AXChildren");
    if (menus.empty()) return {};
    return ax::elements(menus.front(), "AXChildren");
}

// "New Window", "New Terminal Window"; never a private or incognito one.
bool opensAWindow(std::string_view title) {
    // Titles arrive lowercased: "new window" and "new terminal window" match, "new private window"
    // does not.
    return title.starts_with("new ") && title.ends_with(" window") && title.find("private") == title.npos &&
           title.find("incognito") == title.npos;
}

// An item with a submenu of profiles opens the one whose command character is N, else
// the first one that can be chosen.
AXUIElement choiceIn(const AXUIElement& item) {
    std::vector<AXUIElement> listed;
    for (const AXUIElement& entry : menuItems(item))
        if (isEnabled(entry) && !ax::string(entry, "AXTitle").value_or("").empty()) listed.push_back(entry);
    // With no choosable entry the item itself is pressed.
    if (listed.empty()) return item;
    auto commandN = std::find_if(listed.begin(), listed.end(), [](const AXUIElement& entry) {
        // A command character of "n" or "N" both count.
        return text::uppercased(ax::string(entry, "AXMenuItemCmdChar").value_or("")) == "N";
    });
    return commandN != listed.end() ? *commandN : listed.front();
}

}  // namespace

std::optional<AXUIElement> Tiler::newWindowMenuItem(const AXUIElement& app) {
    // Must run off the main queue; callers run it on the application's own queue.
    dispatchPrecondition(DispatchPredicate::notOnQueue(DispatchQueue::main()));
    auto menuBar = ax::element(app, "AXMenuBar");
    if (!menuBar) return std::nullopt;
    std::vector<std::pair<size_t, AXUIElement>> menus;
    for (const AXUIElement& menu : ax::elements(*menuBar, "AXChildren")) {
        // A menu's rank is its place in searchedMenus; menus with other titles are not searched.
        auto known = std::find(searchedMenus.begin(), searchedMenus.end(), lowerTitle(menu));
        if (known != searchedMenus.end()) menus.emplace_back(known - searchedMenus.begin(), menu);
    }
    // Stable, so menus with the same title keep their menu bar order.
    std::stable_sort(menus.begin(), menus.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rank, menu] : menus) {
        for (const AXUIElement& item : menuItems(menu)) {
            if (!isEnabled(item)) continue;
            std::string title = lowerTitle(item);
            // The first enabled item that opens a window wins, searching menu by menu in rank
            // order.
            if (opensAWindow(title)) return choiceIn(item);
            // Otherwise a plain "New" item is searched for an enabled "Window" entry.
            if (title != "new") continue;
            for (const AXUIElement& entry : menuItems(item))
                if (lowerTitle(entry) == "window" && isEnabled(entry)) return entry;
        }
    }
    return std::nullopt;
}

std::optional<bool> Tiler::supportsNewWindow(int32_t pid, const std::optional<std::string>& bundleID,
                                             std::function<void()> changed) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // No bundle identifier means no support; this answer is not cached.
    if (!bundleID) return false;
    // The cache is keyed by bundle identifier, so every instance of an application shares one
    // answer.
    if (auto known = newWindowSupport.find(*bundleID); known != newWindowSupport.end()) return known->second;
    // One walk at a time per application: a slow one's queue would otherwise fill with
    // a walk per keystroke, ahead of its focus reads and presses.
    if (auto probing = newWindowProbes.find(*bundleID); probing != newWindowProbes.end())
        if (auto running = probing->second.lock()) {
            running->waiting.push_back(std::move(changed));
            return std::nullopt;
        }
    auto app = apps.find(pid);
    // An application that is not tracked yields false and caches nothing.
    if (app == apps.end()) return false;
    // The probe starts with this caller's callback; later callers add theirs while the walk runs.
    auto probe = std::make_shared<NewWindowProbe>(NewWindowProbe{{std::move(changed)}});
    newWindowProbes[*bundleID] = probe;
    app->second->queue.async(
        [weak = weak_from_this(), element = app->second->element, id = *bundleID, probe] {
            bool found = newWindowMenuItem(element).has_value();
            DispatchQueue::main().async([weak, id, probe, found] {
                if (auto tiler = weak.lock()) {
                    // Only a finished walk writes the cache; later calls answer from it without a
                    // walk.
                    tiler->newWindowSupport[id] = found;
                    tiler->newWindowProbes.erase(id);
                }
                // Every waiting callback runs even when the tiler is gone; empty ones are skipped.
                for (const auto& told : probe->waiting)
                    if (told) told();
            });
        });
    return std::nullopt;
}

void Tiler::openNewWindow(int32_t pid, std::function<void(bool)> completion) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto found = apps.find(pid);
    if (found == apps.end()) {
        completion(false);
        return;
    }
    // Held by a shared copy so the record outlives a removal from apps while the press is queued.
    const std::shared_ptr<AppHandle> app = found->second;
    std::vector<std::shared_ptr<ManagedWindow>> own;
    std::set<uint32_t> existing;
    // The application's windows before the press; the pending new window and the coming-forward
    // note ignore these.
    for (const auto& [id, managed] : windows) {
        if (managed->app()->pid != pid) continue;
        own.push_back(managed);
        existing.insert(id);
    }

    // max keeps a longer quiet period already running.
    quietFocusUntil = std::max(quietFocusUntil, CACurrentMediaTime() + quietAfterOpening);
    lastActivation = CACurrentMediaTime();
    pendingNewWindow = PendingNewWindow{pid, existing, CACurrentMediaTime() + newWindowWait};
    comingForward = WindowsNote{pid, existing, CACurrentMediaTime() + comingForwardWait};
    // Summon's notes for this application are cleared here.
    if (summonActivation && summonActivation->pid == pid) summonActivation.reset();
    if (expectedArrival && app->bundleID == expectedArrival->bundleID) expectedArrival.reset();

    auto first = [&own](auto test) {
        auto hit = std::find_if(own.begin(), own.end(), test);
        return hit == own.end() ? nullptr : *hit;
    };
    // Preference: a window tiled in the current Workspace and not hidden, then any window that is
    // not minimized, then the first of the application's windows.
    auto pick = first([this](const auto& managed) {
        auto where = place(managed->id());
        return where && where->space == currentSpace && !managed->hidden;
    });
    if (!pick) pick = first([](const auto& managed) { return !managed->minimized; });
    if (!pick && !own.empty()) pick = own.front();
    // With no window to focus, or when focusing fails, the application is made frontmost on its
    // own queue.
    if (!pick || !WindowFocus::focus(pid, pick->id()))
        app->queue.async([element = app->element] {
            AXUIElementSetAttributeValue(element, "AXFrontmost", CFTypeRef(true));
        });

    // Queued on the same application queue as the frontmost write, after pressDelay.
    app->queue.asyncAfter(DispatchTime::now() + pressDelay, [weak = weak_from_this(), element = app->element,
                                                             completion = std::move(completion)] {
        auto item = newWindowMenuItem(element);
        bool pressed = item && AXUIElementPerformAction(*item, "AXPress") == AXError::success;
        DispatchQueue::main().async([weak, pressed, completion] {
            // A failed press clears the pending new window so nothing waits for it; completion
            // runs whether the tiler is alive or not.
            if (auto tiler = weak.lock(); tiler && !pressed) tiler->pendingNewWindow.reset();
            completion(pressed);
        });
    });
}

void Tiler::openNewWindowHere(int32_t pid, std::function<void(bool)> then) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto found = apps.find(pid);
    if (found == apps.end()) {
        then(false);
        return;
    }
    // Taken before the press, so the new window is the one outside this set.
    std::set<uint32_t> existing;
    for (const auto& [id, managed] : windows)
        if (managed->app()->pid == pid) existing.insert(id);
    openNewWindow(pid, [weak = weak_from_this(), app = found->second, existing = std::move(existing),
                        then = std::move(then)](bool pressed) {
        // A failed press or a tiler already gone answers false.
        if (!pressed || !weak.lock()) {
            then(false);
            return;
        }
        // Waits up to focusWait for a window of the application outside the earlier set to take
        // focus.
        whenFocused(
            app, CACurrentMediaTime() + focusWait, [existing](uint32_t id) { return !existing.contains(id); },
            then);
    });
}

}  // namespace corvalen
