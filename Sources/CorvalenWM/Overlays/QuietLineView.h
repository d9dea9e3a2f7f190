#pragma once

// The one-line notice: a dark capsule near the bottom of a display with one short
// sentence ("Mail reopened in Workspace 3, where it was"), gone after a few seconds.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "CorvalenWM/Displays.h"
#include "CorvalenWM/PendingWork.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/Window.h"

namespace corvalen {

class QuietLineView {
public:
    static constexpr double height = 34;
    static constexpr double maxWidth = 720;
    // Room around the text, left and right together.
    static constexpr double padding = 36;
    // The label's least distance from either end of the capsule.
    static constexpr double inset = 18;
    // Above the bottom of the visible area, as a share of its height.
    static constexpr double lift = 0.06;
    static constexpr double defaultSeconds = 2.5;
    static constexpr double showDuration = 0.15;
    static constexpr double hideDuration = 0.4;
    static constexpr double dismissDuration = 0.25;

    QuietLineView() = default;
    QuietLineView(const QuietLineView&) = delete;
    QuietLineView& operator=(const QuietLineView&) = delete;

    // Shows `text` on the display's screen (else the main screen) for `seconds`, 2.5 s
    // when none are given; a later notice replaces it and starts the time again.
    void show(const std::string& text, const std::optional<Display>& display,
              std::optional<double> seconds = std::nullopt);
    // Fades the notice out now.
    void dismiss();

    const std::shared_ptr<NSPanel>& panel() const { return panel_; }
    const std::shared_ptr<NSTextField>& label() const { return label_; }

private:
    std::shared_ptr<NSPanel> makePanel();
    void place(const NSScreen& screen);

    std::shared_ptr<NSPanel> panel_;
    std::shared_ptr<NSTextField> label_;
    PendingWork hide_;
};

}  // namespace corvalen
