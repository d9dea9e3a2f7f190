/*
 * Walks each window in NSWindow::orderedWindows(), then its content view tree, then each view's
 * layer tree. It stops at the first animation whose end is finite and has not yet been reached.
 * Every animation is judged against one interface time, read once before the walk starts.
 */
#include "Platform/Controls/Animations.h"

#include <cmath>

#include "Platform/Layers/InterfaceClock.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Views/View.h"
#include "Platform/Views/Window.h"

namespace corvalen::Animations {

namespace {

template <class Animation>
bool endsAfter(const Animation& animation, double time) {
    // An animation that repeats forever has an infinite end and never counts. One that has not
    // started yet still counts, since its end lies ahead.
    const double end = animation.endTime();
    return std::isfinite(end) && !interface::hasEnded(end, time);
}

bool layerRuns(const CALayer& layer, double time) {
    for (const std::string& key : layer.animationKeys())
        if (auto animation = layer.animation(key); animation && endsAfter(*animation, time)) return true;
    for (const auto& sublayer : layer.sublayers())
        if (layerRuns(*sublayer, time)) return true;
    return false;
}

bool viewRuns(const NSView& view, double time) {
    // On views and windows only the "frame" and "alphaValue" animations are looked at; other keys
    // are ignored.
    for (const char* key : {"frame", "alphaValue"})
        if (auto animation = view.animation(key); animation && endsAfter(*animation, time)) return true;
    // A view's own layer tree is checked before its subviews.
    if (view.layer() && layerRuns(*view.layer(), time)) return true;
    for (const ViewRef& subview : view.subviews())
        if (viewRuns(*subview, time)) return true;
    return false;
}

bool windowRuns(const NSWindow& window, double time) {
    for (const char* key : {"frame", "alphaValue"})
        if (auto animation = window.animation(key); animation && endsAfter(*animation, time)) return true;
    return window.contentView() && viewRuns(*window.contentView(), time);
}

}  // namespace

bool running() {
    // A single time is used for the whole walk, so two animations ending close together are not
    // judged at different moments.
    const double time = interface::now();
    for (const NSWindow* window : NSWindow::orderedWindows())
        if (windowRuns(*window, time)) return true;
    return false;
}

}  // namespace corvalen::Animations
