/*
 * Builds the pieces the passive overlays share: floating click-through panels, the dark capsule
 * that fills the badge and notice panels, one ease-out timing curve, lookup of a display's screen,
 * flipping of top-left rectangles into screen coordinates, and the fade-in and fade-out groups.
 * Both fades read Reduce Motion at each call and run with zero duration under it. fadeOut's
 * completion holds its own reference to the panel and orders it out only while alpha is still 0,
 * so a fadeIn started during the fade keeps the panel on screen.
 */
#include "CorvalenWM/Overlays.h"

#include "Platform/AppKit/RunningApplications.h"

namespace corvalen::overlay {

namespace {

// The HUD capsule behind the badge and the notice: dark whatever the system's look,
// its corner radius half the height.
std::shared_ptr<NSVisualEffectView> makeCapsule(double height) {
    auto capsule = NSVisualEffectView::make();
    capsule->material = NSVisualEffectMaterial::hudWindow;
    capsule->blendingMode = NSVisualEffectBlendingMode::behindWindow;
    capsule->state = NSVisualEffectState::active;
    capsule->appearance = NSAppearance::named(NSAppearance::Name::darkAqua);
    capsule->setWantsLayer(true);
    capsule->layer()->setCornerCurve(CALayerCornerCurve::continuous);
    capsule->layer()->setMasksToBounds(true);
    // Half the height makes both ends semicircles: the notice's 34-point capsule gets a radius of
    // 17.
    capsule->layer()->setCornerRadius(height / 2);
    return capsule;
}

}  // namespace

std::shared_ptr<NSPanel> makePanel(CGRect contentRect) {
    auto panel = NSPanel::make(contentRect, NSWindowStyleMask::nonactivatingPanel,
                               NSBackingStoreType::buffered, false);
    panel->isOpaque = false;
    panel->backgroundColor = NSColor::clearColor();
    panel->hasShadow = false;
    // Clicks pass through to whatever lies under the overlay.
    panel->setIgnoresMouseEvents(true);
    panel->setLevel(NSWindowLevel::floating);
    panel->isReleasedWhenClosed = false;
    panel->hidesOnDeactivate = false;
    panel->collectionBehavior = collectionBehavior;
    return panel;
}

std::shared_ptr<NSPanel> makeCapsulePanel(double width, double height) {
    auto panel = makePanel({0, 0, width, height});
    // Starts invisible so the first fadeIn animates up from 0.
    panel->setAlphaValue(0);
    panel->setContentView(makeCapsule(height));
    return panel;
}

// Control points of a cubic timing curve: a steep start and a flat end, so motion slows as it
// settles.
CAMediaTimingFunction easeOut() { return {0.215, 0.61, 0.355, 1.0}; }

std::optional<NSScreen> screen(uint32_t id) {
    // Linear scan, first match wins; a display with no current screen yields nullopt.
    for (const NSScreen& candidate : NSScreen::screens())
        if (displayID(candidate) == id) return candidate;
    return std::nullopt;
}

CGRect screenRect(CGRect rect) {
    const auto screens = NSScreen::screens();
    // The first screen in the list holds the global origin, so its height is the axis to flip
    // about.
    return flipped(rect, screens.empty() ? rect.maxY() : screens.front().frame().height());
}

std::optional<NSScreen> screenOrMain(const std::optional<Display>& display) {
    if (display)
        if (auto found = screen(display->id)) return found;
    // The main screen is the first one when no window of ours takes typing.
    return NSScreen::main();
}

bool reduceMotion() { return NSWorkspace::shared().accessibilityDisplayShouldReduceMotion(); }

void fadeIn(const std::shared_ptr<NSPanel>& panel, double seconds, std::optional<CGRect> frame) {
    panel->orderFrontRegardless();
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext& context) {
        // Zero duration makes the alpha and frame changes land at once.
        context.duration = reduceMotion() ? 0 : seconds;
        context.timingFunction = easeOut();
        panel->animator().setAlphaValue(1);
        // The frame glides in the same group, on the same duration and curve as the alpha.
        if (frame) panel->animator().setFrame(*frame, true);
    });
}

void fadeOut(const std::shared_ptr<NSPanel>& panel, double seconds) {
    // The fade only animates alpha; the frame is left where it is.
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext& context) {
            context.duration = reduceMotion() ? 0 : seconds;
            panel->animator().setAlphaValue(0);
        },
        // Holds the panel until then, so that the fade ends even when its owner let go.
        [panel] {
            if (panel->alphaValue() == 0) panel->orderOut();
        });
}

}  // namespace corvalen::overlay
