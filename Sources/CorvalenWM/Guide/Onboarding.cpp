/*
 * Runs the first-run guide's single window. show builds the window once and then calls go, which
 * rebuilds the page for a step, cross-fades it into the stage, refreshes the footer and resizes
 * the window. goNext and goBack move by one raw Step value, and the footer buttons reach them
 * through actionMethod, which maps selector strings to member functions. While the practice step
 * shows, noted ticks checklist rows from real hotkey actions. Each go stops the Accessibility poll
 * that the access page starts. Finishing stores doneKey and hides the window, while closing it
 * reports onClose on a later main-queue turn.
 */
#include "CorvalenWM/Onboarding.h"

#include <algorithm>

#include "Platform/AX/Accessibility.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"
#include "Platform/Views/AccessibilityDisplay.h"
#include "Platform/Views/AnimationContext.h"
#include "Platform/Views/StackView.h"

namespace corvalen {

namespace {

constexpr unsigned guideStyle =
    NSWindowStyleMask::titled | NSWindowStyleMask::closable | NSWindowStyleMask::fullSizeContentView;
constexpr double dotSize = 7;

// The practice row a hotkey action ticks; none for those the checklist leaves out.
std::optional<std::string> rowKey(const KeyAction& action) {
    using Kind = KeyAction::Kind;
    // Each string must equal the key of a PracticeItem that practiceRows produced, or noted finds
    // no row and ignores the action.
    switch (action.kind()) {
        case Kind::focus: return "focus";
        case Kind::move: return "move";
        // Growing and shrinking share one "size" row, so either of them ticks it.
        case Kind::grow:
        case Kind::shrink: return "size";
        case Kind::spotlight: return "focusMode";
        case Kind::normalize: return "tidy";
        case Kind::switchSpace:
        case Kind::sendToSpace: return "space";
        case Kind::launcher: return "summon";
        case Kind::help: return "help";
        case Kind::resizeMode:
        case Kind::resizeAlong:
        case Kind::close:
        case Kind::hide: return std::nullopt;
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

}  // namespace

// Accepts 0 through finish's raw value of 3, so -1 or 4 gives nullopt.
std::optional<Onboarding::Step> Onboarding::stepFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > static_cast<int>(Step::finish)) return std::nullopt;
    return static_cast<Step>(rawValue);
}

// The practice step is the widest because the desk and the checklist sit side by side.
// practiceDeskWidth and boundingArea's last fallback read this size too.
CGSize Onboarding::size(Step step) {
    switch (step) {
        case Step::welcome:
        case Step::access: return {760, 560};
        case Step::practice: return {1300, 760};
        case Step::finish: return {600, 540};
    }
    return {760, 560};
}

// Token is private, so every guide is made here and owned by a shared_ptr, which the many
// weak_from_this calls depend on.
std::shared_ptr<Onboarding> Onboarding::make(std::shared_ptr<HotkeyTap> tap, std::shared_ptr<Tiler> tiler) {
    return std::make_shared<Onboarding>(Token{}, std::move(tap), std::move(tiler));
}

Onboarding::Onboarding(Token, std::shared_ptr<HotkeyTap> hotkeys, std::shared_ptr<Tiler> owner)
    : tap(std::move(hotkeys)), tiler(std::move(owner)) {}

// Stops the repeating poll so that its closure stops firing once the guide is gone.
Onboarding::~Onboarding() { stopTrustPoll(); }

// The map is built on each lookup. Selectors it lacks fall back to NSObject. The returned closure
// ignores the sender and calls the member on this guide.
ActionMethod Onboarding::actionMethod(std::string_view selector) {
    const std::map<std::string_view, void (Onboarding::*)()> methods{
        {"goNext:", &Onboarding::goNext},
        {"goBack:", &Onboarding::goBack},
        {"requestAccess:", &Onboarding::requestAccess},
        {"resetPlayground:", &Onboarding::resetPlayground},
        {"customizeShortcuts:", &Onboarding::customizeShortcuts},
        {"allowPreviews:", &Onboarding::allowPreviews},
    };
    auto method = methods.find(selector);
    if (method == methods.end()) return NSObject::actionMethod(selector);
    return [this, body = method->second](NSObject*) { (this->*body)(); };
}

// The window is built on first use. It is centred only when hidden, so a guide that is already up
// stays where the user dragged it. go runs unanimated and rebuilds the page even when the step is
// unchanged.
void Onboarding::show(Step at) {
    if (!window) makeWindow();
    if (!window->isVisible()) window->center();
    NSApplication::shared().activateIgnoringOtherApps(true);
    window->makeKeyAndOrderFront();
    go(at, false);
}

// The window starts at 760×560, which is size(welcome). Because it is not released on close, a
// later show can reuse it. The weak delegate is what routes windowWillClose here.
void Onboarding::makeWindow() {
    window = NSWindow::make({0, 0, 760, 560}, guideStyle, NSBackingStoreType::buffered, false);
    window->titlebarAppearsTransparent = true;
    window->titleVisibility = NSWindowTitleVisibility::hidden;
    window->isMovableByWindowBackground = true;
    window->isReleasedWhenClosed = false;
    window->delegate = weak_from_this();
    window->title = "Welcome to CorvalenWM";

    auto content = NSVisualEffectView::make();
    content->material = NSVisualEffectMaterial::underWindowBackground;
    content->blendingMode = NSVisualEffectBlendingMode::behindWindow;
    content->state = NSVisualEffectState::active;
    window->setContentView(content);

    dots->spacing = 8;
    // One dot per Step. updateFooter lights the dot whose index equals the step's raw value.
    for (int index = 0; index < 4; ++index) {
        auto dot = NSView::make();
        dot->setWantsLayer(true);
        // A radius of half dotSize turns each 7-point square into a circle.
        dot->layer()->setCornerRadius(3.5);
        dot->translatesAutoresizingMaskIntoConstraints = false;
        NSLayoutConstraint::activate({dot->widthAnchor().constraintEqualToConstant(dotSize),
                                      dot->heightAnchor().constraintEqualToConstant(dotSize)});
        dots->addArrangedSubview(dot);
    }
    // Both buttons target this guide weakly, and their selector strings are resolved by
    // actionMethod.
    for (auto& [button, selector] : {std::pair{back, "goBack:"}, std::pair{next, "goNext:"}}) {
        button->target = weak_from_this();
        button->action = selector;
        button->bezelStyle = NSBezelStyle::rounded;
        button->controlSize = NSControlSize::large;
        button->translatesAutoresizingMaskIntoConstraints = false;
    }
    // Return activates the forward button.
    next->keyEquivalent = std::string(1, '\r');
    stage->translatesAutoresizingMaskIntoConstraints = false;
    dots->translatesAutoresizingMaskIntoConstraints = false;
    for (const ViewRef& view : std::initializer_list<ViewRef>{stage, dots, back, next})
        content->addSubview(view);
    // The stage fills the content view inset by stageInset on the top and sides, and ends 20
    // points above the forward button. The dots and Back line up on the button's centre.
    NSLayoutConstraint::activate({
        stage->topAnchor().constraint(content->topAnchor(), stageInset),
        stage->leadingAnchor().constraint(content->leadingAnchor(), stageInset),
        stage->trailingAnchor().constraint(content->trailingAnchor(), -stageInset),
        stage->bottomAnchor().constraint(next->topAnchor(), -20),
        dots->leadingAnchor().constraint(content->leadingAnchor(), 32),
        dots->centerYAnchor().constraint(next->centerYAnchor()),
        next->trailingAnchor().constraint(content->trailingAnchor(), -28),
        next->bottomAnchor().constraint(content->bottomAnchor(), -26),
        back->trailingAnchor().constraint(next->leadingAnchor(), -10),
        back->centerYAnchor().constraint(next->centerYAnchor()),
    });
}

// Works whether or not a timer is running. Emptying the optional lets accessView store a fresh
// timer on its next visit.
void Onboarding::stopTrustPoll() {
    if (trustTimer) trustTimer->invalidate();
    trustTimer.reset();
}

// The poll is stopped first so the access page's timer cannot outlive its step. step is set before
// the page is built because accessView's first check reads guide->step, and updateFooter reads it
// afterwards.
void Onboarding::go(Step to, bool animated) {
    stopTrustPoll();
    step = to;
    ViewRef built;
    switch (to) {
        case Step::welcome: built = welcomeView(); break;
        case Step::access: built = accessView(); break;
        case Step::practice: built = practiceView(); break;
        case Step::finish: built = finishView(); break;
    }
    swap(built, animated);
    updateFooter();
    resizeWindow(size(to), animated);
}

// The old subviews are collected before the new page is added, so the new page is never among
// those removed. The page stays centred and no wider than the stage.
void Onboarding::swap(const ViewRef& page, bool animated) {
    const std::vector<ViewRef> old = stage->subviews();
    page->translatesAutoresizingMaskIntoConstraints = false;
    stage->addSubview(page);
    NSLayoutConstraint::activate({
        page->centerXAnchor().constraint(stage->centerXAnchor()),
        page->centerYAnchor().constraint(stage->centerYAnchor()),
        page->widthAnchor().constraintLessThanOrEqual(stage->widthAnchor()),
    });
    // Without animation, or under Reduce Motion, the old pages go at once.
    if (!animated || AccessibilityDisplay::shouldReduceMotion()) {
        for (const ViewRef& view : old) view->removeFromSuperview();
        return;
    }
    // The new page starts transparent and fades in while the old ones fade out over swapDuration.
    page->setAlphaValue(0);
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext& context) {
            context.duration = swapDuration;
            context.timingFunction = CAMediaTimingFunction(0.2, 0.9, 0.3, 1.0);
            page->animator().setAlphaValue(1);
            for (const ViewRef& view : old) view->animator().setAlphaValue(0);
        },
        [old] {
            for (const ViewRef& view : old) view->removeFromSuperview();
        });
}

void Onboarding::resizeWindow(CGSize wanted, bool animated) {
    // Does nothing without a window or when the frame already has the wanted size.
    if (!window || window->frame().size == wanted) return;
    const CGRect frame = window->frame();
    const CGRect area = boundingArea();
    const double width = std::min(wanted.width, area.width()),
                 height = std::min(wanted.height, area.height());
    // Centred on half the size asked for, then kept inside the area.
    double x = frame.midX() - wanted.width / 2, y = frame.midY() - wanted.height / 2;
    // Example: midX 1000, wanted 1300×760, area 0–1440 wide. width 1300, x = 1000 − 650 = 350,
    // then min(350, 1440 − 1300) = 140, so the window slides left to fit.
    x = std::min(std::max(x, area.minX()), area.maxX() - width);
    y = std::min(std::max(y, area.minY()), area.maxY() - height);
    window->setFrame({x, y, width, height}, true, animated && !AccessibilityDisplay::shouldReduceMotion());
}

CGRect Onboarding::boundingArea() const {
    std::optional<NSScreen> screen = window ? window->screen() : std::nullopt;
    if (!screen) screen = NSScreen::main();
    if (screen) return screen->visibleFrame();
    // With neither screen nor window, a practice-sized rectangle at the origin stands in as the
    // area.
    return window ? window->frame() : CGRect{{0, 0}, size(Step::practice)};
}

void Onboarding::updateFooter() {
    // Layer colours are set as fixed values, so each one is resolved against the window's current
    // appearance when the footer is refreshed.
    const NSAppearance shown =
        window ? window->contentView()->effectiveAppearance() : NSAppearance::current();
    const auto& pageDots = dots->arrangedSubviews();
    for (std::size_t index = 0; index < pageDots.size(); ++index) {
        // Example: practice (raw 2) lights the third dot.
        const bool lit = static_cast<int>(index) == static_cast<int>(step);
        pageDots[index]->layer()->setBackgroundColor(
            (lit ? NSColor::controlAccentColor() : NSColor::tertiaryLabelColor()).resolved(shown));
    }
    back->setHidden(step == Step::welcome);
    // Re-enabled on every call. Only the access step holds it off until the process is trusted,
    // and the access page's poll enables it later.
    next->isEnabled = true;
    switch (step) {
        case Step::welcome: next->title = "Get Started"; break;
        case Step::access:
            next->title = "Continue";
            next->isEnabled = AXIsProcessTrusted();
            break;
        case Step::practice:
            // Matches noted: Continue once every row has been practiced, Skip for Now before that.
            next->title = practiced.size() >= practiceRows.size() ? "Continue" : "Skip for Now";
            break;
        case Step::finish: next->title = "Start Using Corvalen"; break;
    }
}

void Onboarding::goNext() {
    // Before the last step this advances one raw value with animation. Only finish records
    // completion.
    if (step != Step::finish) return go(static_cast<Step>(static_cast<int>(step) + 1), true);
    UserDefaults::standard().set(CFTypeRef(true), doneKey);
    // Hidden, not closed: the close path is for a guide left unfinished.
    window->orderOut();
    if (onClose) onClose();
}

void Onboarding::goBack() {
    // No-op on the first step, where Back is hidden anyway.
    if (step == Step::welcome) return;
    go(static_cast<Step>(static_cast<int>(step) - 1), true);
}

void Onboarding::noted(const KeyAction& action) {
    // Actions count only while the practice step is up in a visible window.
    if (!window || !window->isVisible() || step != Step::practice) return;
    auto key = rowKey(action);
    // A row already practiced is skipped, so each row pops once. practiced survives revisits, and
    // practiceView redraws those ticks without animation.
    if (!key || practiced.contains(*key)) return;
    auto row = practiceRows.find(*key);
    if (row == practiceRows.end()) return;
    practiced.insert(*key);
    row->second->markDone(true);
    // Same rule as updateFooter, applied at once without rebuilding the footer.
    if (practiced.size() >= practiceRows.size()) next->title = "Continue";
}

bool Onboarding::capturesWindowActions() const {
    // Requiring the key window lets the tiler keep handling actions while the user works in
    // another app with the guide still open.
    return window && window->isVisible() && step == Step::practice && window->isKeyWindow();
}

void Onboarding::requestAccess() {
    if (onRequestAccess) onRequestAccess();
}

void Onboarding::customizeShortcuts() {
    if (onCustomize) onCustomize();
}

void Onboarding::resetPlayground() {
    if (playground) playground->reset();
}

void Onboarding::allowPreviews() {
    // The request runs on a utility queue. The status text changes at once, whatever the answer
    // turns out to be.
    DispatchQueue::global(DispatchQoS::utility).async([] { CGRequestScreenCaptureAccess(); });
    previewStatus->setStringValue("Turn on CorvalenWM in System Settings, then reopen Corvalen");
}

void Onboarding::windowWillClose(NSWindow&) {
    // The key capture belongs to the shortcut editor, which may still be recording: a
    // guide that cleared it would leave the editor waiting while keys act as hotkeys.
    stopTrustPoll();
    // onClose runs on a later main-queue turn. The weak pointer skips it if the guide has been
    // released by then.
    DispatchQueue::main().async([weak = weak_from_this()] {
        auto guide = weak.lock();
        if (guide && guide->onClose) guide->onClose();
    });
}

}  // namespace corvalen
