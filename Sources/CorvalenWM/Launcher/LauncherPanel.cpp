/*
 * Builds the floating panel that Summon and the Cheat Sheet show and picks the screen it appears
 * on. makeFloating sets up a clear, shadowed panel above normal windows whose content is a
 * rounded, translucent view; screenUnderPointer chooses where it goes.
 */
#include "CorvalenWM/LauncherPanel.h"

#include <vector>

#include "Platform/Views/Events.h"

namespace corvalen {

std::shared_ptr<LauncherPanel> LauncherPanel::makeFloating(CGSize size, double backgroundAlpha) {
    auto made = make({0, 0, size.width, size.height}, NSWindowStyleMask::nonactivatingPanel,
                     NSBackingStoreType::buffered, false);
    // A clear, non-opaque window lets the rounded content view's corners show through.
    made->isOpaque = false;
    made->backgroundColor = NSColor::clearColor();
    made->hasShadow = true;
    made->setLevel(NSWindowLevel::modalPanel);
    // The shared pointer keeps the panel alive after closing, so the same panel can be shown
    // again.
    made->isReleasedWhenClosed = false;
    made->hidesOnDeactivate = false;
    made->becomesKeyOnlyIfNeeded = false;
    made->collectionBehavior = NSWindowCollectionBehavior::canJoinAllSpaces |
                               NSWindowCollectionBehavior::transient |
                               NSWindowCollectionBehavior::fullScreenAuxiliary;

    auto content = NSVisualEffectView::make();
    content->material = NSVisualEffectMaterial::popover;
    content->blendingMode = NSVisualEffectBlendingMode::behindWindow;
    content->state = NSVisualEffectState::active;
    content->setWantsLayer(true);
    content->layer()->setCornerRadius(18);
    content->layer()->setCornerCurve(CALayerCornerCurve::continuous);
    // Clipping to bounds makes the 18 pt corners cut the blur and the subviews too.
    content->layer()->setMasksToBounds(true);
    content->layer()->setBackgroundColor(
        NSColor::windowBackgroundColor().withAlphaComponent(backgroundAlpha).cgColor());
    made->setContentView(content);
    return made;
}

std::optional<NSScreen> LauncherPanel::screenUnderPointer() {
    const std::vector<NSScreen> screens = NSScreen::screens();
    const CGPoint pointer = NSEvent::mouseLocation();
    // The pointer location and the screen frames share global screen coordinates, so a plain
    // containment test finds the screen.
    for (const NSScreen& screen : screens)
        if (screen.frame().contains(pointer)) return screen;
    if (auto main = NSScreen::main()) return main;
    if (!screens.empty()) return screens.front();
    return std::nullopt;
}

}  // namespace corvalen
