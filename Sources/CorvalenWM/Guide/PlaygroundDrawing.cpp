/*
 * Builds and positions the practice desk's layers and places its two overlay panels. buildLayers
 * stacks the wallpaper, the world layer (which holds the halo) and the menu strip with its
 * Workspace dots. layout sizes these without animation and then calls layoutOverlays and apply.
 * apply reads the shown Workspace's frames from visibleFrames and puts each FakeWindow in one of
 * three states: placed, away (faded and slid left) or simply faded. It then moves the halo to the
 * focused window and lights the current dot. Rectangles are worked out top-down and turned into
 * the layers' bottom-up coordinates by toLayer.
 */
#include <algorithm>
#include <set>

#include "CorvalenWM/Playground.h"
#include "Platform/Layers/Transaction.h"

namespace corvalen {

namespace {

// The dots are 14 wide and 20 apart, and the first starts 76 from the right edge. In a view 600
// wide they sit at x 524, 544 and 564, so the last one ends at 578.
constexpr double dotSize = 14;
constexpr double dotStep = 20;
constexpr double dotsFromRight = 76;
// These two are top-down distances from the view's top edge; layoutOverlays passes them through
// toLayer.
constexpr double summonTop = 66;
constexpr double cheatSheetTop = 46;

}  // namespace

// The static local is built once, on the first call. A negative m34 gives the rotation depth, so a
// card turned 0.55 radians about the y axis is foreshortened rather than only narrowed, and it is
// then scaled to 0.7 in x and y.
const CATransform3D& Playground::shelfTilt() {
    static const CATransform3D tilt = [] {
        CATransform3D perspective = CATransform3DIdentity;
        perspective.m34 = -0.002;
        return CATransform3DScale(CATransform3DRotate(perspective, 0.55, 0, 1, 0), 0.7, 0.7, 1);
    }();
    return tilt;
}

// Order matters: the wallpaper goes in first, then world, and the menu strip last, so the strip
// draws above everything. Because the backing masks to its bounds, windows and wallpaper are cut
// to its rounded corners.
void Playground::buildLayers() {
    setWantsLayer(true);
    CALayer& backing = *layer();
    backing.setCornerRadius(14);
    backing.setCornerCurve(CALayerCornerCurve::continuous);
    backing.setMasksToBounds(true);
    backing.setBorderWidth(1);
    backing.setBorderColor(NSColor::separatorColor().cgColor());

    auto wallpaper = CAGradientLayer::make();
    // No member keeps the wallpaper, so layout finds it again by this name.
    wallpaper->setName("wallpaper");
    wallpaper->colors = {NSColor::calibratedRGB(0.55, 0.66, 0.98).cgColor(),
                         NSColor::calibratedRGB(0.93, 0.71, 0.86).cgColor(),
                         NSColor::calibratedRGB(1.0, 0.86, 0.68).cgColor()};
    wallpaper->startPoint = {0, 1};
    wallpaper->endPoint = {1, 0};
    backing.addSublayer(wallpaper);
    backing.addSublayer(world);

    halo->setBorderWidth(2.5);
    halo->setBorderColor(NSColor::controlAccentColor().cgColor());
    halo->setCornerRadius(11);
    halo->setCornerCurve(CALayerCornerCurve::continuous);
    // A z of 50 puts the halo above every window (at most 20) and below the menu strip (100).
    halo->setZPosition(50);
    world->addSublayer(halo);

    menuBar->setBackgroundColor(CGColor::white(1, 0.55));
    menuBar->setZPosition(100);
    menuTitle->string = std::string("Practice space: nothing here touches your real windows");
    menuTitle->fontSize = 11;
    menuTitle->foregroundColor = NSColor::calibratedWhite(0.15).cgColor();
    menuTitle->setContentsScale(2);
    menuBar->addSublayer(menuTitle);
    // The three dots match spaceCount; apply lights the dot whose index equals current.
    for (const char* number : {"1", "2", "3"}) {
        auto dot = CATextLayer::make();
        dot->string = std::string(number);
        dot->fontSize = 10;
        dot->alignmentMode = CATextLayerAlignmentMode::center;
        dot->setCornerRadius(7);
        dot->setContentsScale(2);
        menuBar->addSublayer(dot);
        workspaceDots.push_back(dot);
    }
    backing.addSublayer(menuBar);

    // The overlays start hidden, and the key handlers use isHidden to decide where input goes.
    summon->setHidden(true);
    addSubview(summon);
    cheatSheet->setHidden(true);
    addSubview(cheatSheet);
}

// For a view 400 tall this gives y 22 and height 378.
CGRect Playground::practiceArea() const {
    return {0, menuHeight, bounds().width(), bounds().height() - menuHeight};
}

// Flips y about the view height. With a height of 400, a rect with top 22 and height 100 has maxY
// 122, so it lands at y 278.
CGRect Playground::toLayer(CGRect topDown) const {
    return {topDown.minX(), bounds().height() - topDown.maxY(), topDown.width(), topDown.height()};
}

void Playground::layout() {
    NSView::layout();
    const double width = bounds().width(), height = bounds().height();
    CATransaction::begin();
    // Actions are off so that resizing the view snaps the layers instead of animating them.
    CATransaction::setDisableActions(true);
    const auto& layers = layer()->sublayers();
    auto wallpaper = std::find_if(layers.begin(), layers.end(),
                                  [](const auto& sub) { return sub->name() == "wallpaper"; });
    if (wallpaper != layers.end()) (*wallpaper)->setFrame(bounds());
    world->setFrame(bounds());
    // Layer coordinates are bottom-up, so height minus menuHeight puts the strip at the top.
    menuBar->setFrame({0, height - menuHeight, width, menuHeight});
    menuTitle->setFrame({12, 4, width - 120, 14});
    for (std::size_t index = 0; index < workspaceDots.size(); ++index)
        workspaceDots[index]->setFrame(
            {width - dotsFromRight + dotStep * static_cast<double>(index), 4, dotSize, dotSize});
    CATransaction::commit();
    layoutOverlays();
    // Windows are re-placed at once after a resize, since the practice area has changed.
    apply(false);
}

void Playground::apply(bool animated) {
    // Until the view has a width, for example before the first layout, nothing is placed.
    if (bounds().width() <= 0) return;
    const Layout& shown = workspaces[current];
    const WindowFrames frames = visibleFrames();
    const std::vector<uint32_t> shelvedList = shown.shelved();
    // A set gives quick lookups in the loop below.
    const std::set<uint32_t> shelved(shelvedList.begin(), shelvedList.end());

    CATransaction::begin();
    CATransaction::setAnimationDuration(animated ? moveDuration : 0);
    CATransaction::setAnimationTimingFunction(CAMediaTimingFunction(0.22f, 0.9f, 0.3f, 1.0f));
    // Without animation, implicit actions are also turned off so every change snaps into place.
    if (!animated) CATransaction::setDisableActions(true);
    for (auto& [id, window] : windows) {
        if (auto frame = frames.find(id); frame != frames.end()) {
            const bool onShelf = shelved.contains(id);
            window->place(toLayer(frame->second));
            window->setOpacity(1);
            // Shelved windows sit lowest (1), the focused window highest (20), and the others in
            // between (10).
            window->setZPosition(onShelf ? 1 : id == focused ? 20 : 10);
            window->setTransform(onShelf ? shelfTilt() : CATransform3DIdentity);
        } else if (isLive(id)) {
            // Another Workspace's window keeps its frame and fades out sliding left.
            window->setOpacity(0);
            window->setTransform(CATransform3DMakeTranslation(awaySlide, 0, 0));
        } else {
            // Closed or hidden windows only fade; their frame and transform are left as they were.
            window->setOpacity(0);
        }
    }
    auto focusFrame = focused ? frames.find(*focused) : frames.end();
    // The halo shows only when the focused window is on the shown Workspace and is not on the
    // Shelf.
    if (focusFrame != frames.end() && !shelved.contains(*focused)) {
        // A negative inset enlarges the rect by haloOutset on each side, so a 200 by 100 frame
        // becomes 206 by 106.
        halo->setFrame(toLayer(focusFrame->second).insetBy(-haloOutset, -haloOutset));
        halo->setOpacity(1);
    } else {
        halo->setOpacity(0);
    }
    for (std::size_t index = 0; index < workspaceDots.size(); ++index) {
        CATextLayer& dot = *workspaceDots[index];
        const bool lit = static_cast<int>(index) == current;
        dot.setBackgroundColor(lit ? NSColor::controlAccentColor().cgColor() : CGColor::white(0, 0.08));
        dot.foregroundColor = lit ? CGColor::white(1) : NSColor::calibratedWhite(0.25).cgColor();
    }
    CATransaction::commit();
}

void Playground::layoutOverlays() {
    const double width = bounds().width(), height = bounds().height();
    // Each panel takes a share of the width up to a cap. At 600 wide the Summon is 372; at 1000 it
    // would be 620, so it is capped at 460. The Summon's height follows its rows, which is why
    // refreshSummon calls this again.
    const double summonWidth = std::min(width * 0.62, 460.0);
    summon->setFrame(toLayer({(width - summonWidth) / 2, summonTop, summonWidth, summon->height()}));
    const double sheetWidth = std::min(width * 0.68, 520.0);
    // For a view 400 tall, the sheet is 400 − 22 − 48 = 330 high.
    const double sheetHeight = std::min(height - menuHeight - 48, 400.0);
    cheatSheet->setFrame(toLayer({(width - sheetWidth) / 2, cheatSheetTop, sheetWidth, sheetHeight}));
}

}  // namespace corvalen
