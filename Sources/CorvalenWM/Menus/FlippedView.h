#pragma once

// A container whose subviews stack from the top: y grows downward, so a list laid
// into it starts at its top edge however tall it grows. The Cheat Sheet's list, the
// shortcut editor's list and the practice copy of the Cheat Sheet sit in one.

#include <memory>

#include "Platform/Views/ScrollView.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/View.h"

namespace corvalen {

class FlippedView : public NSView {
public:
    static std::shared_ptr<FlippedView> make(CGRect frame = {}) {
        return std::make_shared<FlippedView>(frame);
    }
    using NSView::NSView;

    bool isFlipped() const override { return true; }

    // A scroll view whose top-down document holds `list` as a vertical stack with the
    // given spacing, inset 12 pt at the sides, 4 at the top and 8 at the bottom.
    static std::shared_ptr<NSScrollView> scrolling(const std::shared_ptr<NSStackView>& list, double spacing);
};

}  // namespace corvalen
