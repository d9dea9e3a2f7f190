#pragma once

// The Accessibility interface: elements of other applications, their attributes and
// actions, observers of their notifications, and the trust check. Every call that
// reaches an application blocks the caller until the application answers or the
// element's messaging timeout runs out; none throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Geometry/Geometry.h"
#include "Platform/AX/AXError.h"
#include "Platform/AX/AXValue.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/CFType.h"

namespace corvalen {

namespace desktop {
struct ElementKey;
}

// A reference to an application, a window, a part of one, or the whole system.
// Copies share one reference, which carries its own messaging timeout; two references
// are equal when they name the same element, even one that no longer exists.
class AXUIElement {
public:
    const desktop::ElementKey& key() const;

    friend bool operator==(const AXUIElement& a, const AXUIElement& b);
    size_t hashValue() const;

    // The element as a loosely typed value, and back: absent unless the value holds an
    // element (its type id is AXUIElementGetTypeID()).
    CFTypeRef cfValue() const;
    static std::optional<AXUIElement> from(const CFTypeRef& value);

    // For the stand-in's own code.
    static AXUIElement make(desktop::ElementKey key);
    double messagingTimeout() const;
    void setMessagingTimeout(double seconds) const;

    struct Object;

private:
    explicit AXUIElement(std::shared_ptr<const Object> made) : object(std::move(made)) {}
    std::shared_ptr<const Object> object;
};

CFTypeID AXUIElementGetTypeID();

AXUIElement AXUIElementCreateApplication(int32_t pid);
AXUIElement AXUIElementCreateSystemWide();

// Bounds every later call made through this reference; on the system-wide element,
// every call of the process made through a reference without a timeout of its own.
// A timeout of 0 brings back the default.
AXError AXUIElementSetMessagingTimeout(const AXUIElement& element, float seconds);

// Reads an attribute; on success `value` holds it (a string, Boolean, number, array,
// element, AXValue, URL, ...).
AXError AXUIElementCopyAttributeValue(const AXUIElement& element, std::string_view attribute,
                                      CFTypeRef* value);
AXError AXUIElementSetAttributeValue(const AXUIElement& element, std::string_view attribute,
                                     const CFTypeRef& value);
AXError AXUIElementIsAttributeSettable(const AXUIElement& element, std::string_view attribute,
                                       bool* settable);
AXError AXUIElementPerformAction(const AXUIElement& element, std::string_view action);
AXError AXUIElementCopyElementAtPosition(const AXUIElement& application, float x, float y,
                                         std::optional<AXUIElement>* element);
// The window server's number of a window element (a private call).
AXError _AXUIElementGetWindow(const AXUIElement& element, uint32_t* windowID);

// Observers: notifications of one process, delivered through the observer's run-loop
// source on whichever run loop it is added to.
class AXObserver;
using AXObserverCallback = void (*)(const AXObserver& observer, const AXUIElement& element,
                                    const std::string& notification, void* refcon);

class AXObserver {
public:
    friend bool operator==(const AXObserver& a, const AXObserver& b) { return a.state == b.state; }

    struct State;

private:
    explicit AXObserver(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    std::shared_ptr<State> state;
    friend AXError AXObserverCreate(int32_t, AXObserverCallback, std::optional<AXObserver>*);
    friend AXError AXObserverAddNotification(const AXObserver&, const AXUIElement&, std::string_view, void*);
    friend AXError AXObserverRemoveNotification(const AXObserver&, const AXUIElement&, std::string_view);
    friend RunLoopSource AXObserverGetRunLoopSource(const AXObserver&);
};

AXError AXObserverCreate(int32_t pid, AXObserverCallback callback, std::optional<AXObserver>* observer);
AXError AXObserverAddNotification(const AXObserver& observer, const AXUIElement& element,
                                  std::string_view notification, void* refcon);
AXError AXObserverRemoveNotification(const AXObserver& observer, const AXUIElement& element,
                                     std::string_view notification);
RunLoopSource AXObserverGetRunLoopSource(const AXObserver& observer);

// Whether the user allowed this process to use Accessibility; `prompt` also asks the
// system to show its permission prompt.
bool AXIsProcessTrusted();
bool AXIsProcessTrustedWithOptions(bool prompt);

}  // namespace corvalen

template <>
struct std::hash<corvalen::AXUIElement> {
    size_t operator()(const corvalen::AXUIElement& element) const { return element.hashValue(); }
};
