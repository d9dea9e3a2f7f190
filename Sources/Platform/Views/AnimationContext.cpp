/*
 * Animation groups are kept as a stack of contexts. runAnimationGroup pushes one and passes it to
 * changes. AnimatedProperties::change reads current() and either stops a property's animation or
 * starts one and notes its end time on that context. The latest end then extends the enclosing
 * group and delays the completion handler.
 */
#include "Platform/Views/AnimationContext.h"

#include <algorithm>
#include <vector>

#include "Platform/Layers/InterfaceClock.h"

namespace corvalen {

namespace {
std::vector<NSAnimationContext>& groups() {
    static std::vector<NSAnimationContext> stack;
    return stack;
}
}  // namespace

void NSAnimationContext::runAnimationGroup(const std::function<void(NSAnimationContext&)>& changes,
                                           std::function<void()> completionHandler) {
    groups().emplace_back();
    changes(groups().back());
    // Copied before the pop, so its end time survives.
    NSAnimationContext finished = groups().back();
    groups().pop_back();
    // A nested group's animations extend the enclosing group's end.
    if (!groups().empty() && finished.animated_) groups().back().noteAnimation(finished.latestEnd_);
    if (!completionHandler) return;
    // The time left until the group's last animation ends; for example, end 3.5 and now 3.0 give
    // 0.5. Without animations the handler is still queued, not run inline.
    const double delay = finished.animated_ ? std::max(0.0, finished.latestEnd_ - interface::now()) : 0;
    interface::afterOnMainQueue(delay, std::move(completionHandler));
}

NSAnimationContext& NSAnimationContext::current() {
    // Outside any group, every caller shares this one context.
    static NSAnimationContext outside;
    return groups().empty() ? outside : groups().back();
}

void NSAnimationContext::noteAnimation(double endTime) {
    // The first note sets the end; later ones keep the maximum. For example, ends of 2 and then
    // 1.5 leave 2.
    latestEnd_ = animated_ ? std::max(latestEnd_, endTime) : endTime;
    animated_ = true;
}

void AnimatedProperties::change(const std::string& key, const AnimationValue& shown,
                                const AnimationValue& to) {
    NSAnimationContext& context = NSAnimationContext::current();
    // Without animation, any running animation for the key is stopped, so the model value shows at
    // once.
    if (!context.animates()) {
        stop(key);
        return;
    }
    start(key, shown, to, context.duration, context.timingFunction);
    context.noteAnimation(animations_[key]->endTime());
}

void AnimatedProperties::start(const std::string& key, const AnimationValue& shown, const AnimationValue& to,
                               double duration, std::optional<CAMediaTimingFunction> timingFunction) {
    auto animation = CABasicAnimation::make(key);
    animation->fromValue = shown;
    animation->toValue = to;
    animation->duration = duration;
    animation->timingFunction = std::move(timingFunction);
    // The animation begins now, with the value shown at this moment as its start.
    animation->beginTime = interface::now();
    animations_[key] = animation;
}

AnimationValue AnimatedProperties::presented(const std::string& key, const AnimationValue& model,
                                             double time) const {
    auto found = animations_.find(key);
    if (found == animations_.end()) return model;
    // A missing animation, or a value that gives nothing, falls back to the model value.
    return found->second->value(time, model).value_or(model);
}

std::shared_ptr<const CABasicAnimation> AnimatedProperties::animation(const std::string& key) const {
    auto found = animations_.find(key);
    // Ended animations stay in the map but are reported as none.
    if (found == animations_.end() || interface::hasEnded(found->second->endTime(), interface::now()))
        return nullptr;
    return found->second;
}

}  // namespace corvalen
