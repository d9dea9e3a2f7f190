#pragma once

// One drawn window of the practice desktop: a face in the application's tint with a
// title bar, its three buttons, a caption and a few blocks that hint at the kind of
// content it holds. Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/TextLayer.h"

namespace corvalen {

// The look of a made-up application's window content.
enum class PlaygroundKind { notes, browser, terminal, finder, music };

class FakeWindow : public CALayer {
public:
    static constexpr double barHeight = 18;
    static constexpr double cornerRadius = 8;
    // A block closer than this to the bottom edge is hidden.
    static constexpr double bottomMargin = 6;
    static constexpr double thinnestBlock = 3;

    static std::shared_ptr<FakeWindow> make(const std::string& name, NSColor tint, PlaygroundKind kind);

    std::shared_ptr<CALayer> face = CALayer::make();
    std::shared_ptr<CALayer> bar = CALayer::make();
    std::shared_ptr<CATextLayer> title = CATextLayer::make();
    std::vector<std::shared_ptr<CALayer>> dots;
    // Each block with its rectangle in content fractions: x and width of the content
    // width, y (from the content's top) and height of the vertical unit.
    std::vector<std::pair<std::shared_ptr<CALayer>, CGRect>> blocks;
    bool isDark = false;

    // Puts the window exactly on `rect` (layer coordinates) and lays out its parts.
    void place(CGRect rect);

    FakeWindow() = default;
};

}  // namespace corvalen
