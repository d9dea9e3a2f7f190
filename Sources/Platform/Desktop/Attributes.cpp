/*
 * Serves accessibility attribute reads, writes, actions and hit tests over the simulated desktop's
 * State, keyed by ElementKey (system-wide, application, window or child). Each public entry except
 * windowNumber first checks reachability, then dispatches on the element's kind to a helper that
 * answers by attribute name and reports unknown names as attributeUnsupported. Writes and presses
 * go through State's own operations (writeFrame, setMinimized, activate, close and the like), so
 * their side effects stay inside State.
 */
#include "Platform/Desktop/Attributes.h"

#include <optional>
#include <set>

#include "Platform/AX/AXValue.h"
#include "Platform/AX/Accessibility.h"

namespace corvalen::desktop {

namespace {

AttributeAnswer answer(CFTypeRef value) { return {AXError::success, std::move(value)}; }
// Elements are handed out as AXUIElement values built from their key, not as the records
// themselves.
AttributeAnswer answer(ElementKey key) { return answer(AXUIElement::make(key).cfValue()); }
AttributeAnswer answer(const std::vector<ElementKey>& keys) {
    CFTypeRef::Array elements;
    for (const ElementKey& key : keys) elements.push_back(AXUIElement::make(key).cfValue());
    return answer(CFTypeRef(std::move(elements)));
}
AttributeAnswer answer(CGPoint point) { return answer(AXValueCreate(point)); }
AttributeAnswer answer(CGSize size) { return answer(AXValueCreate(size)); }
AttributeAnswer failed(AXError error) { return {error, nullptr}; }

// A spec field left empty answers noValue, as for an attribute the element has but without a
// value.
AttributeAnswer optionalText(const std::optional<std::string>& text) {
    return text ? answer(*text) : failed(AXError::noValue);
}

ElementKey keyOf(const Window& window) { return {ElementKind::window, window.pid, window.serial}; }
ElementKey keyOf(const Child& child) { return {ElementKind::child, child.pid, child.serial}; }

std::vector<ElementKey> childKeys(State& state, const std::vector<uint64_t>& serials) {
    std::vector<ElementKey> keys;
    for (uint64_t serial : serials)
        if (Child* child = state.child(serial)) keys.push_back(keyOf(*child));
    return keys;
}

// Keeps windowsOf order but leaves out windows State does not list, so they are absent from both
// AXWindows and AXChildren.
std::vector<ElementKey> listedWindows(State& state, int32_t pid) {
    std::vector<ElementKey> keys;
    for (uint64_t serial : state.windowsOf(pid)) {
        const Window& window = state.windows.at(serial);
        if (state.isListed(window)) keys.push_back(keyOf(window));
    }
    return keys;
}

// Application-level children, such as the menu bar, share one list across all apps and are
// filtered here by pid.
std::vector<uint64_t> appLevelChildren(State& state, int32_t pid) {
    std::vector<uint64_t> serials;
    for (uint64_t serial : state.appChildren)
        if (state.children.at(serial).pid == pid) serials.push_back(serial);
    return serials;
}

// When an app has several children with the role, the first one wins.
std::optional<uint64_t> appChildWithRole(State& state, int32_t pid, std::string_view role) {
    for (uint64_t serial : appLevelChildren(state, pid))
        if (state.children.at(serial).role == role) return serial;
    return std::nullopt;
}

// The subrole matches the attribute name: AXCloseButton looks for an AXButton whose subrole is
// AXCloseButton.
std::optional<uint64_t> buttonWithSubrole(State& state, const Window& window, std::string_view subrole) {
    for (uint64_t serial : window.children) {
        const Child& child = state.children.at(serial);
        if (child.role == "AXButton" && child.subrole == subrole) return serial;
    }
    return std::nullopt;
}

bool isBoolean(const CFTypeRef& value) { return CFGetTypeID(value) == CFBooleanGetTypeID(); }

bool isFocusedWindow(State& state, const Window& window) {
    App* app = state.app(window.pid);
    return app && app->focusedWindow == window.serial;
}

AttributeAnswer applicationAttribute(State& state, App& app, std::string_view name) {
    if (name == "AXRole") return answer(std::string("AXApplication"));
    if (name == "AXTitle") return answer(app.setup.name);
    if (name == "AXWindows") return answer(listedWindows(state, app.pid));
    if (name == "AXFrontmost") return answer(state.frontmost == app.pid);
    if (name == "AXHidden") return answer(app.hidden);
    // Both names answer the same window; a focused window that is missing or not listed answers
    // noValue.
    if (name == "AXFocusedWindow" || name == "AXMainWindow") {
        Window* focused = state.window(app.focusedWindow);
        if (!focused || !state.isListed(*focused)) return failed(AXError::noValue);
        return answer(keyOf(*focused));
    }
    // Listed windows come first, then the app's application-level children.
    if (name == "AXChildren") {
        std::vector<ElementKey> children = listedWindows(state, app.pid);
        for (ElementKey key : childKeys(state, appLevelChildren(state, app.pid))) children.push_back(key);
        return answer(children);
    }
    if (name == "AXMenuBar") {
        auto menuBar = appChildWithRole(state, app.pid, "AXMenuBar");
        if (!menuBar) return failed(AXError::noValue);
        return answer(keyOf(state.children.at(*menuBar)));
    }
    return failed(AXError::attributeUnsupported);
}

AttributeAnswer windowAttribute(State& state, Window& window, std::string_view name, double now) {
    const WindowSpec& setup = window.setup;
    if (name == "AXRole") return optionalText(setup.role);
    if (name == "AXSubrole") return optionalText(setup.subrole);
    if (name == "AXTitle") return answer(setup.title);
    if (name == "AXIdentifier") return optionalText(setup.identifier);
    // Position and size come from readFrame at the caller's time rather than from the spec's frame
    // directly.
    if (name == "AXPosition") return answer(state.readFrame(window, now).origin);
    if (name == "AXSize") return answer(state.readFrame(window, now).size);
    if (name == "AXMinimized") return answer(setup.minimized);
    if (name == "AXFullScreen") return answer(setup.fullScreen);
    if (name == "AXModal") return answer(setup.modal);
    // Main means the app's focused window; Focused also needs the app to be frontmost, so a
    // background app's focused window is main but not focused.
    if (name == "AXMain") return answer(isFocusedWindow(state, window));
    if (name == "AXFocused") return answer(isFocusedWindow(state, window) && state.frontmost == window.pid);
    if (name == "AXChildren") return answer(childKeys(state, window.children));
    // An application's key carries serial 0.
    if (name == "AXParent") return answer(ElementKey{ElementKind::application, window.pid, 0});
    // Each button attribute is looked up among the window's own children; a window without such a
    // button answers noValue.
    for (std::string_view button :
         {"AXCloseButton", "AXMinimizeButton", "AXZoomButton", "AXDefaultButton", "AXCancelButton"}) {
        if (name != button) continue;
        auto serial = buttonWithSubrole(state, window, button);
        if (!serial) return failed(AXError::noValue);
        return answer(keyOf(state.children.at(*serial)));
    }
    return failed(AXError::attributeUnsupported);
}

AttributeAnswer childAttribute(State& state, Child& child, std::string_view name) {
    // Custom attributes set on the child take precedence over the built-in names, even AXRole.
    if (auto custom = child.attributes.find(std::string(name)); custom != child.attributes.end())
        return answer(custom->second);
    if (name == "AXRole") return answer(child.role);
    if (name == "AXSubrole") return optionalText(child.subrole);
    if (name == "AXEnabled") return answer(child.enabled);
    if (name == "AXParent") return answer(child.parent);
    // AXTabs is an alias of AXChildren only for tab groups.
    if (name == "AXChildren" || (name == "AXTabs" && child.role == "AXTabGroup"))
        return answer(childKeys(state, child.children));
    // A window serial of 0 means the child belongs to no window, so AXWindow is unsupported there.
    if (name == "AXWindow" && child.window != 0)
        return answer(ElementKey{ElementKind::window, child.pid, child.window});
    // A child without a frame reports no position or size.
    if (child.frame && name == "AXPosition") return answer(child.frame->origin);
    if (child.frame && name == "AXSize") return answer(child.frame->size);
    return failed(AXError::attributeUnsupported);
}

AXError setWindowAttribute(State& state, Window& window, std::string_view name, const CFTypeRef& value,
                           double now) {
    if (name == "AXPosition") {
        CGPoint point;
        if (!AXValueGetValue(value, point)) return AXError::illegalArgument;
        state.writeFrame(window, point, std::nullopt, now);
        return AXError::success;
    }
    if (name == "AXSize") {
        CGSize size;
        if (!AXValueGetValue(value, size)) return AXError::illegalArgument;
        // The size is parsed before resizability is checked, so a malformed value on a fixed-size
        // window answers illegalArgument.
        if (!window.setup.resizable) return AXError::attributeUnsupported;
        state.writeFrame(window, std::nullopt, size, now);
        return AXError::success;
    }
    // The remaining attributes take booleans; a non-boolean answers attributeUnsupported here,
    // where the application setter answers illegalArgument.
    if (!isBoolean(value)) return AXError::attributeUnsupported;
    bool flag = value == CFTypeRef(true);
    if (name == "AXMinimized") {
        state.setMinimized(window, flag);
        return AXError::success;
    }
    if (name == "AXMain" || name == "AXFocused") {
        // Setting false is accepted and does nothing.
        if (flag) state.raiseAndFocus(window);
        return AXError::success;
    }
    if (name == "AXFullScreen") {
        state.setFullScreen(window, flag);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError setApplicationAttribute(State& state, App& app, std::string_view name, const CFTypeRef& value) {
    // The name is checked before the type, so an unknown name with a bad value answers
    // attributeUnsupported.
    if (name != "AXFrontmost" && name != "AXHidden") return AXError::attributeUnsupported;
    if (!isBoolean(value)) return AXError::illegalArgument;
    bool flag = value == CFTypeRef(true);
    // Setting AXFrontmost to false is accepted without effect, while AXHidden applies either way.
    if (name == "AXFrontmost" && flag) state.activate(app);
    if (name == "AXHidden") state.setHidden(app, flag);
    return AXError::success;
}

AXError pressButton(State& state, Child& button) {
    Window* window = state.window(button.window);
    // A button pressed after its window has closed answers invalidUIElement.
    if (!window || !window->open) return AXError::invalidUIElement;
    if (!button.enabled) return AXError::cannotComplete;
    if (button.subrole == "AXMinimizeButton") {
        state.setMinimized(*window, true);
        return AXError::success;
    }
    if (button.subrole == "AXZoomButton") {
        // The frame becomes topLeft of the visible frame of the display holding the window; with
        // no such display, the frame stays as it is but the resize is still posted.
        const Display* display = state.displayOf(window->setup.frame);
        if (display) window->setup.frame = state.topLeft(display->visibleFrame);
        state.postForWindow(*window, "AXWindowResized");
        return AXError::success;
    }
    // Close, default and cancel all dismiss the window.
    state.close(*window, true);
    return AXError::success;
}

// Menu items, Dock items and buttons take a press; one that opens a window does so.
AXError pressPart(State& state, Child& part) {
    // opensWindow makes any role pressable; a Dock item both opens its window, if it has one, and
    // runs pressDockItem.
    static const std::set<std::string_view> pressable{"AXMenuItem", "AXMenuBarItem", "AXDockItem",
                                                      "AXButton"};
    if (!part.opensWindow && !pressable.contains(part.role)) return AXError::actionUnsupported;
    if (!part.enabled) return AXError::cannotComplete;
    if (part.opensWindow) state.openWindowOf(part);
    if (part.role == "AXDockItem") state.pressDockItem(part);
    return AXError::success;
}

// Searches from the last serial back, descending into the first child whose frame holds the point
// and returning its deepest hit, or that child itself when none of its children hold the point.
const Child* deepestAt(State& state, const std::vector<uint64_t>& serials, CGPoint point) {
    for (auto serial = serials.rbegin(); serial != serials.rend(); ++serial) {
        const Child& child = state.children.at(*serial);
        if (!child.frame || !child.frame->contains(point)) continue;
        const Child* deeper = deepestAt(state, child.children, point);
        return deeper ? deeper : &child;
    }
    return nullptr;
}

}  // namespace

// The system-wide element is always reachable. Any other element needs its app to be running; a
// window must be open, and a child must exist and, when it belongs to a window, that window must
// be open. For example, a child of a closed window answers invalidUIElement, while a quit app
// answers cannotComplete.
AXError reachability(State& state, const ElementKey& element) {
    if (element.kind == ElementKind::systemWide) return AXError::success;
    App* app = state.app(element.pid);
    if (!app || !app->running) return AXError::cannotComplete;
    if (element.kind == ElementKind::window) {
        Window* window = state.window(element.serial);
        if (!window || !window->open) return AXError::invalidUIElement;
    }
    if (element.kind == ElementKind::child) {
        Child* child = state.child(element.serial);
        if (!child) return AXError::invalidUIElement;
        Window* window = state.window(child->window);
        if (child->window != 0 && (!window || !window->open)) return AXError::invalidUIElement;
    }
    return AXError::success;
}

AttributeAnswer copyAttribute(State& state, const ElementKey& element, std::string_view name, double now) {
    // Once reachability succeeds, the dereferences below cannot meet a missing app, window or
    // child.
    if (AXError error = reachability(state, element); error != AXError::success) return failed(error);
    switch (element.kind) {
        case ElementKind::systemWide:
            // With no frontmost app (0), the system-wide focused application answers noValue.
            if (name == "AXFocusedApplication" && state.frontmost != 0)
                return answer(ElementKey{ElementKind::application, state.frontmost, 0});
            return failed(name == "AXFocusedApplication" ? AXError::noValue : AXError::attributeUnsupported);
        case ElementKind::application: return applicationAttribute(state, *state.app(element.pid), name);
        case ElementKind::window: return windowAttribute(state, *state.window(element.serial), name, now);
        case ElementKind::child: return childAttribute(state, *state.child(element.serial), name);
    }
    // Reached only for a kind outside the switch.
    return failed(AXError::failure);
}

AXError setAttribute(State& state, const ElementKey& element, std::string_view name, const CFTypeRef& value,
                     double now) {
    if (AXError error = reachability(state, element); error != AXError::success) return error;
    switch (element.kind) {
        case ElementKind::application:
            return setApplicationAttribute(state, *state.app(element.pid), name, value);
        case ElementKind::window:
            return setWindowAttribute(state, *state.window(element.serial), name, value, now);
        case ElementKind::systemWide:
        // Children and the system-wide element take no writes.
        case ElementKind::child: return AXError::attributeUnsupported;
    }
    return AXError::failure;
}

// Follows the names setAttribute accepts, except that AXSize follows resizable; children and the
// system-wide element answer false with success.
std::pair<AXError, bool> isAttributeSettable(State& state, const ElementKey& element, std::string_view name) {
    if (AXError error = reachability(state, element); error != AXError::success) return {error, false};
    if (element.kind == ElementKind::application)
        return {AXError::success, name == "AXFrontmost" || name == "AXHidden"};
    if (element.kind != ElementKind::window) return {AXError::success, false};
    const Window& window = *state.window(element.serial);
    if (name == "AXSize") return {AXError::success, window.setup.resizable};
    return {AXError::success, name == "AXPosition" || name == "AXMinimized" || name == "AXMain" ||
                                  name == "AXFocused" || name == "AXFullScreen"};
}

AXError performAction(State& state, const ElementKey& element, std::string_view action) {
    if (AXError error = reachability(state, element); error != AXError::success) return error;
    // Only windows raise and only children press; any other pairing answers actionUnsupported.
    if (element.kind == ElementKind::window && action == "AXRaise") {
        state.raiseAndFocus(*state.window(element.serial));
        return AXError::success;
    }
    if (element.kind == ElementKind::child && action == "AXPress") {
        Child& child = *state.child(element.serial);
        // A button that belongs to a window acts on that window; every other part goes through
        // pressPart.
        if (child.role == "AXButton" && child.window != 0) return pressButton(state, child);
        return pressPart(state, child);
    }
    return AXError::actionUnsupported;
}

// Skips reachability: a window that is no longer open still answers its number while State can
// find it.
std::pair<AXError, uint32_t> windowNumber(State& state, const ElementKey& element) {
    if (element.kind != ElementKind::window) return {AXError::illegalArgument, 0};
    Window* window = state.window(element.serial);
    if (!window) return {AXError::invalidUIElement, 0};
    if (!window->setup.reportsNumber) return {AXError::failure, 0};
    // A reportedNumber in the spec overrides the window's own number; with reportsNumber false,
    // the call answers failure.
    return {AXError::success, window->setup.reportedNumber.value_or(window->number)};
}

std::pair<AXError, ElementKey> elementAtPosition(State& state, const ElementKey& within, CGPoint point) {
    if (AXError error = reachability(state, within); error != AXError::success) return {error, {}};
    // The system-wide element hit-tests every app; any other element restricts the search to its
    // own pid.
    bool anyApp = within.kind == ElementKind::systemWide;
    std::vector<uint64_t> parts;
    for (uint64_t serial : state.appChildren)
        if (anyApp || state.children.at(serial).pid == within.pid) parts.push_back(serial);
    // Application-level parts are tested before any window, so they win over windows beneath them.
    if (const Child* part = deepestAt(state, parts, point)) return {AXError::success, keyOf(*part)};
    // The first on-screen window in zOrder whose frame holds the point wins; the window's own
    // children are not searched.
    for (uint64_t serial : state.zOrder) {
        const Window& window = state.windows.at(serial);
        if ((anyApp || window.pid == within.pid) && state.isOnScreen(window) &&
            window.setup.frame.contains(point))
            return {AXError::success, keyOf(window)};
    }
    return {AXError::noValue, {}};
}

}  // namespace corvalen::desktop
