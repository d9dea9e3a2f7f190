#pragma once

// The global hotkeys and mouse gestures: an event tap on a thread of its own sees every
// key and left-mouse event of the login before any application does, turns the key
// map's shortcuts into key actions, runs resize mode and the lone-Shift chord, and
// recognises drags of the arranged windows' edges and of centred windows' borders.
//
// Threads: `handle` runs on the hotkey thread only and never waits for the main
// thread; what it recognises goes to the main queue, one asynchronous block per event,
// in the order the events came. The two threads share `state`, each taking its lock
// only to copy the record out or to store one field; a change made by the main thread
// takes effect from the next event. `swallowed`, `chord` and the gesture fields belong
// to the hotkey thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "CorvalenCore/Command.h"
#include "CorvalenCore/KeyAction.h"
#include "CorvalenCore/Keymap.h"
#include "CorvalenCore/Layout.h"
#include "CorvalenCore/ShiftTapChord.h"
#include "CorvalenWM/ArrangedWindow.h"
#include "Geometry/Geometry.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Dispatch/Locks.h"
#include "Platform/WindowServer/EventTap.h"

namespace corvalen {

class HotkeyTap : public std::enable_shared_from_this<HotkeyTap> {
public:
    using ArrangedWindow = corvalen::ArrangedWindow;
    using ArrangementDragEvent = corvalen::ArrangementDragEvent;
    using CenteredWindow = corvalen::CenteredWindow;
    using Learner = std::function<void(int64_t keyCode, CGEventFlags flags)>;

    // What the main thread and the hotkey thread share.
    struct State {
        // Tiling runs; while off, key commands and mouse gestures pass through.
        bool enabled = false;
        // The key codes the Workspace keys stand for, by Workspace index.
        std::vector<int64_t> workspaceKeys = {};
        int spaces = defaultWorkspaces;
        Keymap keymap = {};
        // While set, the next key-down goes to the shortcut editor instead of the key map.
        Learner learner = nullptr;
        std::vector<CenteredWindow> centered = {};
        std::vector<ArrangedWindow> arranged = {};
        // Resize mode lasts while the media clock is below this; 0 is off. Set by the
        // hotkey thread; the main thread only ends it (endResizeTime).
        double resizeUntil = 0;
    };

    // A handle of an arranged window under the pointer.
    struct Hit {
        uint32_t id = 0;
        Layout::Handle handle = {};

        friend bool operator==(const Hit&, const Hit&) = default;
    };

    static constexpr const char* threadName = "CorvalenWM hotkeys";
    // Left mouse down, up and dragged; key down, up and modifier changes.
    static constexpr CGEventMask eventMask = 0x1C46;
    // Resize mode lasts this long after the resize shortcut or a resize key.
    static constexpr double resizeModeLength = 5.0;

    // Points: the band around and inside a centred window's frame, the corner squares
    // and edge strips of arranged windows, how much a size may change before a press
    // counts as resizing, and how far the pointer may go before the watch gives up.
    static constexpr CGFloat borderBand = 7;
    static constexpr CGFloat cornerSize = 12;
    static constexpr CGFloat reachOutside = 7;
    static constexpr CGFloat cornerReachInside = 5;
    static constexpr CGFloat edgeThickness = 10;
    static constexpr CGFloat edgeInset = 5;
    static constexpr CGFloat sizeTolerance = 1.0;
    static constexpr CGFloat giveUpDistance = 40.0;

    // No thread and no tap yet. `onAction` runs on the main queue.
    static std::shared_ptr<HotkeyTap> make(std::function<void(const KeyAction&)> onAction);

    // Creates the tap and its thread once; false when the system refused the tap (no
    // Accessibility access), which leaves nothing behind and may be tried again. Main
    // thread.
    bool start();

    // Ends resize mode's time at once, so that the arrows pass again: the tiler's own
    // mode ended. Main thread.
    void endResizeTime();

    // The tap's callback: the event to pass on (its flags possibly changed), or null to
    // swallow it. Hotkey thread.
    CGEventRef handle(CGEventType type, CGEventRef event);

    // The first arranged window, in order, with a corner or outer edge at the point.
    static std::optional<Hit> arrangementHandle(CGPoint point, const std::vector<ArrangedWindow>& windows);
    // The window's bounds as the window server has them now.
    static std::optional<CGRect> windowBounds(uint32_t id);

    OSAllocatedUnfairLock<State> state;
    const std::function<void(const KeyAction&)> onAction;
    // Where arrangement drags go, on the main queue; none starts without it. Set before
    // start(): the hotkey thread reads it.
    std::function<void(const ArrangementDragEvent&)> onArrangementDrag = nullptr;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    HotkeyTap(Token, std::function<void(const KeyAction&)> action);

private:
    // A press inside a centred window's border band, waiting to see whether the window
    // changes size as the pointer moves.
    struct MaybeStretching {
        uint32_t id = 0;
        CGSize size = {};
        CGPoint at = {};
    };

    static CGEventRef callback(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* self);
    // The thread's body: makes the tap, reports through `made`, then serves it.
    void serve(const std::shared_ptr<bool>& result, const DispatchSemaphore& made);

    CGEventRef keyDown(CGEventRef event);
    // Resize mode's share of a key-down: whether it swallowed the key.
    bool resizeModeKey(int64_t code, CGEventFlags flags, const State& copy, double now);
    // The key map's command for the key, swallowed and handed over when there is one.
    CGEventRef match(CGEventRef event, int64_t code, CGEventFlags flags, bool chordFired, const State& copy,
                     double now);
    void setResizeUntil(double time);
    void send(const KeyAction& action) const;

    CGEventRef mouseDown(CGEventRef event);
    CGEventRef mouseDragged(CGEventRef event);
    CGEventRef mouseUp(CGEventRef event);
    void sendDrag(const ArrangementDragEvent& event) const;

    // Written once by the hotkey thread before start() hears back.
    CFMachPortRef port = nullptr;
    std::set<int64_t> swallowed = {};
    ShiftTapChord chord = {};
    bool stretching = false;
    bool arrangementDragging = false;
    std::optional<MaybeStretching> maybeStretching = std::nullopt;
};

}  // namespace corvalen
