#pragma once

// Boxes: a separator line (1 point thick across its frame, in the separator
// colour), or a primary box, drawn as a faint rounded panel.

#include <memory>

#include "Platform/Views/View.h"

namespace corvalen {

enum class NSBoxType { primary = 0, separator = 2 };

class NSBox : public NSView {
public:
    static std::shared_ptr<NSBox> make(CGRect frame = {}) { return std::make_shared<NSBox>(frame); }

    NSBoxType boxType = NSBoxType::primary;

    // A horizontal separator is 1 point tall, a vertical one (taller than wide) 1 wide.
    CGSize intrinsicContentSize() const override;
    void draw(CGRect dirtyRect) override;

    using NSView::NSView;
};

}  // namespace corvalen
