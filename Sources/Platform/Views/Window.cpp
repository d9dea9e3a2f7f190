/*
 * Keeps the application's windows: each owns its frame, content view, level and animations, while
 * shared state at file scope holds every live window in creation order, the visible ones in the
 * order they were last brought front, and the single key window. The ordering calls (orderFront,
 * orderOut, close, miniaturize) update that sequence and call appkit::noteWindows whenever a
 * visible window changes. Key changes go through makeKey and resignKey, which notify appkit and
 * the delegate. Frame and alpha setters change the value at once and stop its animation, and the
 * animated paths read the presented value first. Key events enter through sendEvent, which offers
 * Command keys as key equivalents before the first responder or the window gets them.
 */
#include "Platform/Views/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/AppKit/ApplicationState.h"
#include "Platform/Layers/InterfaceClock.h"
#include "Platform/Views/TextView.h"

namespace corvalen {

namespace {

// Visible windows in the order they were last ordered front, the latest last.
std::vector<NSWindow*>& orderingSequence() {
    static std::vector<NSWindow*> sequence;
    return sequence;
}

// The one window with key status, shared by all windows, or null when there is none; resignKey and
// the destructor clear it when it is their window.
NSWindow* currentKey = nullptr;

// Numbers start at 1 and are never handed out twice, even after a window is destroyed.
int nextWindowNumber() {
    static int last = 0;
    return ++last;
}

// Every live window in construction order: the constructor appends and the destructor removes.
std::vector<NSWindow*>& existing() {
    static std::vector<NSWindow*> windows;
    return windows;
}

// Removes every entry of the window, so orderFront can append it again and still hold it at most
// once.
void forget(NSWindow* window) {
    auto& sequence = orderingSequence();
    sequence.erase(std::remove(sequence.begin(), sequence.end(), window), sequence.end());
}

}  // namespace

// A value outside the four listed keys falls back to the normal level.
int CGWindowLevelForKey(CGWindowLevelKey key) {
    switch (key) {
        case CGWindowLevelKey::desktop: return -2147483623;
        case CGWindowLevelKey::desktopIcon: return -2147483603;
        case CGWindowLevelKey::normal: return NSWindowLevel::normal;
        case CGWindowLevelKey::floating: return NSWindowLevel::floating;
    }
    return NSWindowLevel::normal;
}

NSWindow::NSWindow(CGRect contentRect, unsigned styleMask, NSBackingStoreType backing, bool defer)
    : styleMask_(styleMask), backing_(backing), deferred_(defer), number_(nextWindowNumber()) {
    // The stored frame adds the title bar to a titled window's content, so a 400×300 content rect
    // gives a 400×328 frame.
    frame_ = frameRectForContentRect(contentRect);
    contentView_ = NSView::make({0, 0, contentRect.size.width, contentRect.size.height});
    contentView_->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    contentView_->setWindow(this);
    existing().push_back(this);
}

// Leaves the ordering and window lists first, clears key status through noteKeyWindow without a
// delegate callback, and detaches the content view and field editor so they no longer point at
// this window.
NSWindow::~NSWindow() {
    forget(this);
    std::erase(existing(), this);
    if (isVisible_) appkit::noteWindows();
    if (currentKey == this) {
        currentKey = nullptr;
        appkit::noteKeyWindow(nullptr);
    }
    if (contentView_) contentView_->setWindow(nullptr);
    if (fieldEditor_) fieldEditor_->setWindow(nullptr);
}

CGRect NSWindow::contentRectForFrameRect(CGRect frame) const {
    if (!(styleMask_ & NSWindowStyleMask::titled) || (styleMask_ & NSWindowStyleMask::fullSizeContentView))
        return frame;
    // The origin is bottom left, so the bar comes off the top. A 400-high frame leaves 372, and
    // heights under 28 clamp to 0.
    return {frame.minX(), frame.minY(), frame.width(), std::max(0.0, frame.height() - titleBarHeight)};
}

CGRect NSWindow::frameRectForContentRect(CGRect content) const {
    if (!(styleMask_ & NSWindowStyleMask::titled) || (styleMask_ & NSWindowStyleMask::fullSizeContentView))
        return content;
    return {content.minX(), content.minY(), content.width(), content.height() + titleBarHeight};
}

void NSWindow::setFrame(CGRect frame, bool display) {
    frame_ = frame;
    // Stopping the animation makes the presented frame jump to the new frame. The animated
    // overload reads the presented frame before it calls this.
    animations_.stop("frame");
    const CGRect content = contentRect();
    // The content view stays at the content size, in window coordinates from 0,0.
    if (contentView_) contentView_->setFrame({0, 0, content.width(), content.height()});
    if (isVisible_) appkit::noteWindows();
    if (display && isVisible_) layoutIfNeeded();
}

void NSWindow::layoutIfNeeded() {
    // Held: a view's layout may replace the content view.
    if (auto content = contentView_) content->layoutSubtreeIfNeeded();
}

void NSWindow::setFrame(CGRect frame, bool display, bool animate) {
    if (!animate) {
        setFrame(frame, display);
        return;
    }
    // Read before setFrame stops the running animation, so a change made mid-animation continues
    // from where the window is shown instead of jumping.
    const CGRect shown = presentedFrame(interface::now());
    const double duration = animationResizeTime(frame);
    setFrame(frame, display);
    animations_.start("frame", shown, frame, duration,
                      CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeInEaseOut));
}

double NSWindow::animationResizeTime(CGRect newFrame) const {
    const double change = std::abs(std::hypot(newFrame.width(), newFrame.height()) -
                                   std::hypot(frame_.width(), frame_.height()));
    // From 300×400 (diagonal 500) to 600×800 (diagonal 1000) gives 0.2 × 500 / 150 ≈ 0.67 s. Going
    // from 300×400 to 400×300 keeps the diagonal and takes 0 s.
    return 0.2 * change / 150;
}

void NSWindow::center() {
    auto onScreen = screen();
    if (!onScreen) onScreen = NSScreen::main();
    if (!onScreen) return;
    const CGRect area = onScreen->visibleFrame();
    const double x = area.midX() - frame_.width() / 2;
    const double free = area.height() - frame_.height();
    // Example: an area 900 high from 0 and a frame 300 high leave 600 free, so y = 400 and the top
    // sits 200 below the area's top. If the window is taller than the area, free is negative and
    // the min pins the top to maxY.
    const double y = std::min(area.minY() + free * 2 / 3, area.maxY() - frame_.height());
    setFrame({x, y, frame_.width(), frame_.height()}, true);
}

std::optional<NSScreen> NSWindow::screen() const {
    std::optional<NSScreen> best;
    double largest = 0;
    for (const NSScreen& candidate : NSScreen::screens()) {
        const CGRect shared = candidate.frame().intersection(frame_);
        const double area = shared.isNull() ? 0 : shared.width() * shared.height();
        // Strict > means a window touching no screen gets nullopt. On a tie, the earlier screen in
        // NSScreen::screens() wins.
        if (area > largest) {
            largest = area;
            best = candidate;
        }
    }
    return best;
}

void NSWindow::setContentView(ViewRef view) {
    // The old view is detached first. A null view leaves the window without a content view.
    if (contentView_) contentView_->setWindow(nullptr);
    contentView_ = std::move(view);
    if (!contentView_) return;
    // Taken out of any superview so it is only the window's root.
    contentView_->removeFromSuperview();
    const CGRect content = contentRect();
    contentView_->setFrame({0, 0, content.width(), content.height()});
    contentView_->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    contentView_->setWindow(this);
}

void NSWindow::setLevel(int level) {
    level_ = level;
    if (isVisible_) appkit::noteWindows();
}

void NSWindow::setIgnoresMouseEvents(bool ignores) {
    ignoresMouseEvents_ = ignores;
    if (isVisible_) appkit::noteWindows();
}

void NSWindow::setAlphaValue(double alpha) {
    alphaValue_ = alpha;
    // A direct set cancels a running fade, and the presented alpha becomes the new value at once.
    animations_.stop("alphaValue");
}

WindowAnimator NSWindow::animator() { return WindowAnimator(*this); }

double NSWindow::presentedAlphaValue(double time) const {
    return std::get<double>(animations_.presented("alphaValue", alphaValue_, time));
}

CGRect NSWindow::presentedFrame(double time) const {
    return std::get<CGRect>(animations_.presented("frame", frame_, time));
}

std::shared_ptr<const CABasicAnimation> NSWindow::animation(const std::string& key) const {
    return animations_.animation(key);
}

void NSWindow::orderFront() {
    // Ordering front also un-minimizes. Forget then push_back moves the window to the end of the
    // sequence, which is the front of its level.
    isMiniaturized_ = false;
    forget(this);
    orderingSequence().push_back(this);
    isVisible_ = true;
    appkit::noteWindows();
    layoutIfNeeded();
}

void NSWindow::orderFrontRegardless() { orderFront(); }

void NSWindow::orderOut() {
    forget(this);
    // The exchange means only a visible-to-hidden change calls noteWindows, so ordering out a
    // hidden window notifies no one.
    const bool wasVisible = std::exchange(isVisible_, false);
    if (wasVisible) appkit::noteWindows();
    // A key window that leaves the order gives up key status.
    if (currentKey == this) resignKey();
}

void NSWindow::makeKeyAndOrderFront() {
    orderFront();
    makeKey();
}

void NSWindow::close() {
    // The delegate hears this while the window is still in the order.
    if (auto observer = delegate.lock()) observer->windowWillClose(*this);
    orderOut();
}

void NSWindow::performClose(NSObject*) {
    if (!(styleMask_ & NSWindowStyleMask::closable)) return;
    // Keeps the window alive through close even if the delegate drops its last owner. This needs
    // the window to be owned by a shared_ptr, as make provides.
    auto keepWindow = shared_from_this();
    // Read before close, because orderOut resigns key status.
    const bool wasKey = isKeyWindow();
    close();
    if (!wasKey || !NSApplication::shared().isActive()) return;
    // Walks the windows front to back and gives key status to the first other window that can take
    // it.
    for (NSWindow* next : orderedWindows())
        if (next != this && next->canBecomeKeyWindow()) {
            next->makeKey();
            return;
        }
}

void NSWindow::performMiniaturize(NSObject* sender) {
    if (styleMask_ & NSWindowStyleMask::miniaturizable) miniaturize(sender);
}

void NSWindow::miniaturize(NSObject*) {
    // A hidden window is never marked miniaturized.
    if (!isVisible_) return;
    isMiniaturized_ = true;
    orderOut();
}

void NSWindow::toggleFullScreen(NSObject*) {
    if (styleMask_ & NSWindowStyleMask::fullScreen) {
        styleMask_ &= ~NSWindowStyleMask::fullScreen;
        // Leaving full screen restores the frame that was saved on entering.
        setFrame(frameBeforeFullScreen_, true);
        return;
    }
    const bool eligible = (styleMask_ & NSWindowStyleMask::resizable) ||
                          (collectionBehavior & NSWindowCollectionBehavior::fullScreenPrimary);
    const auto onScreen = screen();
    // The window must be resizable or a full-screen primary, must not be an auxiliary, and must
    // lie on some screen.
    if (!eligible || (collectionBehavior & NSWindowCollectionBehavior::fullScreenAuxiliary) || !onScreen)
        return;
    frameBeforeFullScreen_ = frame_;
    styleMask_ |= NSWindowStyleMask::fullScreen;
    setFrame(onScreen->frame(), true);
}

bool NSWindow::canBecomeKeyWindow() const { return (styleMask_ & NSWindowStyleMask::titled) != 0; }
bool NSWindow::canBecomeMainWindow() const { return canBecomeKeyWindow(); }

bool NSWindow::isKeyWindow() const { return currentKey == this; }

void NSWindow::makeKey() {
    // Does nothing for the current key window or for a window that cannot take key status.
    if (currentKey == this || !canBecomeKeyWindow()) return;
    // The old key window resigns first, so its delegate hears the resign before the new window's
    // delegate hears become.
    if (currentKey) currentKey->resignKey();
    currentKey = this;
    appkit::noteKeyWindow(this);
    if (auto observer = delegate.lock()) observer->windowDidBecomeKey(*this);
}

void NSWindow::resignKey() {
    // Only the key window can resign; for any other window this does nothing.
    if (currentKey != this) return;
    currentKey = nullptr;
    appkit::noteKeyWindow(nullptr);
    if (auto observer = delegate.lock()) observer->windowDidResignKey(*this);
}

NSWindow* NSWindow::keyWindow() { return currentKey; }

std::vector<NSWindow*> NSWindow::allWindows() { return existing(); }

std::vector<NSWindow*> NSWindow::orderedWindows() {
    // Reversed so the latest window ordered front comes first, and the stable sort by descending
    // level keeps that order within a level. Example: a sequence of A(0), B(3), C(0) gives B, C,
    // A.
    std::vector<NSWindow*> windows(orderingSequence().rbegin(), orderingSequence().rend());
    std::stable_sort(windows.begin(), windows.end(),
                     [](const NSWindow* a, const NSWindow* b) { return a->level_ > b->level_; });
    return windows;
}

void WindowAnimator::setAlphaValue(double alpha) {
    // Read before setAlphaValue stops the old animation, so the change runs from the alpha being
    // shown.
    const double shown = window_.presentedAlphaValue(interface::now());
    window_.setAlphaValue(alpha);
    window_.animations_.change("alphaValue", shown, alpha);
}

void WindowAnimator::setFrame(CGRect frame, bool display) {
    const CGRect shown = window_.presentedFrame(interface::now());
    window_.setFrame(frame, display);
    window_.animations_.change("frame", shown, frame);
}

NSResponder* NSWindow::firstResponder() const {
    auto responder = firstResponder_.lock();
    // A view that left the window since no longer answers for it.
    return responder && responder->window() == this ? responder.get() : nullptr;
}

// Returns true at once if the responder is already first. Refuses non-views and views of other
// windows, and stops if the current responder will not resign. Null clears the first responder and
// returns true. A view that does not accept is left out, with no first responder, and the call
// returns false.
bool NSWindow::makeFirstResponder(NSResponder* responder) {
    NSResponder* current = firstResponder();
    if (responder == current) return true;
    auto* view = dynamic_cast<NSView*>(responder);
    if (responder && (!view || view->window() != this)) return false;
    if (current && !current->resignFirstResponder()) return false;
    firstResponder_.reset();
    if (!view || !view->acceptsFirstResponder()) return !view;
    // Set first, so that a responder that hands over to another (a text field to the
    // field editor) in becomeFirstResponder leaves that one in place.
    auto keepAlive = view->shared_from_this();
    firstResponder_ = keepAlive;
    if (view->becomeFirstResponder()) return true;
    // Cleared only if it is still this view, so a view that handed over in becomeFirstResponder
    // keeps its successor in place.
    if (firstResponder_.lock() == keepAlive) firstResponder_.reset();
    return false;
}

NSTextView* NSWindow::fieldEditor(bool createFlag, const NSView*) {
    // One editor per window, made lazily; the second argument is not read.
    if (!fieldEditor_ && createFlag) {
        fieldEditor_ = NSTextView::make();
        fieldEditor_->isFieldEditor = true;
        fieldEditor_->setWindow(this);
    }
    return fieldEditor_.get();
}

void NSWindow::sendEvent(const NSEvent& event) {
    // Keeps the window alive while handlers that may close it run.
    auto keepWindow = shared_from_this();
    const bool keyDownEvent = event.type() == NSEventType::keyDown;
    if (keyDownEvent && (event.modifierFlags() & NSEventModifierFlags::command) &&
        performKeyEquivalent(event))
        return;
    auto* view = dynamic_cast<NSView*>(firstResponder());
    // With no view as first responder the window itself takes the event, and its keyDown tries the
    // key equivalents.
    NSResponder* responder = view ? static_cast<NSResponder*>(view) : this;
    // Keeps the view alive while it handles the event.
    auto keepView = view ? view->shared_from_this() : nullptr;
    switch (event.type()) {
        case NSEventType::keyDown: responder->keyDown(event); break;
        case NSEventType::keyUp: responder->keyUp(event); break;
        case NSEventType::flagsChanged: responder->flagsChanged(event); break;
        default: break;
    }
}

// The end of the responder chain: a key no view handled is offered to the content view's key
// equivalents.
void NSWindow::keyDown(const NSEvent& event) { performKeyEquivalent(event); }

bool NSWindow::performKeyEquivalent(const NSEvent& event) {
    // False when there is no content view.
    return contentView_ && contentView_->performKeyEquivalent(event);
}

}  // namespace corvalen
