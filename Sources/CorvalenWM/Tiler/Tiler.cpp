/*
 * Builds the tiler and holds its basic accessors. The Workspace count and current Workspace are
 * read from user defaults and clamped, and layouts are stored per Workspace and display
 * identifier. make creates the instance on the main queue, records it as the shared one and wires
 * the animator, overview and shelf callbacks with weak references. setFocusedID keeps a
 * most-recent-first focus list and lets resize mode follow focus.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenCore/WindowBehavior.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

namespace {

// A stored workspaceCount of 0 gives 3, and one of 12 gives 9.
constexpr int fewestSpaces = 3;
constexpr int mostSpaces = 9;

}  // namespace

Tiler::Tiler(Token) {
    UserDefaults defaults = UserDefaults::standard();
    spaceCount =
        static_cast<int>(std::clamp<int64_t>(defaults.integer("workspaceCount"), fewestSpaces, mostSpaces));
    // Unset or non-boolean reads as true.
    useAllDisplays = defaults.object("useAllDisplays").boolean().value_or(true);
    spaces.assign(static_cast<size_t>(spaceCount), {});
    // Clamped after spaces is sized; for example, a stored 7 with 5 Workspaces gives 4.
    currentSpace = static_cast<int>(std::clamp<int64_t>(defaults.integer("currentSpace"), 0, spaceCount - 1));
    adopted = storedWindowNumbers("adopted");
    // These two keys are removed on every start.
    for (const char* obsolete : {"tileSizes", "appSizes"}) defaults.removeObject(obsolete);
}

Tiler::~Tiler() = default;

std::shared_ptr<Tiler> Tiler::make() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto tiler = std::make_shared<Tiler>(Token{});
    shared = tiler;
    std::weak_ptr<TilerServices> services = tiler;
    tiler->animator->onSettled = settledHandler(services);
    // Rescans first, then rechecks changes only while the tiler is still alive.
    tiler->overview->onEnd = [rescan = overviewEndHandler(services), weak = std::weak_ptr<Tiler>(tiler)] {
        rescan();
        if (auto alive = weak.lock()) alive->recheckChangesUnderOverview();
    };
    tiler->shelf->onPick = shelfPickHandler(services);
    tiler->shelf->onDragRest = shelfDragRestHandler(services);
    return tiler;
}

const std::set<std::string>& Tiler::floatingApps() {
    // Built on first call and kept for the life of the process.
    static const std::set<std::string> apps = corvalen::floatingApps();
    return apps;
}

std::vector<Display> Tiler::activeDisplays() const {
    // With useAllDisplays off, only displays flagged isMain remain; either way the result is a
    // copy.
    if (useAllDisplays) return displays;
    std::vector<Display> main;
    std::copy_if(displays.begin(), displays.end(), std::back_inserter(main),
                 [](const Display& display) { return display.isMain; });
    return main;
}

void Tiler::setFocusedID(std::optional<uint32_t> id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    focusedID_ = id;
    followFocusInResizeMode();
    // Moves the id to the front without duplicates, so [3, 7, 9] with 9 focused becomes [9, 3, 7].
    // Clearing focus, or focusing the front id again, leaves the list as it is.
    if (!id || (!recentlyFocused.empty() && recentlyFocused.front() == *id)) return;
    std::erase(recentlyFocused, *id);
    recentlyFocused.insert(recentlyFocused.begin(), *id);
}

Layout* Tiler::layoutAt(int space, const std::string& display) {
    if (!hasSpace(space)) return nullptr;
    auto& layouts = spaces[static_cast<size_t>(space)];
    auto found = layouts.find(display);
    return found == layouts.end() ? nullptr : &found->second;
}

const Layout* Tiler::layoutAt(int space, const std::string& display) const {
    return const_cast<Tiler*>(this)->layoutAt(space, display);
}

void Tiler::storeLayout(int space, const std::string& display, Layout layout) {
    // A Workspace out of range is ignored. Otherwise the layout replaces whatever that display
    // held.
    if (hasSpace(space)) spaces[static_cast<size_t>(space)][display] = std::move(layout);
}

Layout Tiler::layoutOrEmpty(int space, const std::string& display) const {
    const Layout* layout = layoutAt(space, display);
    // A copy: changes reach the store only through storeLayout.
    return layout ? *layout : Layout({}, emptyScale);
}

bool Tiler::isSettling(uint32_t id, double now) const {
    auto found = settlingUntil.find(id);
    // Inclusive: a window still counts as settling at exactly its deadline.
    return found != settlingUntil.end() && now <= found->second;
}

std::shared_ptr<ManagedWindow> Tiler::window(uint32_t id) const {
    auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second;
}

int Tiler::columnLimit(const Display& display) { return Layout::maxColumns(display.visible.width()); }

Layout::Room Tiler::room(const Display& display) {
    // The visible area shrunk by roomMargin in each dimension, together with the tiler's gap.
    return {{display.visible.width() - roomMargin, display.visible.height() - roomMargin}, gap};
}

}  // namespace corvalen
