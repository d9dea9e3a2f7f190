#pragma once

#include <optional>
#include <set>
#include <string>

#include "Geometry/Geometry.h"

namespace corvalen {

// Recognising dialogs from what the Accessibility interface tells about a
// window, and where a dialog is centred.
struct Dialogs {
    Dialogs() = delete;

    // The subroles that mark a dialog: "AXDialog" and "AXSystemDialog".
    static const std::set<std::string>& subroles();

    // `looksLikeWindow`: the window carries a dialog subrole but is resizable and
    // has a full title bar, so the subrole alone does not make it a dialog.
    static bool isDialog(const std::optional<std::string>& subrole,
                         const std::optional<std::string>& identifier, bool hasDefaultButton,
                         bool hasCancelButton, bool modal, bool looksLikeWindow);

    // The origin that centres `size` in `rect`, rounded to whole points; a
    // window larger than `rect` is pinned to its top-left corner rather than
    // centred off screen.
    static CGPoint centeredOrigin(CGSize size, CGRect rect);
};

}  // namespace corvalen
