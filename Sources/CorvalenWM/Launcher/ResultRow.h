#pragma once

// One row of Summon's list: icon, title, subtitle and the "↩" cap, and for an
// application that can open a new window a second line with the "⇧↩" cap. Rows are
// rebuilt whenever the list changes; moving the selection only recolours them. Main
// thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvalenWM/Keycap.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Views/ImageView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/View.h"

namespace corvalen {

class ResultRow : public NSView {
public:
    static constexpr double width = 628;
    static constexpr double height = 46;
    static constexpr double heightWithSecondLine = 76;
    // A click this close above the bottom of a row with a second line asks for a new window.
    static constexpr double secondLineBand = 34;

    struct SecondLine {
        std::string text;
        // The system symbol shown before it.
        std::string symbol;
    };

    static std::shared_ptr<ResultRow> make(const std::string& title, const std::string& subtitle,
                                           std::shared_ptr<NSImage> icon,
                                           std::optional<SecondLine> secondLine);

    // Told whether the click asks for a new window.
    std::function<void(bool newWindow)> onClick = nullptr;
    bool isSelected = false;
    std::shared_ptr<NSTextField> title;
    std::shared_ptr<NSTextField> subtitle;
    std::shared_ptr<NSImageView> iconView;
    std::shared_ptr<Keycap> returnKey;
    std::shared_ptr<NSTextField> secondLabel;
    std::shared_ptr<Keycap> shiftReturnKey;
    bool hasSecondary = false;

    // Applies the colours for `isSelected`, to the caps too.
    void refresh();
    void viewDidChangeEffectiveAppearance() override { refresh(); }
    void mouseDown(const NSEvent& event) override;

    using NSView::NSView;

private:
    void addSecondLine(const SecondLine& line);
};

}  // namespace corvalen
