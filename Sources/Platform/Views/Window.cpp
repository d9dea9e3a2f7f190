#include "Platform/Views/Window.h"

#include <algorithm>
#include <cmath>

#include "Platform/Layers/InterfaceClock.h"

namespace corvalen {

namespace {

// Visible windows in the order they were last ordered front, the latest last.
std::vector<NSWindow*>& orderingSequence() {
    static std::vector<NSWindow*> sequence;
    return sequence;
}

NSWindow* currentKey = nullptr;

std::vector<NSWindow*>& existing() {
    static std::vector<NSWindow*> windows;
    return windows;
}

void forget(NSWindow* window) {
    auto& sequence = orderingSequence();
    sequence.erase(std::remove(sequence.begin(), sequence.end(), window), sequence.end());
}

}  // namespace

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
    : styleMask_(styleMask), backing_(backing), deferred_(defer) {
    frame_ = frameRectForContentRect(contentRect);
    contentView_ = NSView::make({0, 0, contentRect.size.width, contentRect.size.height});
    contentView_->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    contentView_->setWindow(this);
    existing().push_back(this);
}

NSWindow::~NSWindow() {
    forget(this);
    std::erase(existing(), this);
    if (currentKey == this) currentKey = nullptr;
    if (contentView_) contentView_->setWindow(nullptr);
}

CGRect NSWindow::contentRectForFrameRect(CGRect frame) const {
    if (!(styleMask_ & NSWindowStyleMask::titled) || (styleMask_ & NSWindowStyleMask::fullSizeContentView))
        return frame;
    return {frame.minX(), frame.minY(), frame.width(), std::max(0.0, frame.height() - titleBarHeight)};
}

CGRect NSWindow::frameRectForContentRect(CGRect content) const {
    if (!(styleMask_ & NSWindowStyleMask::titled) || (styleMask_ & NSWindowStyleMask::fullSizeContentView))
        return content;
    return {content.minX(), content.minY(), content.width(), content.height() + titleBarHeight};
}

void NSWindow::setFrame(CGRect frame, bool) {
    frame_ = frame;
    animations_.stop("frame");
    const CGRect content = contentRect();
    if (contentView_) contentView_->setFrame({0, 0, content.width(), content.height()});
}

void NSWindow::setFrame(CGRect frame, bool display, bool animate) {
    if (!animate) {
        setFrame(frame, display);
        return;
    }
    const CGRect shown = presentedFrame(interface::now());
    const double duration = animationResizeTime(frame);
    setFrame(frame, display);
    animations_.start("frame", shown, frame, duration,
                      CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeInEaseOut));
}

double NSWindow::animationResizeTime(CGRect newFrame) const {
    const double change = std::abs(std::hypot(newFrame.width(), newFrame.height()) -
                                   std::hypot(frame_.width(), frame_.height()));
    return 0.2 * change / 150;
}

void NSWindow::center() {
    auto onScreen = screen();
    if (!onScreen) onScreen = NSScreen::main();
    if (!onScreen) return;
    const CGRect area = onScreen->visibleFrame();
    const double x = area.midX() - frame_.width() / 2;
    const double free = area.height() - frame_.height();
    const double y = std::min(area.minY() + free * 2 / 3, area.maxY() - frame_.height());
    setFrame({x, y, frame_.width(), frame_.height()}, true);
}

std::optional<NSScreen> NSWindow::screen() const {
    std::optional<NSScreen> best;
    double largest = 0;
    for (const NSScreen& candidate : NSScreen::screens()) {
        const CGRect shared = candidate.frame().intersection(frame_);
        const double area = shared.isNull() ? 0 : shared.width() * shared.height();
        if (area > largest) {
            largest = area;
            best = candidate;
        }
    }
    return best;
}

void NSWindow::setContentView(ViewRef view) {
    if (contentView_) contentView_->setWindow(nullptr);
    contentView_ = std::move(view);
    if (!contentView_) return;
    contentView_->removeFromSuperview();
    const CGRect content = contentRect();
    contentView_->setFrame({0, 0, content.width(), content.height()});
    contentView_->autoresizingMask = NSAutoresizingMaskOptions::width | NSAutoresizingMaskOptions::height;
    contentView_->setWindow(this);
}

void NSWindow::setAlphaValue(double alpha) {
    alphaValue_ = alpha;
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
    forget(this);
    orderingSequence().push_back(this);
    isVisible_ = true;
}

void NSWindow::orderFrontRegardless() { orderFront(); }

void NSWindow::orderOut() {
    forget(this);
    isVisible_ = false;
    if (currentKey == this) resignKey();
}

void NSWindow::makeKeyAndOrderFront() {
    orderFront();
    makeKey();
}

void NSWindow::close() {
    if (auto observer = delegate.lock()) observer->windowWillClose(*this);
    orderOut();
}

bool NSWindow::canBecomeKeyWindow() const { return (styleMask_ & NSWindowStyleMask::titled) != 0; }
bool NSWindow::canBecomeMainWindow() const { return canBecomeKeyWindow(); }

bool NSWindow::isKeyWindow() const { return currentKey == this; }

void NSWindow::makeKey() {
    if (currentKey == this || !canBecomeKeyWindow()) return;
    if (currentKey) currentKey->resignKey();
    currentKey = this;
    if (auto observer = delegate.lock()) observer->windowDidBecomeKey(*this);
}

void NSWindow::resignKey() {
    if (currentKey != this) return;
    currentKey = nullptr;
    if (auto observer = delegate.lock()) observer->windowDidResignKey(*this);
}

NSWindow* NSWindow::keyWindow() { return currentKey; }

std::vector<NSWindow*> NSWindow::allWindows() { return existing(); }

std::vector<NSWindow*> NSWindow::orderedWindows() {
    std::vector<NSWindow*> windows(orderingSequence().rbegin(), orderingSequence().rend());
    std::stable_sort(windows.begin(), windows.end(),
                     [](const NSWindow* a, const NSWindow* b) { return a->level > b->level; });
    return windows;
}

void WindowAnimator::setAlphaValue(double alpha) {
    const double shown = window_.presentedAlphaValue(interface::now());
    window_.setAlphaValue(alpha);
    window_.animations_.change("alphaValue", shown, alpha);
}

void WindowAnimator::setFrame(CGRect frame, bool display) {
    const CGRect shown = window_.presentedFrame(interface::now());
    window_.setFrame(frame, display);
    window_.animations_.change("frame", shown, frame);
}

}  // namespace corvalen
