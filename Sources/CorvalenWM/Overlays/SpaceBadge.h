#pragma once

// The Workspace badge: a dark capsule centred near the top of a display that names the
// Workspace now shown and has one numbered dot per Workspace, the shown one lit. It
// fades 0.9 s after the last change. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenWM/Displays.h"
#include "CorvalenWM/PendingWork.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/Window.h"

namespace corvalen {

// One Workspace's dot: its number, on the accent colour when it is the one shown.
class NumberDot : public NSView {
public:
    static constexpr double side = 20;

    explicit NumberDot(std::string text) : number(std::move(text)) {}

    const std::string number;
    bool isActive = false;

    void draw(CGRect dirtyRect) override;
};

class SpaceBadge {
public:
    static constexpr double height = 44;
    // Room around the row, left and right together.
    static constexpr double padding = 40;
    static constexpr double belowTop = 10;
    // How far a badge that appears slides down into place.
    static constexpr double slide = 8;
    static constexpr double showDuration = 0.16;
    static constexpr double hideDelay = 0.9;
    static constexpr double hideDuration = 0.3;

    SpaceBadge() = default;
    SpaceBadge(const SpaceBadge&) = delete;
    SpaceBadge& operator=(const SpaceBadge&) = delete;

    // Shows Workspace `space` (from 0) of `count`, titled `caption` when given, on the
    // display's screen (else the main screen).
    void show(int space, int count, const std::optional<std::string>& caption,
              const std::optional<Display>& display);

    const std::shared_ptr<NSPanel>& panel() const { return panel_; }
    const std::vector<std::shared_ptr<NumberDot>>& dots() const { return dots_; }
    int builtFor() const { return builtFor_; }
    const std::shared_ptr<NSTextField>& title() const { return title_; }

private:
    std::shared_ptr<NSPanel> makePanel(int count);
    void place(const NSScreen& screen, double fittingWidth);

    std::shared_ptr<NSPanel> panel_;
    std::vector<std::shared_ptr<NumberDot>> dots_;
    int builtFor_ = 0;
    std::shared_ptr<NSTextField> title_;
    std::shared_ptr<NSStackView> row_;
    PendingWork hide_;
};

}  // namespace corvalen
