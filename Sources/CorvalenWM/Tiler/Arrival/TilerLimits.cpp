#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"
#include "Platform/Darwin/Sysctl.h"
#include "Platform/Dispatch/Locks.h"

// Windows refuse sizes without saying so. Whenever the tiler asked a window for a size
// and it took another, the difference teaches the window's limits, which every later
// arrangement honours; a column that can no longer hold its windows' minimum heights
// gives up its newest arrivals.

namespace corvalen {

namespace {

// How long after a move the window is read back: the application has had its say by then.
constexpr double readBackDelay = 0.15;
// A window whose centre moved further than this from the asked frame's went elsewhere.
constexpr CGFloat centreTolerance = 3.0;
constexpr CGFloat learningTolerance = 2.0;
constexpr CGFloat learningSlack = 24.0;
// Every row of a column is at least this tall.
constexpr CGFloat minimumRowHeight = 80;
// Only windows seen this recently move out of a column that no longer fits.
constexpr double recentArrival = 4.0;
constexpr int mostMovedOut = 2;

std::string described(const std::optional<CGFloat>& length) {
    if (!length) return "nil";
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(*length));
    return text;
}

// Whether the rows' minimum heights, with the gaps between them, exceed `available`.
bool overfull(const std::vector<uint32_t>& column, CGFloat available, CGFloat gap,
              const WindowLimits& limits) {
    CGFloat needed = gap * static_cast<CGFloat>(column.size() - 1);
    for (uint32_t id : column) {
        auto known = limits.find(id);
        CGFloat least = known == limits.end() ? 0 : known->second.minHeight.value_or(0);
        needed += std::max(least, minimumRowHeight);
    }
    return available < needed;
}

// Takes the window out and inserts it again where the layout has room for it.
void reinsert(Layout& layout, uint32_t id, int maxColumns, const WindowLimits& limits, Layout::Room room) {
    layout.remove(id);
    std::vector<uint32_t> ids = layout.windows();
    layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()), maxColumns, limits, room);
}

// The boot time read, shared by every thread that asks.
OSAllocatedUnfairLock<std::optional<double>>& bootTimeRead() {
    static OSAllocatedUnfairLock<std::optional<double>> read;
    return read;
}

}  // namespace

double Tiler::bootTime() {
    return bootTimeRead().withLock([](std::optional<double>& read) {
        if (!read) {
            // A failed call leaves the value at 0, which saving and loading compare like any other.
            timeval boot{};
            size_t length = sizeof boot;
            sysctlbyname("kern.boottime", &boot, &length, nullptr, 0);
            read = static_cast<double>(boot.tv_sec);
        }
        return *read;
    });
}

void Tiler::resetBootTime() {
    bootTimeRead().withLock([](std::optional<double>& read) { read.reset(); });
}

std::optional<SizeLimits> Tiler::learnedLimits(uint32_t id, CGRect asked, CGRect got) const {
    if (std::abs(got.midX() - asked.midX()) > centreTolerance ||
        std::abs(got.midY() - asked.midY()) > centreTolerance)
        return std::nullopt;
    auto known = limits.find(id);
    const SizeLimits old = known == limits.end() ? SizeLimits{} : known->second;
    SizeLimits learned = old.learning(asked.size, got.size, learningTolerance, learningSlack);
    if (learned == old) return std::nullopt;
    return learned;
}

void Tiler::logCantFill(uint32_t id, const AppHandle& app, const SizeLimits& learned) const {
    const std::string description =
        "SizeLimits(minWidth: " + described(learned.minWidth) + ", maxWidth: " + described(learned.maxWidth) +
        ", minHeight: " + described(learned.minHeight) + ", maxHeight: " + described(learned.maxHeight) + ")";
    tilerLog().log("window %u (%{public}s) can't fill its tile: it takes %{public}s", id,
                   app.bundleID.value_or("?"), description);
}

void Tiler::learnLimits(uint32_t id, CGRect askedFor) {
    later(readBackDelay, [id, askedFor](Tiler& tiler) {
        auto managed = tiler.window(id);
        // Asked for something else since: what it took says nothing of this.
        if (!managed || managed->hidden || managed->target != askedFor) return;
        managed->app()->queue.async(
            [weak = tiler.weak_from_this(), element = managed->handle->element, id, askedFor] {
                auto frame = ax::frame(element);
                // The placing may have centred a size read before the application applied
                // the one asked for: an application that stops answering now is looked at
                // again at the pace of its answers, lest the window stay beside its tile.
                if (!frame) {
                    DispatchQueue::main().async([weak, id] {
                        if (auto strong = weak.lock()) strong->reassert(id);
                    });
                    return;
                }
                DispatchQueue::main().async([weak, id, askedFor, read = *frame] {
                    if (auto strong = weak.lock()) strong->learnFromRead(id, askedFor, read);
                });
            });
    });
}

void Tiler::learnFromRead(uint32_t id, CGRect askedFor, CGRect read) {
    auto managed = window(id);
    if (!managed || managed->hidden || managed->target != askedFor) return;
    if (tookSizeButNotPlace(askedFor, read)) {
        if (!heldByUser(id)) {
            // Placing read the size back before the application had applied it, took the old
            // size for one the window keeps and centred that: the window ended up beside its
            // tile with the size it was asked for, and nothing else would bring it back.
            tilerLog().log("window %u (%{public}s) took its size but not its place; putting it back", id,
                           managed->app()->bundleID.value_or("?"));
            managed->frame = read;
            managed->target.reset();
            relayout(true);
            return;
        }
        // Whatever the user holds or drags is theirs to place; a window pressed elsewhere
        // is read again once the button is up. A press we never heard (on one of our own
        // windows, or kept by the tap) ends in no release we hear: the window is read again
        // at the read-back's pace until the button is up.
        if (mouseDown)
            offTileUnderPress.insert(id);
        else
            learnLimits(id, askedFor);
    }
    std::optional<SizeLimits> learned = learnedLimits(id, askedFor, read);
    if (!learned) return;
    if (learned->isEmpty())
        limits.erase(id);
    else
        limits[id] = *learned;
    managed->settledSize = read.size;
    reconsiderColumn(id);
    logCantFill(id, *managed->app(), *learned);
    managed->frame = read;
    relayout(true);
    persist();
}

bool Tiler::tookSizeButNotPlace(CGRect askedFor, CGRect read) const {
    const bool elsewhere = !isClose(read, askedFor, learningTolerance);
    const bool sized = std::abs(read.width() - askedFor.width()) <= learningTolerance &&
                       std::abs(read.height() - askedFor.height()) <= learningTolerance;
    return elsewhere && sized;
}

bool Tiler::heldByUser(uint32_t id) const {
    return leftButtonDown() || draggedByUser.contains(id) || arrangementDragState.has_value();
}

void Tiler::reconsiderColumn(uint32_t id) {
    auto where = place(id);
    const Layout* stored = where ? layoutAt(where->space, where->display) : nullptr;
    if (!stored || stored->spotlight) return;
    const std::vector<Display> active = activeDisplays();
    auto display = std::find_if(active.begin(), active.end(), [&where](const Display& candidate) {
        return candidate.uuid == where->display;
    });
    if (display == active.end()) return;
    const Layout::Room fits = room(*display);
    const int maxColumns = columnLimit(*display);
    const double now = CACurrentMediaTime();
    auto recent = [this, now](uint32_t candidate) {
        auto managed = window(candidate);
        return managed && now - managed->seenAt < recentArrival ? managed : nullptr;
    };
    auto columnOf = [](const Layout& layout, uint32_t member) -> const std::vector<uint32_t>* {
        auto position = layout.position(member);
        return position ? &layout.columns[static_cast<size_t>(position->column)].windows : nullptr;
    };

    Layout layout = *stored;
    std::set<uint32_t> moved;
    for (int round = 0; round < mostMovedOut; ++round) {
        const std::vector<uint32_t>* column = columnOf(layout, id);
        if (!column || column->size() < 2 || !overfull(*column, fits.area.height, gap, limits)) break;
        // The newest arrival goes; among equals the one nearest the top.
        std::shared_ptr<ManagedWindow> newest;
        for (uint32_t candidate : *column)
            if (auto managed = moved.contains(candidate) ? nullptr : recent(candidate);
                managed && (!newest || managed->seenAt > newest->seenAt))
                newest = managed;
        if (!newest) break;
        reinsert(layout, newest->id(), maxColumns, limits, fits);
        moved.insert(newest->id());
        tilerLog().log("window %u didn't fit its column; moved to one with room", newest->id());
    }

    auto known = limits.find(id);
    const std::vector<uint32_t>* column = columnOf(layout, id);
    if (moved.empty() && recent(id) && known != limits.end() && known->second.maxWidth && column &&
        column->size() >= 2) {
        Layout trial = layout;
        reinsert(trial, id, maxColumns, limits, fits);
        const std::vector<uint32_t>* own = columnOf(trial, id);
        if (own && *own == std::vector<uint32_t>{id}) {
            layout = std::move(trial);
            moved.insert(id);
            tilerLog().log("window %u keeps its own width; gave it a column", id);
        }
    }
    if (!moved.empty()) storeLayout(where->space, where->display, std::move(layout));
}

}  // namespace corvalen
