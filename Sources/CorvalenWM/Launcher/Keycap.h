#pragma once

// A key cap: a small bordered label that names a key to press ("↩", "⇧↩", "⌘"). Summon's
// rows, the Cheat Sheet and the first-run guide show them. Main thread only.

#include <memory>
#include <string>

#include "Platform/Views/TextField.h"
#include "Platform/Views/View.h"

namespace corvalen {

class Keycap : public NSView {
public:
    static constexpr double height = 22;
    static constexpr double minWidth = 28;
    // Between the text and either side of the cap.
    static constexpr double inset = 7;

    static std::shared_ptr<Keycap> make(std::string text);

    std::shared_ptr<NSTextField> label;
    // The cap sits on an accent-coloured background (a selected row): its owner sets
    // this, then calls refresh.
    bool onAccent = false;

    // Applies the colours for `onAccent`.
    void refresh();
    void viewDidChangeEffectiveAppearance() override { refresh(); }

    using NSView::NSView;
};

}  // namespace corvalen
