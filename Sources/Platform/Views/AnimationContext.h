#pragma once

// Animation groups for windows and views: inside `runAnimationGroup`, changes made
// through an `animator()` proxy take their new value at once and are shown moving
// there over the group's duration with its timing curve (outside every group, over
// the platform's default 0.25 s, linearly). The completion handler
// runs on the main queue when the group's animations are over (at the next turn of
// the main queue when the group animated nothing or lasts 0 s).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Layers/Animation.h"

namespace corvalen {

class NSAnimationContext {
public:
    static void runAnimationGroup(const std::function<void(NSAnimationContext&)>& changes,
                                  std::function<void()> completionHandler = {});
    // The innermost group, or the context of changes made outside every group.
    static NSAnimationContext& current();

    double duration = CAAnimation::defaultDuration;
    std::optional<CAMediaTimingFunction> timingFunction = std::nullopt;
    bool allowsImplicitAnimation = false;

    // Whether an animator change made now is shown moving.
    bool animates() const { return duration > 0; }
    void noteAnimation(double endTime);

private:
    double latestEnd_ = 0;
    bool animated_ = false;
};

// The animations that animator proxies made on one window or view, by property.
class AnimatedProperties {
public:
    // Records the change of `key` from what is shown now to `to`, when the current
    // context animates; otherwise forgets any animation of `key`.
    void change(const std::string& key, const AnimationValue& shown, const AnimationValue& to);
    // Records a change of `key` shown over `duration` seconds from now, whatever the
    // current context.
    void start(const std::string& key, const AnimationValue& shown, const AnimationValue& to, double duration,
               std::optional<CAMediaTimingFunction> timingFunction);
    // What `key` shows at media time `time`, given its model value.
    AnimationValue presented(const std::string& key, const AnimationValue& model, double time) const;
    std::shared_ptr<const CABasicAnimation> animation(const std::string& key) const;
    // Forgets an animation, as setting the property directly does.
    void stop(const std::string& key) { animations_.erase(key); }

private:
    std::map<std::string, std::shared_ptr<CABasicAnimation>> animations_;
};

}  // namespace corvalen
