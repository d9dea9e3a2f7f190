#pragma once

// The root of the platform's objects as far as target and action go: a control or a
// menu item names an action method ("goNext:") and sends it to its target, which
// runs its method of that name if it has one. Subclasses offer their action methods
// by overriding `actionMethod`, answering the method for each name they know and
// deferring to their base class for the others.

#include <functional>
#include <string_view>

namespace corvalen {

class NSObject;

// An action method bound to its object; `sender` is the control or menu item that
// sent it, or null.
using ActionMethod = std::function<void(NSObject* sender)>;

class NSObject {
public:
    virtual ~NSObject() = default;

    // The action method named `selector`, if this object has one.
    virtual ActionMethod actionMethod(std::string_view selector);
    bool respondsToSelector(std::string_view selector) { return static_cast<bool>(actionMethod(selector)); }
};

}  // namespace corvalen
