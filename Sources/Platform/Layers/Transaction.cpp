/*
 * Keeps a stack of open transactions, each holding the settings new layer changes animate with, a
 * completion block and the latest end of animations added under it. Outside any transaction,
 * setters are ignored, defaults are returned and changes do not animate. Committing passes the end
 * time outward and schedules the completion for when the last animation ends.
 */
#include "Platform/Layers/Transaction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Layers/InterfaceClock.h"

namespace corvalen {

namespace {

struct Frame {
    double duration = CAAnimation::defaultDuration;
    std::optional<CAMediaTimingFunction> timingFunction;
    bool disableActions = false;
    std::function<void()> completion;
    double latestEnd = -std::numeric_limits<double>::infinity();
};

std::vector<Frame> open;

}  // namespace

void CATransaction::begin() {
    Frame frame;
    if (!open.empty()) {
        // A nested transaction starts from the settings of the one around it.
        frame.duration = open.back().duration;
        frame.timingFunction = open.back().timingFunction;
        frame.disableActions = open.back().disableActions;
    }
    open.push_back(std::move(frame));
}

void CATransaction::commit() {
    if (open.empty()) return;
    Frame frame = std::move(open.back());
    open.pop_back();
    // The outer transaction's completion also waits for animations added inside this one.
    if (!open.empty()) open.back().latestEnd = std::max(open.back().latestEnd, frame.latestEnd);
    // An animation repeating forever makes the end infinite; the completion is then never
    // scheduled.
    const bool neverEnds = std::isinf(frame.latestEnd) && frame.latestEnd > 0;
    if (!frame.completion || neverEnds) return;
    // With no animations the end stays at minus infinity, so the delay is 0 and the completion
    // runs at the next turn of the main queue.
    const double delay = std::max(0.0, frame.latestEnd - interface::now());
    interface::afterOnMainQueue(delay, std::move(frame.completion));
}

double CATransaction::animationDuration() {
    return open.empty() ? CAAnimation::defaultDuration : open.back().duration;
}
void CATransaction::setAnimationDuration(double seconds) {
    if (!open.empty()) open.back().duration = seconds;
}
std::optional<CAMediaTimingFunction> CATransaction::animationTimingFunction() {
    return open.empty() ? std::nullopt : open.back().timingFunction;
}
void CATransaction::setAnimationTimingFunction(std::optional<CAMediaTimingFunction> function) {
    if (!open.empty()) open.back().timingFunction = function;
}
bool CATransaction::disableActions() { return open.empty() || open.back().disableActions; }
void CATransaction::setDisableActions(bool disable) {
    if (!open.empty()) open.back().disableActions = disable;
}
void CATransaction::setCompletionBlock(std::function<void()> block) {
    if (!open.empty()) open.back().completion = std::move(block);
}

bool CATransaction::animatesChanges() {
    // A duration of zero or less turns implicit animations off just as disabling actions does.
    return !open.empty() && !open.back().disableActions && open.back().duration > 0;
}

void CATransaction::noteAnimation(double endTime) {
    if (!open.empty()) open.back().latestEnd = std::max(open.back().latestEnd, endTime);
}

}  // namespace corvalen
