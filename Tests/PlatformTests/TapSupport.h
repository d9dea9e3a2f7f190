#pragma once

// An event tap on a thread of its own, started as the hotkey tap starts: the caller
// waits until the thread has made the tap (or failed to), and the thread then serves
// the tap's run-loop source. `decide` runs on that thread for every event.

#include <functional>
#include <memory>

#include "Platform/Platform.h"

namespace corvalen::platform_testing {

inline constexpr CGEventMask keysAndLeftMouse =
    CGEventMaskBit(kCGEventLeftMouseDown) | CGEventMaskBit(kCGEventLeftMouseUp) |
    CGEventMaskBit(kCGEventLeftMouseDragged) | CGEventMaskBit(kCGEventKeyDown) |
    CGEventMaskBit(kCGEventKeyUp) | CGEventMaskBit(kCGEventFlagsChanged);

class ThreadTap {
public:
    using Decide = std::function<CGEventRef(CGEventType, CGEventRef)>;

    explicit ThreadTap(Decide decide, CGEventTapPlacement place = kCGHeadInsertEventTap,
                       CGEventTapOptions options = kCGEventTapOptionDefault)
        : inner(std::make_shared<Inner>(std::move(decide), place, options)) {}

    // Whether the system made the tap.
    bool start() {
        DispatchSemaphore made(0);
        Thread thread([inner = inner, made] {
            inner->port = CGEventTapCreate(kCGSessionEventTap, inner->place, inner->options, keysAndLeftMouse,
                                           &Inner::callback, inner.get());
            if (!inner->port) return made.signal();
            RunLoop::current().add(CFMachPortCreateRunLoopSource(nullptr, inner->port, 0),
                                   RunLoopMode::common);
            CGEventTapEnable(inner->port, true);
            made.signal();
            RunLoop::current().run();
        });
        thread.setName("taps");
        thread.start();
        made.wait();
        return inner->port != nullptr;
    }

    const CFMachPortRef& port() const { return inner->port; }

private:
    struct Inner {
        Inner(Decide how, CGEventTapPlacement where, CGEventTapOptions kind)
            : decide(std::move(how)), place(where), options(kind) {}
        static CGEventRef callback(CGEventTapProxy, CGEventType type, CGEventRef event, void* self) {
            return static_cast<Inner*>(self)->decide(type, event);
        }
        Decide decide;
        CGEventTapPlacement place;
        CGEventTapOptions options;
        CFMachPortRef port;
    };
    std::shared_ptr<Inner> inner;
};

}  // namespace corvalen::platform_testing
