#pragma once

// The check every operation that changes a layout makes in debug and test builds:
// made first thing, it notes whether the layout holds its invariants, and on the way
// out (whichever return is taken) ends the process with what broke when the layout
// held them as the operation began. A stored layout may break them before; the
// operation then works on it as found, and nothing is checked.

#include <string>
#include <vector>

#include "CorvalenCore/Layout.h"

namespace corvalen {

class LayoutInvariantCheck {
public:
#ifdef NDEBUG
    static constexpr bool enabled = false;
#else
    static constexpr bool enabled = true;
#endif

    explicit LayoutInvariantCheck(const Layout& layout)
        : checked(layout), held(enabled && layout.verifyInvariants().empty()) {}
    ~LayoutInvariantCheck() {
        if (held) require(checked.verifyInvariants());
    }
    LayoutInvariantCheck(const LayoutInvariantCheck&) = delete;
    LayoutInvariantCheck& operator=(const LayoutInvariantCheck&) = delete;

private:
    // Ends the process, naming what broke, unless nothing did.
    static void require(const std::vector<std::string>& broken);

    const Layout& checked;
    const bool held;
};

}  // namespace corvalen
