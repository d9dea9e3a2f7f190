#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

constexpr double edgeStep = 0.05;
// The mode ends this long after the last resize key; its notice stays as long.
constexpr double modeTimeout = 5.0;

constexpr const char* modeNotice = "Resize:  the arrows push the window's edges   ↩  done";
constexpr const char* noTiledWindow = "Resize: focus a tiled window first";

// The focused window as the resize commands can act on it: tiled in the shown
// Workspace on an active display. The layout is a copy to change and store back.
struct Resizable {
    uint32_t id;
    Placement where;
    Layout layout;
    Display display;
};

std::optional<Resizable> resizable(const Tiler& tiler) {
    auto id = tiler.focusedID();
    if (!id) return std::nullopt;
    auto where = tiler.place(*id);
    if (!where || where->space != tiler.currentSpace) return std::nullopt;
    const Layout* layout = tiler.layoutAt(where->space, where->display);
    if (!layout) return std::nullopt;
    std::vector<Display> active = tiler.activeDisplays();
    auto display = std::find_if(active.begin(), active.end(),
                                [&](const Display& candidate) { return candidate.uuid == where->display; });
    if (display == active.end()) return std::nullopt;
    return Resizable{*id, *where, *layout, *display};
}

}  // namespace

void Tiler::resize(double by) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (resizingWindow) keepResizeModeOn();
    auto target = resizable(*this);
    if (!target) return;
    if (target->layout.resize(target->id, by, target->display.visible, gap, limits)) {
        storeLayout(target->where.space, target->where.display, std::move(target->layout));
        relayout(true);
        persist();
    }
    showRing(target->id);
}

void Tiler::resizeMode(bool on) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!on) {
        // The tap ended its own time as it sent this; ending the time again here could
        // end one the user began since.
        leaveResizeMode();
        return;
    }
    // Only a window the arrows can then resize turns the mode on.
    auto target = resizable(*this);
    if (!target) {
        quietLine.show(noTiledWindow, focusedDisplay());
        // The tap began its time with the key: the arrows go back to the applications.
        if (onResizeModeEnd) onResizeModeEnd();
        return;
    }
    resizingWindow = target->id;
    quietLine.show(modeNotice, focusedDisplay(), modeTimeout);
    keepResizeModeOn();
    showRing(target->id);
}

void Tiler::endResizeMode() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    leaveResizeMode();
    if (onResizeModeEnd) onResizeModeEnd();
}

void Tiler::leaveResizeMode() {
    resizeModeTimeout.cancel();
    if (!resizingWindow) return;
    resizingWindow.reset();
    quietLine.dismiss();
    ring->hide();
}

void Tiler::keepResizeModeOn() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (resizingWindow && !retargetResizeMode()) return;
    resizeModeTimeout.schedule(modeTimeout, weakly([](Tiler& tiler) { tiler.endResizeMode(); }));
}

void Tiler::followFocusInResizeMode() {
    if (!resizingWindow || focusedID() == resizingWindow || !retargetResizeMode()) return;
    showRing(*resizingWindow);
}

// Swallowing the arrows for a window nothing resizes would leave the user stuck.
bool Tiler::retargetResizeMode() {
    auto target = resizable(*this);
    if (!target) {
        endResizeMode();
        return false;
    }
    resizingWindow = target->id;
    return true;
}

void Tiler::resize(Direction toward) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (resizingWindow) keepResizeModeOn();
    auto target = resizable(*this);
    if (!target) return;
    Layout unlimited = target->layout;
    if (target->layout.resize(target->id, toward, edgeStep, target->display.visible, gap, limits)) {
        storeLayout(target->where.space, target->where.display, std::move(target->layout));
        relayout(true);
        persist();
        quietLine.show(modeNotice, target->display, modeTimeout);
    } else {
        // The same push without the learned limits tells the user which of the two stopped it.
        bool possible = unlimited.resize(target->id, toward, edgeStep, target->display.visible, gap);
        const char* notice = possible               ? "Resize: it won't go any further that way"
                             : isHorizontal(toward) ? "Resize: it already has the full width here"
                                                    : "Resize: it already has the full height here";
        quietLine.show(notice, target->display, modeTimeout);
    }
    showRing(target->id);
}

}  // namespace corvalen
