/*
 * Finds and focuses windows for callers from outside the tiler's own commands: by window number,
 * by process, or by bundle identifier among the windows shown now. It also names applications by
 * their display name. goToWindow and goToWindowOfApp narrow their choice to one reachable window
 * and hand it to bringForward, which switches Workspace when needed, activates the window and
 * shows the ring. focusWindowHere then waits through whenFocused, whose poll chain reads the
 * application's focused window on that application's queue and judges each answer on the main
 * queue, until the test passes or the deadline goes by. The public methods are meant for the main
 * queue.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen {

namespace {

// How often a wait for focus asks the application again, and how long focusing a
// window here waits before answering anyway.
constexpr double focusPoll = 0.04;
constexpr double focusHereWait = 0.5;

// One wait, shared by every poll in its chain: the application whose queue reads focus, the
// media-clock deadline, the test an answer must pass, and the continuation that is called once
// with whether it passed.
struct FocusWait {
    std::shared_ptr<AppHandle> app;
    double deadline;
    std::function<bool(uint32_t)> where;
    std::function<void(bool)> then;
};

// One poll: the focused window read on the application's queue, judged on the main
// queue, where the deadline is compared once the read is back.
void poll(std::shared_ptr<const FocusWait> wait) {
    wait->app->queue.async([wait] {
        std::optional<uint32_t> focused;
        if (auto element = ax::element(wait->app->element, "AXFocusedWindow")) {
            uint32_t id = 0;
            // A failed read and a zero window number both count as no answer, and the chain keeps
            // polling.
            if (_AXUIElementGetWindow(*element, &id) == AXError::success && id != 0) focused = id;
        }
        DispatchQueue::main().async([wait, focused] {
            if (focused && wait->where(*focused)) {
                wait->then(true);
            } else if (CACurrentMediaTime() < wait->deadline) {
                DispatchQueue::main().asyncAfter(DispatchTime::now() + focusPoll, [wait] { poll(wait); });
            } else {
                wait->then(false);
            }
        });
    });
}

}  // namespace

// With no application registered for the identifier, the identifier itself is the name. Otherwise
// a trailing ".app" is cut from the display name, so "X.app" gives "X".
std::string Tiler::appName(const std::string& bundleID) {
    auto url = NSWorkspace::shared().urlForApplication(bundleID);
    if (!url) return bundleID;
    std::string name = FileManager::defaultManager().displayName(pathOfFileURL(*url));
    if (name.ends_with(".app")) name.resize(name.size() - 4);
    return name;
}

// Keeps the windows of that process that isReachable accepts against the cached on-screen numbers,
// in the order of the window table.
std::vector<std::shared_ptr<ManagedWindow>> Tiler::reachableWindows(int32_t pid) const {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    const WindowNumbers& onScreen = cachedOnScreenIDs();
    std::vector<std::shared_ptr<ManagedWindow>> reachable;
    for (const auto& [id, managed] : windows)
        if (managed->app()->pid == pid && isReachable(*managed, onScreen)) reachable.push_back(managed);
    return reachable;
}

bool Tiler::goToWindow(uint32_t id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // A hidden window comes back through unhide, with no reachability check. Any other window must
    // be reachable, and false tells the caller that nothing was done.
    if (stashed.contains(id)) {
        unhide(id);
        return true;
    }
    auto managed = window(id);
    if (!managed || !isReachable(*managed, cachedOnScreenIDs())) return false;
    bringForward(*managed);
    return true;
}

bool Tiler::goToWindowOfApp(int32_t pid) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    std::vector<std::shared_ptr<ManagedWindow>> reachable = reachableWindows(pid);
    if (reachable.empty()) return false;
    // The window last focused on a Workspace, the current one first.
    std::shared_ptr<ManagedWindow> pick;
    // Sets pick as a side effect; once pick is set, later calls return true.
    auto lastOn = [&](int space) {
        auto last = lastFocused.find(space);
        auto managed = last == lastFocused.end() ? nullptr : window(last->second);
        if (managed && managed->app()->pid == pid) pick = managed;
        return pick != nullptr;
    };
    // The current Workspace is searched first, then the others in number order, and the first
    // match stops the search.
    if (!lastOn(currentSpace))
        for (int space = 0; space < spaceCount; ++space)
            if (space != currentSpace && lastOn(space)) break;
    // Fallback order among reachable windows: one tiled on the current Workspace, then any tiled
    // one, then any not minimized, then the first.
    if (!pick) {
        auto first = [&](auto test) {
            auto found = std::find_if(reachable.begin(), reachable.end(), test);
            return found == reachable.end() ? nullptr : *found;
        };
        pick = first([&](const auto& managed) {
            auto where = place(managed->id());
            return where && where->space == currentSpace;
        });
        if (!pick) pick = first([&](const auto& managed) { return place(managed->id()).has_value(); });
        if (!pick) pick = first([](const auto& managed) { return !managed->minimized; });
        if (!pick) pick = reachable.front();
    }
    // A last-focused window that is out of reach is not traded for another: the caller
    // activates the application instead.
    if (std::find(reachable.begin(), reachable.end(), pick) == reachable.end()) return false;
    bringForward(*pick);
    return true;
}

void Tiler::bringForward(ManagedWindow& window) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    const uint32_t id = window.id();
    auto where = place(id);
    bool elsewhere = where && where->space != currentSpace;
    // A summon is counted only when something changes for the user. The unminimize goes to the
    // application's queue and is not awaited.
    if (window.minimized || focusedID() != id || elsewhere) {
        TimeBackLedger::shared().count(TimeBackAction::summoned, 1, currentDate());
        if (window.minimized)
            window.app()->queue.async([element = window.handle->element] {
                AXUIElementSetAttributeValue(element, "AXMinimized", CFTypeRef(false));
            });
    }
    where = place(id);
    // The place is read again. Switching with the window named as the one to focus leaves its
    // activation to the next line.
    if (where && where->space != currentSpace) switchSpace(where->space, id);
    activate(id);
    showRing(id);
}

// Answers the chosen window's shown frame, or none when the application has no window shown. The
// pick is the focused window if it is a candidate, else the Workspace's last focused one, else the
// leftmost.
void Tiler::focusWindowHere(const std::string& bundleID,
                            std::function<void(std::optional<CGRect>)> completion) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    WindowFrames shown = visibleFrames();
    std::vector<uint32_t> candidates;
    for (const auto& [id, frame] : shown)
        if (auto managed = window(id); managed && managed->app()->bundleID == bundleID)
            candidates.push_back(id);
    if (candidates.empty()) {
        completion(std::nullopt);
        return;
    }
    auto isCandidate = [&](std::optional<uint32_t> id) {
        return id && std::find(candidates.begin(), candidates.end(), *id) != candidates.end();
    };
    auto last = lastFocused.find(currentSpace);
    std::optional<uint32_t> pick;
    if (isCandidate(focusedID()))
        pick = focusedID();
    else if (last != lastFocused.end() && isCandidate(last->second))
        pick = last->second;
    else
        pick = *std::min_element(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) {
            // Ties on the left edge fall to the top edge, so a window at (0, 20) wins over one at
            // (0, 400).
            CGRect left = shown.at(a), right = shown.at(b);
            return std::pair(left.minX(), left.minY()) < std::pair(right.minX(), right.minY());
        });
    activate(*pick);
    showRing(*pick);
    // The frame is answered whether or not the application reports the focus in time.
    whenFocused(
        window(*pick)->app(), CACurrentMediaTime() + focusHereWait,
        [id = *pick](uint32_t focused) { return focused == id; },
        [completion = std::move(completion), frame = shown.at(*pick)](bool) { completion(frame); });
}

void Tiler::whenFocused(std::shared_ptr<AppHandle> app, double deadline, std::function<bool(uint32_t)> where,
                        std::function<void(bool)> then) {
    // The wait lives as long as the poll closures that capture it.
    poll(std::make_shared<const FocusWait>(
        FocusWait{std::move(app), deadline, std::move(where), std::move(then)}));
}

}  // namespace corvalen
