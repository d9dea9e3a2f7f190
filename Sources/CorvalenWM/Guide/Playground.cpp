/*
 * Runs a pretend desktop that the practice step's hotkeys drive. Each window is a FakeWindow layer
 * under world, keyed by id. Each workspace holds a Layout, current picks the one shown and focused
 * names the active window. perform routes each KeyAction: launcher and help toggle the overlays,
 * space actions go to switchTo and send, and every other action edits a copy of the current layout
 * in change before it is written back. apply then moves the layers to the layout's frames, and
 * reset restores the starting scene.
 */
#include "CorvalenWM/Playground.h"

#include <algorithm>

#include "Platform/Layers/Transaction.h"
#include "Platform/Views/Window.h"

namespace corvalen {

namespace {

// The last id in the layout's window order, or nullopt when the layout is empty. Used both to
// refocus and to anchor inserts.
std::optional<uint32_t> lastWindow(const Layout& layout) {
    auto ids = layout.windows();
    if (ids.empty()) return std::nullopt;
    return ids.back();
}

}  // namespace

// Built once. reset uses the first five entries, and the rest serve windows opened later.
const std::vector<Playground::FakeApp>& Playground::catalog() {
    static const std::vector<FakeApp> apps{
        {"Notes", NSColor::calibratedRGB(1.0, 0.97, 0.9), Kind::notes,
         NSColor::calibratedRGB(0.98, 0.8, 0.3)},
        {"Browser", NSColor::calibratedRGB(0.95, 0.96, 1.0), Kind::browser,
         NSColor::calibratedRGB(0.35, 0.55, 1.0)},
        {"Terminal", NSColor::calibratedWhite(0.11), Kind::terminal, NSColor::calibratedWhite(0.2)},
        {"Finder", NSColor::calibratedWhite(0.97), Kind::finder, NSColor::calibratedRGB(0.4, 0.68, 0.98)},
        {"Music", NSColor::calibratedRGB(1.0, 0.95, 0.96), Kind::music,
         NSColor::calibratedRGB(0.98, 0.33, 0.45)},
        {"Calendar", NSColor::calibratedWhite(0.99), Kind::notes, NSColor::calibratedRGB(0.95, 0.3, 0.25)},
        {"Mail", NSColor::calibratedRGB(0.96, 0.98, 1.0), Kind::browser,
         NSColor::calibratedRGB(0.25, 0.6, 0.98)},
        {"Photos", NSColor::calibratedWhite(0.98), Kind::music, NSColor::calibratedRGB(0.95, 0.6, 0.2)},
        {"Maps", NSColor::calibratedRGB(0.93, 0.98, 0.93), Kind::finder,
         NSColor::calibratedRGB(0.3, 0.75, 0.45)},
    };
    return apps;
}

std::shared_ptr<Playground> Playground::make(CGRect frame) { return std::make_shared<Playground>(frame); }

// The layers are built first because reset adds windows to world.
Playground::Playground(CGRect frame) : NSView(frame) {
    buildLayers();
    reset();
}

void Playground::reset() {
    closeOverlays();
    // Closed windows whose layers were kept are dropped here too, and ids restart at
    // firstOpenedID.
    for (auto& [id, window] : windows) window->removeFromSuperlayer();
    windows.clear();
    windowApp.clear();
    nextID = firstOpenedID;
    const auto& apps = catalog();
    // An empty title makes each window take its app's name.
    const std::optional<std::string> ownName;
    for (uint32_t id = 1; id <= std::min<std::size_t>(5, apps.size()); ++id)
        makeWindow(id, apps[id - 1], ownName);
    // Space 0 has three columns with windows 3 and 4 stacked in the last, space 1 holds window 5
    // and space 2 is empty. Window 2 starts focused, and apply(false) places everything without
    // animation.
    workspaces = {Layout({Column({1}), Column({2}), Column({3, 4})}), Layout({Column({5})}), Layout()};
    current = 0;
    focused = 2;
    apply(false);
}

std::shared_ptr<FakeWindow> Playground::makeWindow(uint32_t id, const FakeApp& app,
                                                   const std::optional<std::string>& title) {
    // Reusing an id replaces the map entries. The layer becomes a child of world.
    auto window = FakeWindow::make(title.value_or(app.name), app.tint, app.kind);
    windows[id] = window;
    windowApp[id] = app.name;
    world->addSublayer(window);
    return window;
}

bool Playground::isLive(uint32_t id) const {
    // True only for ids in some workspace's layout. A closed window's leftover layer is not live.
    return std::any_of(workspaces.begin(), workspaces.end(),
                       [id](const Layout& layout) { return layout.contains(id); });
}

WindowFrames Playground::visibleFrames() const { return workspaces[current].frames(practiceArea(), gap, {}); }

void Playground::perform(const KeyAction& action) {
    using Action = KeyAction::Kind;
    // Either overlay toggles: it opens when hidden and otherwise both overlays close.
    if (action.kind() == Action::launcher || action.kind() == Action::help) {
        NSView& overlay = action.kind() == Action::launcher ? static_cast<NSView&>(*summon) : *cheatSheet;
        if (overlay.isHidden())
            open(overlay);
        else
            closeOverlays();
        return;
    }
    closeOverlays();
    // change and send work on this copy. The copy is written back afterwards, or by send itself.
    Layout layout = workspaces[current];
    if (action.kind() == Action::switchSpace) return switchTo(*action.space(), std::nullopt);
    if (action.kind() == Action::sendToSpace) return send(*action.space(), true, layout);
    const bool focusOrMove = action.kind() == Action::focus || action.kind() == Action::move;
    // In Focus mode the first focus or move arrow only ends Focus mode and moves nothing.
    if (layout.spotlight && focusOrMove)
        layout.spotlight.reset();  // the first arrow only leaves Focus mode
    else
        change(action, layout);
    workspaces[current] = layout;
    apply(true);
}

void Playground::change(const KeyAction& action, Layout& layout) {
    using Action = KeyAction::Kind;
    // This first switch handles the actions that need no focused window. focus changes only
    // focused, and space and overlay actions are handled by perform.
    switch (action.kind()) {
        case Action::focus: return focusToward(*action.direction());
        case Action::normalize: return layout.balance();
        case Action::resizeMode:
        case Action::switchSpace:
        case Action::sendToSpace:
        case Action::launcher:
        case Action::help: return;
        default: break;
    }
    if (!focused) return;
    const uint32_t window = *focused;
    switch (action.kind()) {
        case Action::move: layout.move(window, *action.direction()); return;
        case Action::resizeAlong:
            // Moves the focused window's edge by edgeStep toward the direction, within the
            // practice area.
            layout.resize(window, *action.direction(), edgeStep, practiceArea(), gap);
            return;
        case Action::grow: layout.resize(window, sizeStep); return;
        case Action::shrink: layout.resize(window, -sizeStep); return;
        case Action::close:
        case Action::hide:
            // The layer stays, transparent, until the next reset; apply fades it out.
            layout.remove(window);
            // Focus passes to the last remaining window, or to none when the layout is empty.
            focused = lastWindow(layout);
            return;
        case Action::spotlight:
            // Toggles Focus mode, which is entered only when there are two or more windows and the
            // focused one has a place in the layout.
            if (layout.spotlight)
                layout.spotlight.reset();
            else if (layout.windowCount() >= 2 && layout.position(window))
                layout.spotlight = window;
            return;
        default: return;
    }
}

void Playground::focusToward(Direction direction) {
    WindowFrames frames = visibleFrames();
    auto from = focused ? frames.find(*focused) : frames.end();
    if (from == frames.end()) {
        // Nothing usable is focused: the first window in id order takes focus.
        focused = frames.empty() ? std::nullopt : std::optional(frames.begin()->first);
        return;
    }
    const CGRect frame = from->second;
    frames.erase(from);
    // The nearest other visible frame within focusTolerance wins. With no neighbour in that
    // direction, focus stays.
    if (auto neighbour = nearest(frame, direction, frames, focusTolerance)) focused = *neighbour;
}

void Playground::send(int index, bool follow, Layout& layout) {
    // No focused window, the same space or an out-of-range index all leave things unchanged.
    if (!focused || index == current) return;
    if (index < 0 || index >= static_cast<int>(workspaces.size())) return;
    const uint32_t window = *focused;
    layout.remove(window);
    workspaces[current] = layout;
    Layout& target = workspaces[index];
    // Inserting ends the target's Focus mode, so the sent window shows with its halo.
    target.insert(window, lastWindow(target), maxColumns, {}, std::nullopt);
    // When following, current changes and the sent window keeps focus. Otherwise focus stays
    // behind on the last window left.
    if (follow)
        current = index;
    else
        focused = lastWindow(layout);
    apply(true);
}

void Playground::switchTo(int index, std::optional<uint32_t> focusing) {
    if (index < 0 || index >= static_cast<int>(workspaces.size())) return;
    current = index;
    if (focusing) {
        focused = focusing;
    } else {
        // Without a window to focus, the one with the greatest right edge wins, and the first in
        // window order wins ties since the comparison is strict. An empty space leaves nothing
        // focused.
        const WindowFrames frames = workspaces[index].frames(practiceArea(), gap, {});
        focused.reset();
        double rightmost = 0;
        for (uint32_t id : workspaces[index].windows()) {
            auto frame = frames.find(id);
            const double right = frame == frames.end() ? 0 : frame->second.maxX();
            if (!focused || right > rightmost) {
                focused = id;
                rightmost = right;
            }
        }
    }
    apply(true);
}

void Playground::openWindow(const FakeApp& app, const std::optional<std::string>& title) {
    // Ids only grow until reset, so a closed window's id is never handed out again.
    const uint32_t id = nextID++;
    auto window = makeWindow(id, app, title);
    Layout layout = workspaces[current];
    layout.spotlight.reset();
    // The new window goes beside the focused one, and Focus mode ends so it shows.
    layout.insert(id, focused, maxColumns, {}, std::nullopt);
    workspaces[current] = layout;
    // Drawn at its place from the start, so that it fades in there instead of sliding in.
    const WindowFrames frames = layout.frames(practiceArea(), gap, {});
    // Disabling actions applies the zero opacity and placement at once. apply(true) then only
    // fades the window in.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    window->setOpacity(0);
    if (auto frame = frames.find(id); frame != frames.end()) window->place(toLayer(frame->second));
    CATransaction::commit();
    focused = id;
    apply(true);
}

void Playground::closeOverlays() {
    const bool wasOpen = !summon->isHidden() || !cheatSheet->isHidden();
    summon->setHidden(true);
    cheatSheet->setHidden(true);
    NSWindow* host = window();
    // The playground gives up first responder only if an overlay was open and it held it, so other
    // views keep their focus.
    if (wasOpen && host && host->firstResponder() == this) host->makeFirstResponder(nullptr);
}

void Playground::open(NSView& overlay) {
    // Only one overlay shows at a time. Its query is cleared and its content refreshed before
    // layout.
    closeOverlays();
    if (&overlay == summon.get()) {
        summon->query.clear();
        refreshSummon();
    } else {
        cheatSheet->query.clear();
        refreshCheatSheet();
    }
    layoutOverlays();
    // It is unhidden before makeFirstResponder because acceptsFirstResponder is true only while an
    // overlay is visible.
    overlay.setHidden(false);
    if (NSWindow* host = window()) host->makeFirstResponder(this);
}

bool Playground::acceptsFirstResponder() const { return !summon->isHidden() || !cheatSheet->isHidden(); }

}  // namespace corvalen
