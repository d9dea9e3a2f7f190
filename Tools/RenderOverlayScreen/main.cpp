// Draws the sample desktop to a PNG with the system's own overlays on it, as the
// tiler shows them: the focus ring around the focused window, the Workspace badge, a
// one-line notice and a placeholder tile where a window is about to open.
// Usage: render-overlay-screen [path.png] [scale]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/Brand.h"
#include "CorvalenWM/Displays.h"
#include "CorvalenWM/FocusRing.h"
#include "CorvalenWM/Placeholders.h"
#include "CorvalenWM/QuietLineView.h"
#include "CorvalenWM/SpaceBadge.h"
#include "Platform/Controls/DesktopScene.h"
#include "Platform/Controls/SampleDesktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Tools/PNGOutput.h"

using namespace corvalen;

namespace {

// Columns as the tiler lays them out with an 8-point gap (top-left coordinates).
constexpr CGRect mailFrame{8, 33, 712, 789};
constexpr CGRect finderFrame{728, 33, 704, 390};
constexpr CGRect awaitedFrame{728, 431, 704, 391};

void arrange(Desktop& desktop, const SampleDesktop& sample) {
    desktop.closeWindow(sample.windows.at("Mail")[1]);
    desktop.moveWindow(sample.windows.at("Mail")[0], mailFrame);
    desktop.moveWindow(sample.windows.at("Finder")[0], finderFrame);
    desktop.moveWindow(sample.windows.at("Safari")[0], {1448, 33, 1148, 1039});
    desktop.moveWindow(sample.windows.at("Terminal")[0], {2604, 33, 748, 1039});
    desktop.focus(sample.windows.at("Mail")[0]);
}

}  // namespace

int main(int argc, char** argv) {
    const auto output = tools::PNGOutput::fromArguments(argc, argv, "overlay-screen.png");
    if (!output) return 2;
    TestPlatform platform;  // the deterministic clock and main queue
    Desktop desktop;
    const SampleDesktop sample =
        SampleDesktop::furnish(desktop, {.bundleID = std::string(ownBundleIdentifier),
                                         .name = std::string(Brand::name),
                                         .policy = NSApplicationActivationPolicy::accessory});
    arrange(desktop, sample);
    const std::vector<Display> displays = Display::current();

    auto ring = FocusRing::make();
    ring->flash(mailFrame, displays, NSColor::controlAccentColor(), false);
    SpaceBadge badge;
    badge.show(1, 3, std::nullopt, displays.front());
    QuietLineView notice;
    notice.show("Mail reopened in Workspace 3, where it was · Esc keeps it here", displays.front());
    PlaceholderTile tile(std::make_shared<NSImage>(CGSize{128, 128}, "Calendar"), "Calendar");
    tile.show(awaitedFrame, true);
    // Every arrival has played; nothing has begun to fade yet.
    platform.dispatch.advance(0.3);

    return output->write(*ScreenRenderer::render(sceneOf(desktop), output->scale));
}
