/*
 * Builds and lays out a drawn practice window as a tree of layers. The window layer carries the
 * shadow, while a clipped face carries the tint, title bar, dots, caption and content blocks.
 * look() gives each PlaygroundKind an accent colour and block rectangles in content fractions.
 * make() builds the layers once, and place() then sizes them to a target rectangle; it can be
 * called again to move or resize the window.
 */
#include "CorvalenWM/FakeWindow.h"

#include <algorithm>

namespace corvalen {

namespace {

struct KindLook {
    NSColor accent;
    std::vector<CGRect> blocks;
    // Whether every block, not only the first, takes the accent colour.
    bool allAccent = false;
};

// Rectangles are x, y, width and height fractions, with y counted down from the content's top;
// place() turns them into layer coordinates.
KindLook look(PlaygroundKind kind) {
    switch (kind) {
        case PlaygroundKind::notes:
            return {NSColor::calibratedRGB(0.8, 0.7, 0.5),
                    {{0.08, 0.08, 0.45, 0.05},
                     {0.08, 0.2, 0.84, 0.03},
                     {0.08, 0.28, 0.7, 0.03},
                     {0.08, 0.36, 0.8, 0.03}}};
        case PlaygroundKind::browser:
            return {NSColor::calibratedRGB(0.75, 0.8, 1.0),
                    {{0.08, 0.08, 0.84, 0.3}, {0.08, 0.45, 0.6, 0.04}, {0.08, 0.53, 0.8, 0.03}}};
        case PlaygroundKind::terminal:
            return {NSColor::systemGreen(),
                    {{0.08, 0.08, 0.3, 0.04}, {0.08, 0.17, 0.7, 0.03}, {0.08, 0.25, 0.5, 0.03}}};
        case PlaygroundKind::finder: {
            KindLook tiles{NSColor::calibratedRGB(0.45, 0.68, 0.98), {}, true};
            // Two rows of three tiles: tile 4 has tile % 3 = 1 and tile / 3 = 1, so it sits at x
            // 0.38 and y 0.42.
            for (int tile = 0; tile < 6; ++tile)
                tiles.blocks.push_back({0.08 + 0.3 * (tile % 3), 0.1 + 0.32 * (tile / 3), 0.22, 0.2});
            return tiles;
        }
        case PlaygroundKind::music: {
            KindLook covers{NSColor::calibratedRGB(1.0, 0.6, 0.65), {}, true};
            for (int cover = 0; cover < 3; ++cover)
                covers.blocks.push_back({0.08 + 0.3 * cover, 0.1, 0.24, 0.3});
            return covers;
        }
    }
    // Reached only for a value outside the enum; it gives no blocks.
    return {};
}

}  // namespace

std::shared_ptr<FakeWindow> FakeWindow::make(const std::string& name, NSColor tint, PlaygroundKind kind) {
    auto window = std::make_shared<FakeWindow>();
    // Only the terminal kind gets the dark bar, dark caption colour and dark secondary blocks.
    window->isDark = kind == PlaygroundKind::terminal;
    // Anchored at the middle of its left edge, so that a Shelf card turns about that edge.
    window->setAnchorPoint({0, 0.5});
    window->setShadowColor(CGColor::white(0));
    window->setShadowOpacity(0.25);
    window->setShadowRadius(10);
    window->setShadowOffset({0, -4});

    auto& face = *window->face;
    face.setBackgroundColor(tint.cgColor());
    face.setCornerRadius(cornerRadius);
    face.setCornerCurve(CALayerCornerCurve::continuous);
    // masksToBounds clips the bar and blocks to the rounded corners. It would clip a shadow too,
    // which is why the shadow sits on the outer layer and not on the face.
    face.setMasksToBounds(true);
    face.setBorderWidth(0.5);
    face.setBorderColor(CGColor::white(0, 0.15));
    window->addSublayer(window->face);

    window->bar->setBackgroundColor(NSColor::calibratedWhite(window->isDark ? 0.17 : 0.94).cgColor());
    face.addSublayer(window->bar);
    for (const NSColor& colour : {NSColor::systemRed(), NSColor::systemYellow(), NSColor::systemGreen()}) {
        auto dot = CALayer::make();
        dot->setBackgroundColor(colour.cgColor());
        dot->setCornerRadius(3.5);
        window->bar->addSublayer(dot);
        window->dots.push_back(dot);
    }

    auto& caption = *window->title;
    caption.string = name;
    caption.fontSize = 10;
    caption.truncationMode = CATextLayerTruncationMode::end;
    caption.foregroundColor = NSColor::calibratedWhite(window->isDark ? 0.7 : 0.3).cgColor();
    // The caption is drawn at twice its point size so that small text stays sharp; the scale is
    // not taken from the screen.
    caption.setContentsScale(2);
    window->bar->addSublayer(window->title);

    const KindLook kindLook = look(kind);
    const CGColor secondary =
        window->isDark ? NSColor::calibratedWhite(0.25).cgColor() : CGColor::white(0, 0.08);
    for (std::size_t index = 0; index < kindLook.blocks.size(); ++index) {
        auto block = CALayer::make();
        // The first block takes the accent colour, or every block does for finder and music; the
        // rest take a faint secondary colour.
        block->setBackgroundColor(index == 0 || kindLook.allAccent ? kindLook.accent.cgColor() : secondary);
        block->setCornerRadius(3);
        face.addSublayer(block);
        window->blocks.emplace_back(block, kindLook.blocks[index]);
    }
    return window;
}

void FakeWindow::place(CGRect rect) {
    const double width = rect.width(), height = rect.height();
    setBounds({0, 0, width, height});
    // The anchor is (0, 0.5), so the position is the middle of the left edge, and (minX, midY)
    // puts the bounds exactly on rect.
    setPosition({rect.minX(), rect.midY()});
    face->setFrame(bounds());
    setShadowPath(CGPath::roundedRect(bounds(), cornerRadius, cornerRadius));
    // The bar takes the top barHeight points, and the content area runs below it from y 0 to
    // contentHeight.
    bar->setFrame({0, height - barHeight, width, barHeight});
    for (std::size_t index = 0; index < dots.size(); ++index)
        dots[index]->setFrame({8 + 11.0 * static_cast<double>(index), 5.5, 7, 7});
    // The caption starts after the three dots (8 + 2·11 + 7 = 37) and stops 8 points short of the
    // right edge. A window narrower than 54 gets a caption of zero width.
    title->setFrame({46, 3, std::max(width - 54, 0.0), 13});

    // A short, wide window is measured as if it were taller, so its blocks keep their
    // proportions and the lower ones fall off the bottom.
    const double contentHeight = height - barHeight;
    // Example: a 400×118 window has content 100 but unit 300. A block at y 0.36 with height 0.03
    // then has top 108 and height 9. Since 117 is past 100 − 6, that block is hidden.
    const double unit = std::max(contentHeight, 0.75 * width);
    for (auto& [layer, fraction] : blocks) {
        const double top = unit * fraction.minY();
        // Blocks never get thinner than thinnestBlock, even in a tiny window.
        const double blockHeight = std::max(unit * fraction.height(), thinnestBlock);
        // The top-down fractions are turned into this layer's y by subtracting from contentHeight.
        layer->setFrame({width * fraction.minX(), contentHeight - top - blockHeight, width * fraction.width(),
                         blockHeight});
        // A block is hidden whole, not clipped, once its far edge comes within bottomMargin of the
        // content's bottom.
        layer->setHidden(top + blockHeight > contentHeight - bottomMargin);
    }
}

}  // namespace corvalen
