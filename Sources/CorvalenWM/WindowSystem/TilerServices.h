#pragma once

// What the window-system layer calls back into the tiler for, so that layer can be
// built and tested before the tiler exists. The tiler implements `TilerServices` and
// installs the handlers below in the callback fields of the animator, the Mission
// Control watcher and the Shelf; every handler holds the tiler weakly and does nothing
// once it is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

// The one logger of the tiler and the window-system layer (category "tiler"), made on
// first use.
const Logger& tilerLog();

class TilerServices {
public:
    virtual ~TilerServices() = default;

    // A window finished moving; the frame is absent when it could not be read back.
    virtual void settled(uint32_t id, std::optional<CGRect> frame) = 0;
    // Rescans every tracked application once after each delay, in seconds.
    virtual void scanAll(const std::vector<double>& delays) = 0;
    virtual void activate(uint32_t id) = 0;
    virtual void showRing(uint32_t id) = 0;
    virtual void exitSpotlight() = 0;
};

// For `Animator.onSettled`: whether the window arrived is not passed on.
std::function<void(uint32_t, std::optional<CGRect>, bool)> settledHandler(std::weak_ptr<TilerServices> tiler);
// For `DockOverview.onEnd`: windows the overview moved are read again as it settles.
std::function<void()> overviewEndHandler(std::weak_ptr<TilerServices> tiler);
// For `Shelf.onPick`: the picked card's window is activated and ringed.
std::function<void(uint32_t)> shelfPickHandler(std::weak_ptr<TilerServices> tiler);
// For `Shelf.onDragRest`: a drag resting on a card leaves Focus mode.
std::function<void(uint32_t)> shelfDragRestHandler(std::weak_ptr<TilerServices> tiler);

}  // namespace corvalen
