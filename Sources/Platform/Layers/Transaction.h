#pragma once

// Groups of layer changes. Inside a transaction whose actions are enabled, a change
// of an animatable property of a free-standing layer (not one that backs a view)
// animates from what was on screen to the new value with the transaction's duration
// (0.25 s unless set) and timing curve (linear unless set), while the property
// itself takes the new value at once. Outside
// every transaction the stand-in changes layers at once: it keeps no implicit
// transaction for the run loop. Transactions belong to the main thread.

#include <functional>
#include <optional>

#include "Platform/Layers/Animation.h"

namespace corvalen {

class CATransaction {
public:
    static void begin();
    // Ends the innermost transaction; its completion block runs on the main queue once
    // every animation added inside it has finished (at the next turn when none was).
    static void commit();

    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static std::optional<CAMediaTimingFunction> animationTimingFunction();
    static void setAnimationTimingFunction(std::optional<CAMediaTimingFunction> function);
    static bool disableActions();
    static void setDisableActions(bool disable);
    static void setCompletionBlock(std::function<void()> block);

    // Whether a property change now animates implicitly.
    static bool animatesChanges();
    // Notes an animation added now that ends at media time `endTime`.
    static void noteAnimation(double endTime);
};

}  // namespace corvalen
