#pragma once

// The small views only the first-run guide uses: a practice checklist row, the
// cluster of four arrow keys, the permission status pill and a switch that reports
// through a closure. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Views/ImageView.h"
#include "Platform/Views/ProgressIndicator.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/Switch.h"
#include "Platform/Views/TextField.h"

namespace corvalen {

// One thing to try: its status mark, its key caps and what it does.
class PracticeRow : public NSStackView {
public:
    static constexpr double capsWidth = 212;
    static constexpr double checkSide = 18;

    static std::shared_ptr<PracticeRow> make(const std::vector<std::string>& keys, const std::string& label);

    std::shared_ptr<NSImageView> check;

    // The green check; animated, it pops.
    void markDone(bool animated);
    // Fixes the row's width; the label wraps in what the check and the caps leave it.
    void setWidth(double width);

    using NSStackView::NSStackView;

private:
    std::shared_ptr<NSTextField> label_;
};

// The four arrow keys in their usual inverted T.
class ArrowCluster : public NSView {
public:
    class MiniKey : public NSView {
    public:
        static std::shared_ptr<MiniKey> make(const std::string& text);
        std::shared_ptr<NSTextField> label;
        void updateColors();
        void viewDidChangeEffectiveAppearance() override { updateColors(); }
        using NSView::NSView;
    };

    static std::shared_ptr<ArrowCluster> make();
    bool isFlipped() const override { return true; }
    CGSize intrinsicContentSize() const override { return {61, 30}; }
    using NSView::NSView;
};

// "Waiting for access…" with a spinner, or "Access granted" with a check.
class StatusPill : public NSStackView {
public:
    static std::shared_ptr<StatusPill> make();

    std::shared_ptr<NSImageView> icon;
    std::shared_ptr<NSProgressIndicator> spinner;
    std::shared_ptr<NSTextField> label;

    void set(const std::string& text, bool done);

    using NSStackView::NSStackView;
};

class ClosureSwitch : public NSSwitch {
public:
    static std::shared_ptr<ClosureSwitch> make(std::function<void(bool)> change, bool on);

    std::function<void(bool)> change;

    ActionMethod actionMethod(std::string_view selector) override;
    void toggled(NSObject* sender);

    using NSSwitch::NSSwitch;
};

}  // namespace corvalen
