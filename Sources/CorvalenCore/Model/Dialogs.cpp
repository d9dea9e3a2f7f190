/*
 * Decides from what the Accessibility interface reports whether a window is a dialog, and computes
 * the rounded origin that centres a dialog in a rectangle.
 */
#include "CorvalenCore/Dialogs.h"

#include <algorithm>

namespace corvalen {

const std::set<std::string>& Dialogs::subroles() {
    static const std::set<std::string> dialogSubroles{"AXDialog", "AXSystemDialog"};
    return dialogSubroles;
}

bool Dialogs::isDialog(const std::optional<std::string>& subrole,
                       const std::optional<std::string>& identifier, bool hasDefaultButton,
                       bool hasCancelButton, bool modal, bool looksLikeWindow) {
    // Any of these first three signals makes a dialog whatever the subrole; `looksLikeWindow` only
    // overrides the subrole test.
    if (identifier == "open-panel" || identifier == "save-panel") return true;
    if (hasDefaultButton && hasCancelButton) return true;
    if (modal) return true;
    if (!subrole) return false;
    return subroles().contains(*subrole) && !looksLikeWindow;
}

CGPoint Dialogs::centeredOrigin(CGSize size, CGRect rect) {
    // Example: width 140 in a rect spanning x 0 to 100 gives 50 − 70 = −20, which is raised to 0.
    return {std::max(rect.minX(), rounded(rect.midX() - size.width / 2)),
            std::max(rect.minY(), rounded(rect.midY() - size.height / 2))};
}

}  // namespace corvalen
