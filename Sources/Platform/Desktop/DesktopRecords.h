#pragma once

// What the simulated desktop records of the calls made to it, for tests to assert,
// and the failures tests arrange (through Controls/Desktop.h). Part of the desktop's
// state: the stand-in and its controls see it, application code never does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/AX/AXError.h"
#include "Platform/Foundation/CFType.h"
#include "Platform/WindowServer/EventSource.h"
#include "Platform/WindowServer/ProcessFocus.h"

namespace corvalen {

namespace desktop {

// Which kind of thing an Accessibility element stands for.
enum class ElementKind { systemWide, application, window, child };

// The identity of an element: it never changes and is never reused, so an element
// kept after its window closed still names that (gone) window.
struct ElementKey {
    ElementKind kind = ElementKind::systemWide;
    int32_t pid = 0;
    uint64_t serial = 0;

    friend bool operator==(const ElementKey&, const ElementKey&) = default;
};

struct ElementKeyHash {
    size_t operator()(const ElementKey& key) const {
        return std::hash<uint64_t>()(key.serial * 8 + static_cast<uint64_t>(key.kind)) ^
               std::hash<int32_t>()(key.pid);
    }
};

}  // namespace desktop

enum class AXCallKind {
    copyAttribute,
    setAttribute,
    isAttributeSettable,
    performAction,
    getWindow,
    elementAtPosition,
    createObserver,
    addNotification,
    removeNotification,
};

// One Accessibility call, as the application on the other end saw it.
struct AXCall {
    double time = 0;         // the caller's clock when the call began
    std::string queue = {};  // the label of the queue it was made on
    AXCallKind kind = AXCallKind::copyAttribute;
    int32_t pid = 0;
    uint32_t window = 0;        // the number of the window the element belongs to, 0 for none
    std::string element = {};   // "app 501", "window 104", "window 104 AXCloseButton", ...
    std::string name = {};      // attribute, action or notification
    CFTypeRef value = nullptr;  // what was written
    AXError result = AXError::success;

    // The written value as geometry, when it was a point or a size.
    std::optional<CGPoint> point() const;
    std::optional<CGSize> size() const;
};

// Calls that fail on demand: every field that is set must match. The call takes the
// application's latency and answers `error` without effect.
struct AXFailure {
    std::optional<int32_t> pid = std::nullopt;
    std::optional<uint32_t> window = std::nullopt;
    std::optional<AXCallKind> kind = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    AXError error = AXError::cannotComplete;
    int times = 1;  // how many calls fail; negative for every one

    bool matches(const AXCall& call) const {
        return (!pid || *pid == call.pid) && (!window || *window == call.window) &&
               (!kind || *kind == call.kind) && (!name || *name == call.name);
    }
};

enum class FocusCallKind { processForPID, setFrontProcess, postEventRecord };

// One call of the private process-focus functions.
struct FocusCall {
    FocusCallKind kind = FocusCallKind::processForPID;
    int32_t pid = 0;  // the process the serial number stands for; 0 when unknown
    uint32_t window = 0;
    uint32_t options = 0;
    std::vector<uint8_t> record = {};  // the posted event record, byte for byte
    int32_t result = 0;
};

// One event of the user as the event taps left it: passed on with these flags, or
// swallowed by one of them.
struct TappedEvent {
    CGEventType type = CGEventType::null;
    int64_t keyCode = 0;
    uint64_t flags = 0;
    CGPoint location = {};  // global top-left coordinates
    bool passed = true;

    friend bool operator==(const TappedEvent&, const TappedEvent&) = default;
};

}  // namespace corvalen
