#pragma once

// A placeholder tile: the card that stands where a window an application is about to
// open will land, with the application's icon (pulsing softly) and name. It sits just
// above the desktop icons and below every window, takes no clicks and no focus, and is
// used once: after dismiss() it does nothing more. Main thread only.

#include <memory>
#include <string>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Animation.h"
#include "Platform/Views/Constraint.h"
#include "Platform/Views/ImageView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/Window.h"

namespace corvalen {

class PlaceholderTile {
public:
    static constexpr double startingIconSize = 96;
    static constexpr double minIconSize = 40;
    static constexpr double maxIconSize = 112;
    // Tiles whose shorter side is below this show no name.
    static constexpr double minSideForName = 180;
    // A first animated show grows the tile from this much smaller on each side.
    static constexpr double growInset = 0.03;
    static constexpr double growDuration = 0.24;
    static constexpr double glideDuration = 0.2;
    static constexpr double dismissDuration = 0.26;
    static constexpr double pulseDuration = 1.1;
    static constexpr double pulseOpacity = 0.45;

    PlaceholderTile(std::shared_ptr<NSImage> icon, const std::string& name);
    PlaceholderTile(const PlaceholderTile&) = delete;
    PlaceholderTile& operator=(const PlaceholderTile&) = delete;

    // Places the tile on `frame` (global top-left coordinates): fading and growing in
    // the first time, gliding later, at once when not `animated` or under Reduce Motion.
    void show(CGRect frame, bool animated);
    // Removes the tile for good, fading when `animated`.
    void dismiss(bool animated);

    // The tiler orders the panel out to hide the tile without dismissing it.
    const std::shared_ptr<NSPanel>& panel() const { return panel_; }
    const std::shared_ptr<NSImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<NSTextField>& label() const { return label_; }
    const ConstraintRef& iconSize() const { return iconSize_; }
    bool shown() const { return shown_; }
    bool gone() const { return gone_; }

    // The curve of every move of a tile: the overlays' ease-out.
    static CAMediaTimingFunction glide();

private:
    void fit(CGSize size);
    void appear(CGRect target, bool motion);
    void reappear(CGRect target);
    void moveTo(CGRect target, bool motion);
    void startPulse();

    std::shared_ptr<NSPanel> panel_;
    std::shared_ptr<NSImageView> iconView_;
    std::shared_ptr<NSTextField> label_;
    ConstraintRef iconSize_;
    bool shown_ = false;
    bool gone_ = false;
};

}  // namespace corvalen
