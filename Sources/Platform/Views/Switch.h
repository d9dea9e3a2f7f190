#pragma once

// An on/off switch: a click flips its state, then sends its action. Its intrinsic
// size is 38 × 22 points (small 32 × 18, mini 26 × 15); it draws a track in the
// accent colour while on, with the knob at the trailing end.

#include <memory>

#include "Platform/Views/Control.h"

namespace corvalen {

class NSSwitch : public NSControl {
public:
    static std::shared_ptr<NSSwitch> make() { return std::make_shared<NSSwitch>(); }

    NSControlStateValue state = NSControlStateValue::off;

    void performClick() override;
    CGSize intrinsicContentSize() const override;
    void draw(CGRect dirtyRect) override;

    using NSControl::NSControl;
};

}  // namespace corvalen
