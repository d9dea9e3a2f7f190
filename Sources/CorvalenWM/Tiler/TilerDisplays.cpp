#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/Dock.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// How far an edge or the size must move to count as changed, and how near the window
// must be to its tile to count as back.
constexpr CGFloat dropTolerance = 4.0;

bool differs(CGFloat a, CGFloat b) { return std::abs(a - b) > dropTolerance; }

bool resized(CGRect frame, CGRect target) {
    return differs(frame.width(), target.width()) || differs(frame.height(), target.height());
}

const Display* displayNamed(const std::vector<Display>& displays, const std::string& uuid) {
    auto found = std::find_if(displays.begin(), displays.end(),
                              [&uuid](const Display& display) { return display.uuid == uuid; });
    return found == displays.end() ? nullptr : &*found;
}

std::optional<uint32_t> lastWindow(const Layout& layout) {
    std::vector<uint32_t> ids = layout.windows();
    return ids.empty() ? std::nullopt : std::optional(ids.back());
}

}  // namespace

// The Dock is asked off the main thread: it may be slow to answer.
void Tiler::dockClicked(CGPoint point, double since) {
    DispatchQueue::global(DispatchQoS::userInteractive).async([weak = weak_from_this(), point, since] {
        auto url = Dock::app(point);
        if (!url) return;
        DispatchQueue::main().async([weak, url = std::move(*url), point, since] {
            if (auto tiler = weak.lock()) tiler->dockItemClicked(url, point, since);
        });
    });
}

void Tiler::userDropped(uint32_t id, std::optional<CGRect> frame, CGPoint point) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto managed = window(id);
    auto where = managed && managed->target ? place(id) : std::nullopt;
    if (!where) return;
    // An application that stopped answering still had its window dragged: it is looked at
    // again, at the pace of its answers, as a window that moved on its own, lest it stay
    // where it was let go of while the tiler believes it on its tile.
    if (!frame) {
        reassert(id);
        return;
    }
    CGRect target = *managed->target;
    managed->frame = *frame;
    if (isOnUnmanagedDisplay(*frame)) {
        leaveAlone(id);
        return;
    }

    const Layout* layout = layoutAt(where->space, where->display);
    bool centred = layout && (layout->windowCount() == 1 || layout->spotlight == id);
    if (centred) {
        adoptDroppedSize(*managed, *frame, *where);
    } else if (auto arrangement = droppedArrangement(id, *frame, target, *where)) {
        storeLayout(where->space, where->display, std::move(*arrangement));
    } else if (!adoptDroppedSize(*managed, *frame, *where) && !isClose(*frame, target, dropTolerance)) {
        moveDropped(id, point, where->display);
    }
    // Without a target relayout sends the window to its tile, new or old.
    managed->target.reset();
    relayout(true);
    persist();
}

bool Tiler::adoptDroppedSize(ManagedWindow& managed, CGRect frame, const Placement& where) {
    if (!resized(frame, *managed.target)) return false;
    Layout* layout = layoutAt(where.space, where.display);
    bool centred = layout && (layout->windowCount() == 1 || layout->spotlight == managed.id());
    // A window shown alone keeps what it learned: its size there says nothing of its limits.
    if (!centred && managed.resizable) limits.erase(managed.id());
    const Display* display = displayNamed(displays, where.display);
    if (display && layout) layout->adopt(managed.id(), frame.size, display->visible, gap);
    return true;
}

std::optional<Layout> Tiler::droppedArrangement(uint32_t id, CGRect frame, CGRect target,
                                                const Placement& where) {
    using Side = Layout::Handle::Side;
    // Only a resize can have grabbed an edge: a window merely moved has every edge
    // moved, and in a row of columns every window's top is an outer edge.
    if (!resized(frame, target)) return std::nullopt;
    const Display* display = displayNamed(displays, where.display);
    const Layout* layout = layoutAt(where.space, where.display);
    if (!display || !layout || !resizesAsArrangement(*layout)) return std::nullopt;
    Layout::Handle handle;
    if (differs(frame.minX(), target.minX()) && layout->isOuterHorizontal(id, Side::low))
        handle.horizontal = Side::low;
    else if (differs(frame.maxX(), target.maxX()) && layout->isOuterHorizontal(id, Side::high))
        handle.horizontal = Side::high;
    if (differs(frame.minY(), target.minY()) && layout->isOuterVertical(id, Side::low))
        handle.vertical = Side::low;
    else if (differs(frame.maxY(), target.maxY()) && layout->isOuterVertical(id, Side::high))
        handle.vertical = Side::high;
    if (!handle.horizontal && !handle.vertical) return std::nullopt;
    auto along = [](std::optional<Side> side, CGFloat low, CGFloat high, CGFloat mid) {
        return !side ? mid : *side == Side::low ? low : high;
    };
    CGPoint grabbed{along(handle.horizontal, frame.minX(), frame.maxX(), frame.midX()),
                    along(handle.vertical, frame.minY(), frame.maxY(), frame.midY())};
    return layout->dragged(id, handle, grabbed, display->visible, gap, limits);
}

// Onto another tile it swaps; onto empty space of another display it joins that
// display's layout; anywhere else it goes back.
void Tiler::moveDropped(uint32_t id, CGPoint point, const std::string& from) {
    for (const auto& [other, tile] : visibleFrames())
        if (other != id && tile.contains(point)) {
            swapWindows(id, other);
            return;
        }
    for (const Display& display : activeDisplays()) {
        if (!display.frame.contains(point)) continue;
        if (display.uuid == from) return;
        removeFromLayouts(id);
        Layout layout = layoutOrEmpty(currentSpace, display.uuid);
        layout.insert(id, lastWindow(layout), columnLimit(display), {}, std::nullopt);
        storeLayout(currentSpace, display.uuid, std::move(layout));
        return;
    }
}

bool Tiler::resizesAsArrangement(const Layout& layout) const {
    if (layout.windowCount() < 2 || layout.spotlight) return false;
    std::vector<uint32_t> ids = layout.windows();
    return std::all_of(ids.begin(), ids.end(), [this](uint32_t id) {
        if (Placeholder::isPlaceholder(id) || !windows.contains(id)) return false;
        auto learned = limits.find(id);
        return learned == limits.end() || (!learned->second.maxWidth && !learned->second.maxHeight);
    });
}

void Tiler::swapWindows(uint32_t a, uint32_t b) {
    auto first = place(a), second = place(b);
    if (!first || !second) return;
    if (*first == *second) {
        if (Layout* layout = layoutAt(first->space, first->display)) layout->swap(a, b);
        return;
    }
    if (Layout* layout = layoutAt(first->space, first->display)) layout->replace(a, b);
    if (Layout* layout = layoutAt(second->space, second->display)) layout->replace(b, a);
}

void Tiler::welcomeBackDisplays(bool counting) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    for (const Display& display : activeDisplays()) {
        auto entry = departed.extract(display.uuid);
        if (!entry) continue;
        const std::vector<std::optional<Layout>>& saved = entry.mapped();
        int returned = 0;
        // Slots of Workspaces dropped since the display left are not looked at.
        for (size_t space = 0; space < saved.size() && space < spaces.size(); ++space) {
            if (!saved[space]) continue;
            int s = static_cast<int>(space);
            Layout working = layoutOrEmpty(s, display.uuid);
            for (uint32_t id : saved[space]->windows()) {
                auto now = windows.contains(id) ? place(id) : std::nullopt;
                if (!now || now->space != s || now->display == display.uuid) continue;
                Layout* there = layoutAt(s, now->display);
                if (!there) continue;
                there->remove(id);
                if (there->isEmpty()) spaces[space].erase(now->display);
                if (!working.restore(id, *saved[space]))
                    working.insert(id, lastWindow(working), columnLimit(display), {}, std::nullopt);
                ++returned;
            }
            if (working.isEmpty())
                spaces[space].erase(display.uuid);
            else
                storeLayout(s, display.uuid, std::move(working));
        }
        if (counting && returned > 0) {
            double date = currentDate();
            TimeBackLedger::shared().count(TimeBackAction::restored, returned, date);
            TimeBackLedger::shared().count(TimeBackAction::displayReturned, 1, date);
        }
        tilerLog().log("display %{public}s is back; %ld windows returned", display.name,
                       static_cast<int64_t>(returned));
    }
}

// After the screens or the Dock's settings changed: displays that came back take
// their windows again, displays that went give theirs to the main display.
void Tiler::refreshDisplays() {
    if (!enabled) return;
    const std::vector<Display> before = std::exchange(displays, Display::current());
    noteGathered(before);
    welcomeBackDisplays(true);
    mergeInactiveDisplays();
    relayout(false);
    persist();
}

// The system gathers every window of a display that went onto one that remains, also
// those the tiler left untiled there: on a display it does not tile, or on a Space not
// shown. Like a window back from the Dock, such a window is rescanned for a while, and
// tiles where it now shows. It is told by its frame last read, off the displays that
// remain (on the one that went, or where a display stood before it moved): a read since
// the gathering has decided on it already.
void Tiler::noteGathered(const std::vector<Display>& before) {
    auto remains = [this](const Display& display) { return displayNamed(displays, display.uuid) != nullptr; };
    if (std::all_of(before.begin(), before.end(), remains)) return;
    const double now = CACurrentMediaTime();
    for (const auto& [id, managed] : windows) {
        if (managed->hidden || isTiled(id)) continue;
        const CGPoint middle{managed->frame.midX(), managed->frame.midY()};
        if (std::none_of(displays.begin(), displays.end(),
                         [&middle](const Display& display) { return display.frame.contains(middle); }))
            managed->restoredAt = now;
    }
}

void Tiler::updateShelf() {
    for (const Display& display : activeDisplays()) {
        const Layout* layout = layoutAt(currentSpace, display.uuid);
        std::vector<uint32_t> shelved = layout ? layout->shelved() : std::vector<uint32_t>{};
        if (shelved.empty()) continue;
        std::vector<Shelf::Card> cards;
        for (uint32_t id : shelved)
            if (auto card = shelfCard(id)) cards.push_back(std::move(*card));
        shelf->show(cards, display);
        return;
    }
    shelf->hide(true);
}

}  // namespace corvalen
