#pragma once

// The Shelf of Focus mode: the windows set aside shown as a strip of cards tilted in
// perspective at the left edge of a display, in a floating panel above ordinary
// windows. A card shows a snapshot of its window (the application's icon until one
// arrives), a small application badge and the application's name. A click on a card
// picks its window; a drag that rests on a card for 0.35 s asks to leave Focus mode.
// The Shelf never takes a drop. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenWM/Displays.h"
#include "CorvalenWM/PendingWork.h"
#include "Geometry/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/TextLayer.h"
#include "Platform/Views/View.h"
#include "Platform/Views/Window.h"

namespace corvalen {

class CardLayer;

class Shelf : public std::enable_shared_from_this<Shelf> {
public:
    // What the tiler shows of one window.
    struct Card {
        uint32_t id = 0;
        // The application's name.
        std::string name = {};
        // The application's icon.
        std::shared_ptr<NSImage> icon = nullptr;
        // The window's width over its height.
        CGFloat aspect = 1;
    };

    // One click-and-drag target, in the content view's coordinates.
    struct Target {
        uint32_t id = 0;
        CGRect rect = {};
        friend bool operator==(const Target&, const Target&) = default;
    };

    static constexpr std::size_t maximumCards = 6;
    static constexpr double panelWidth = 300;
    static constexpr double cardWidth = 196;
    static constexpr double tallestCard = 150;
    static constexpr double shortestCard = 96;
    static constexpr double cardLeft = 34;
    static constexpr double cardGap = 34;
    static constexpr double tightestGap = 8;
    static constexpr double smallestCard = 24;
    // How far a card's name hangs below it.
    static constexpr double nameDrop = 17;
    static constexpr double restingAngle = 0.52;
    static constexpr double enteringAngle = 0.832;
    static constexpr double enteringShift = -140;
    static constexpr double perspective = -1.0 / 850;
    static constexpr double entryDuration = 0.32;
    static constexpr double entryStagger = 0.035;
    static constexpr double exitDuration = 0.22;
    static constexpr double exitStagger = 0.02;
    static constexpr double panelLinger = 0.3;
    static constexpr double targetOutsetX = 6;
    static constexpr double targetOutsetY = 18;
    // How far the targets of two neighbouring cards overlap at most.
    static constexpr double targetOverlap = 2;
    static constexpr double dragRest = 0.35;

    // The Shelf lives in shared ownership: its view and its pending work hold it weakly.
    static std::shared_ptr<Shelf> make() { return std::shared_ptr<Shelf>(new Shelf()); }
    Shelf(const Shelf&) = delete;
    Shelf& operator=(const Shelf&) = delete;

    // Called with the window of a clicked card.
    std::function<void(uint32_t)> onPick = nullptr;
    // Called with the window of the card a drag rested on.
    std::function<void(uint32_t)> onDragRest = nullptr;

    // Shows the first six cards on the display (only its `id` counts); nothing changes
    // when they are shown there already, or when no screen is that display.
    void show(const std::vector<Card>& cards, const Display& display);
    // Takes the Shelf away, the cards flying out when `animated`, and forgets the snapshots.
    void hide(bool animated);
    // Keeps the picture of a window and puts it on the window's card at once.
    void setSnapshot(CGImageRef image, uint32_t id);

    // A card's height for its window's aspect.
    static double cardHeight(CGFloat aspect);

    // How the cards stand in the panel: their heights, top to bottom, and the gap between two.
    struct Stacking {
        std::vector<double> heights;
        double gap = cardGap;
        friend bool operator==(const Stacking&, const Stacking&) = default;
    };
    // Cards whose stack leaves room in the panel for the name under the last one stand as
    // they are. A taller stack closes its gaps first, down to `tightestGap`, then shortens
    // every card by the same share (to `smallestCard` at least), just enough to fit.
    static Stacking stacking(std::vector<double> heights, double panelHeight);

    std::shared_ptr<NSPanel> panel() const { return panel_; }
    std::shared_ptr<CALayer> stage() const { return stage_; }
    const std::map<uint32_t, std::shared_ptr<CardLayer>>& cards() const { return cards_; }
    // The windows of the cards last shown, top to bottom.
    const std::vector<uint32_t>& order() const { return order_; }
    // Top to bottom; where two overlap the upper one is first.
    const std::vector<Target>& hitRects() const { return hitRects_; }
    std::optional<uint32_t> shownOn() const { return shownOn_; }
    const std::map<uint32_t, CGImageRef>& snapshots() const { return snapshots_; }
    // Whether an animated hide is still to take the panel away.
    bool isHiding() const { return hideWork_.isPending(); }

private:
    friend class ShelfView;
    Shelf() = default;

    std::shared_ptr<NSPanel> makePanel();
    // Puts the cards on the stage and their targets in `hitRects_`.
    void stack(const std::vector<Card>& shown, double panelHeight);
    void dragHover(std::optional<uint32_t> id);
    // The identifier of the first target holding the point (content view coordinates).
    std::optional<uint32_t> target(CGPoint point) const;
    // The end of every hide: the panel out, the cards gone.
    void finishHiding();
    // The card layers, the highest first.
    std::vector<std::shared_ptr<CardLayer>> topToBottom() const;

    std::shared_ptr<NSPanel> panel_;
    std::shared_ptr<CALayer> stage_;
    std::map<uint32_t, std::shared_ptr<CardLayer>> cards_;
    std::vector<uint32_t> order_;
    std::vector<Target> hitRects_;
    std::optional<uint32_t> shownOn_;
    std::map<uint32_t, CGImageRef> snapshots_;
    PendingWork hideWork_;
};

// One card on the Shelf. Its bounds are the card's face; the badge and the name
// hang below its bottom-left corner.
class CardLayer : public CALayer {
public:
    static constexpr double cornerRadius = 11;
    static constexpr double largestIcon = 64;

    explicit CardLayer(const Shelf::Card& card);

    // Lays the parts out in the current bounds.
    void layoutCard();
    // Shows the window's picture in place of the icon.
    void showSnapshot(CGImageRef image);
    bool highlighted() const { return highlighted_; }
    // A highlighted card's face has a thick border in the accent colour.
    void setHighlighted(bool highlighted);

    // The rounded face; shows the window's snapshot.
    const std::shared_ptr<CALayer> face = CALayer::make();
    // The application's icon, centred on the face until a snapshot arrives.
    const std::shared_ptr<CALayer> placeholderIcon = CALayer::make();
    // The small application icon overhanging the bottom-left corner.
    const std::shared_ptr<CALayer> badge = CALayer::make();
    // The application's name under the card.
    const std::shared_ptr<CATextLayer> label = CATextLayer::make();

private:
    bool highlighted_ = false;
};

// The Shelf panel's content: takes the clicks and hears the drags.
class ShelfView : public NSView {
public:
    explicit ShelfView(std::weak_ptr<Shelf> shelf);

    // A click on a card acts at once, though the application is not active.
    bool acceptsFirstMouse(const NSEvent*) const override { return true; }
    void mouseDown(const NSEvent& event) override;
    unsigned draggingEntered(const NSDraggingInfo& info) override { return track(info); }
    unsigned draggingUpdated(const NSDraggingInfo& info) override { return track(info); }
    void draggingExited(const NSDraggingInfo*) override { stopTracking(); }
    void draggingEnded(const NSDraggingInfo&) override { stopTracking(); }
    bool performDragOperation(const NSDraggingInfo&) override { return false; }

    // The card under a drag now.
    std::optional<uint32_t> hovered() const { return hovered_; }

private:
    unsigned track(const NSDraggingInfo& info);
    void stopTracking();
    void hover(std::optional<uint32_t> id);
    void acceptDrags();

    std::weak_ptr<Shelf> shelf_;
    std::optional<uint32_t> hovered_;
    PendingWork rest_;
};

}  // namespace corvalen
