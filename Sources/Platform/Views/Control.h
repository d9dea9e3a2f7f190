#pragma once

// Controls: views that act when used. A click inside an enabled control performs
// it (`performClick`): the control makes its own change first (a check box or a
// switch flips its state), then sends its action to its target (Views/Action.h).
// The simulated pointer (Controls/Pointer.h) clicks them like any view.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Graphics/Font.h"
#include "Platform/Views/View.h"

namespace corvalen {

enum class NSControlSize { regular = 0, small = 1, mini = 2, large = 3 };

enum class NSControlStateValue { mixed = -1, off = 0, on = 1 };

class NSControl : public NSView {
public:
    // The point size of the system font for a control size: 13 for regular and
    // large, 11 for small, 9 for mini.
    static double systemFontSize(NSControlSize size);

    std::weak_ptr<NSObject> target;
    std::optional<std::string> action = std::nullopt;
    bool isEnabled = true;
    NSControlSize controlSize = NSControlSize::regular;
    // The control's text font; the system font of its control size when not set.
    std::optional<NSFont> font = std::nullopt;
    NSFont drawingFont() const;

    // Sends the action to the target; false when nothing performed it (no action, or
    // no object that answers it).
    bool sendAction();
    // What a click does; nothing while disabled.
    virtual void performClick();
    // The press is the control's own, not its superview's; it acts when the button
    // comes up over it.
    void mouseDown(const NSEvent&) override {}
    void mouseUp(const NSEvent& event) override;

    using NSView::NSView;
};

}  // namespace corvalen
