#pragma once

// The user's accessibility display options, as the workspace reports them
// (`accessibilityDisplayShouldReduceMotion`). Read live: every call answers with the
// setting of that moment, so code that asks at each animation follows a change at
// once. The simulated desktop and tests change it.

namespace corvalen {

struct AccessibilityDisplay {
    static bool shouldReduceMotion();
    static void setShouldReduceMotion(bool reduce);
};

}  // namespace corvalen
