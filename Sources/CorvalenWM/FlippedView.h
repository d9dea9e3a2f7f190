#pragma once

// A container whose subviews stack from the top: y grows downward, so a list laid
// into it starts at its top edge however tall it grows. The Cheat Sheet's list, the
// shortcut editor's list and the practice copy of the Cheat Sheet sit in one.

#include <memory>

#include "Platform/Views/View.h"

namespace corvalen {

class FlippedView : public NSView {
public:
    static std::shared_ptr<FlippedView> make(CGRect frame = {}) {
        return std::make_shared<FlippedView>(frame);
    }
    using NSView::NSView;

    bool isFlipped() const override { return true; }
};

}  // namespace corvalen
