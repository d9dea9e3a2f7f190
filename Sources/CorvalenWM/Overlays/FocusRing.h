#pragma once

// The focus ring: a rounded outline flashed around the window that has just taken
// focus or been placed, on a click-through panel that covers the window's display.
// It shows on one display at a time and fades shortly after each flash unless held.
// Made through make(): its delayed fade holds it weakly. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CorvalenWM/Displays.h"
#include "CorvalenWM/PendingWork.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Views/Window.h"

namespace corvalen {

class FocusRing : public std::enable_shared_from_this<FocusRing> {
public:
    struct Overlay {
        std::shared_ptr<NSPanel> panel;
        std::shared_ptr<CALayer> ring;
    };

    static constexpr double borderWidth = 3.0;
    static constexpr double cornerRadius = 14.0;
    // How far the ring stands outside the window on every side.
    static constexpr double outset = 2;
    static constexpr double moveDuration = 0.2;
    static constexpr double fadeDelay = 0.55;
    static constexpr double fadeDuration = 0.25;

    static std::shared_ptr<FocusRing> make();
    FocusRing(const FocusRing&) = delete;
    FocusRing& operator=(const FocusRing&) = delete;

    // Shows the ring around `frame` (global top-left coordinates) on the display of
    // `displays` that holds the frame's centre, else the first; `hold` keeps it until
    // the next flash or hide().
    void flash(CGRect frame, const std::vector<Display>& displays, const NSColor& color, bool hold);
    // Fades the ring out now.
    void hide();

    // The display whose ring is showing.
    std::optional<uint32_t> shownOn() const { return shownOn_; }
    // The panel and ring of each display that ever showed one.
    const std::map<uint32_t, Overlay>& panels() const { return panels_; }

private:
    // Only make() can name it, so every ring is owned by a shared pointer.
    struct Token {
        explicit Token() = default;
    };

public:
    explicit FocusRing(Token) {}

private:
    Overlay& overlay(uint32_t id, const NSScreen& screen);
    void scheduleFade(uint32_t id);
    void fadeOut(uint32_t id);

    std::map<uint32_t, Overlay> panels_;
    std::optional<uint32_t> shownOn_;
    PendingWork fade_;
};

}  // namespace corvalen
