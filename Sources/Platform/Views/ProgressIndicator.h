#pragma once

// Progress indicators: a spinning wheel or a bar. Intrinsic sizes: the spinning
// style 32 points square (small 16, mini 10); the bar 20 points tall (small 12,
// mini 10) with no width of its own. While stopped and not displayed when
// stopped, the indicator draws nothing.

#include <memory>

#include "Platform/Views/Control.h"

namespace corvalen {

enum class NSProgressIndicatorStyle { bar = 0, spinning = 1 };

class NSProgressIndicator : public NSView {
public:
    static std::shared_ptr<NSProgressIndicator> make() { return std::make_shared<NSProgressIndicator>(); }

    NSProgressIndicatorStyle style = NSProgressIndicatorStyle::bar;
    NSControlSize controlSize = NSControlSize::regular;
    bool isIndeterminate = true;
    bool isDisplayedWhenStopped = true;
    double minValue = 0;
    double maxValue = 100;
    double doubleValue = 0;

    void startAnimation(NSObject* sender);
    void stopAnimation(NSObject* sender);
    bool isAnimating() const { return isAnimating_; }

    CGSize intrinsicContentSize() const override;
    void draw(CGRect dirtyRect) override;

    using NSView::NSView;

private:
    void drawSpinner() const;
    void drawBar() const;
    bool isAnimating_ = false;
};

}  // namespace corvalen
