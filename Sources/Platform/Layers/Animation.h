#pragma once

// Layer animations: their timing (begin time, duration, repeats, reversal, fill
// mode, timing curve) and the values they give a layer property over time. An
// animation only changes what is seen; the layer's own (model) value is whatever
// was last set.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Transform3D.h"

namespace corvalen {

// A cubic Bézier from (0, 0) to (1, 1) with two control points, mapping the
// fraction of time elapsed to the fraction of the change made.
class CAMediaTimingFunction {
public:
    enum class Name { linear, easeIn, easeOut, easeInEaseOut, defaultCurve };

    CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
    static CAMediaTimingFunction named(Name name);

    // Control point 1 or 2 (index 0 is (0, 0) and 3 is (1, 1), as the platform counts).
    CGPoint controlPoint(int index) const;
    double value(double time) const;

    friend bool operator==(const CAMediaTimingFunction&, const CAMediaTimingFunction&) = default;

private:
    double c1x_, c1y_, c2x_, c2y_;
};

// What a layer property holds while animated.
using AnimationValue = std::variant<double, CGPoint, CGSize, CGRect, CATransform3D, CGColor>;

// `from` and `to` mixed at `fraction` (not clamped); values of different kinds give `to`.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double fraction);

enum class CAFillMode { removed, forwards, backwards, both };

class CAAnimation {
public:
    // A repeat count that never runs out.
    static constexpr float repeatForever = std::numeric_limits<float>::infinity();

    virtual ~CAAnimation() = default;
    virtual std::shared_ptr<CAAnimation> copy() const = 0;

    double beginTime = 0;  // media time; 0 when added means "now"
    double duration = 0;   // 0 takes the default of 0.25 s
    float repeatCount = 0;
    bool autoreverses = false;
    CAFillMode fillMode = CAFillMode::removed;
    bool isRemovedOnCompletion = true;
    std::optional<CAMediaTimingFunction> timingFunction = std::nullopt;

    // The length of one pass when `duration` is 0: the platform's default, or the
    // group's duration for a member of a group.
    static constexpr double defaultDuration = 0.25;
    double effectiveDuration(double fallback = defaultDuration) const {
        return duration > 0 ? duration : fallback;
    }
    // From the begin time to the end of the last repeat.
    double activeDuration(double fallback = defaultDuration) const;
    // Seconds of media time at which the animation is over (infinite when it repeats
    // forever).
    double endTime() const { return beginTime + activeDuration(); }

    // The eased fraction (0…1) of one pass at media time `time`, or none while the
    // animation does not apply (before its start or after its end, unless filled).
    std::optional<double> progress(double time, double fallbackDuration = defaultDuration) const {
        return progress(time, fallbackDuration, fillMode);
    }
    std::optional<double> progress(double time, double fallbackDuration, CAFillMode fill) const;
};

// An animation of one property of a layer, named by its key path ("opacity",
// "position", "bounds", "transform", "transform.scale", "backgroundColor", ...).
class CAPropertyAnimation : public CAAnimation {
public:
    std::string keyPath;

    // The value at media time `time`, given the value the property has without
    // this animation; none while the animation does not apply.
    std::optional<AnimationValue> value(double time, const AnimationValue& underlying) const;
    // The same for a member of a group, which lasts `fallbackDuration` unless it has a
    // duration of its own, and holds its first and last values while the group runs.
    AnimationValue valueInGroup(double time, const AnimationValue& underlying, double fallbackDuration) const;

protected:
    // The value when a pass is `fraction` (eased) complete.
    virtual AnimationValue valueAt(double fraction, const AnimationValue& underlying) const = 0;
};

// From one value to another; a missing end takes the property's own value.
class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> make(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override;

    std::optional<AnimationValue> fromValue = std::nullopt;
    std::optional<AnimationValue> toValue = std::nullopt;

protected:
    AnimationValue valueAt(double fraction, const AnimationValue& underlying) const override;
};

// Through a list of values, at `keyTimes` (fractions of the duration, one per value)
// or evenly spaced when those are not given or do not match the values.
class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> make(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override;

    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;

protected:
    AnimationValue valueAt(double fraction, const AnimationValue& underlying) const override;
};

// Animations run together on the group's clock: their begin times count from the
// group's start and the group's end cuts them off.
class CAAnimationGroup : public CAAnimation {
public:
    static std::shared_ptr<CAAnimationGroup> make();
    std::shared_ptr<CAAnimation> copy() const override;

    std::vector<std::shared_ptr<CAPropertyAnimation>> animations;

    // The value the group gives `keyPath` at media time `time`; none when no member
    // animates it then.
    std::optional<AnimationValue> value(const std::string& keyPath, double time,
                                        const AnimationValue& underlying) const;
};

}  // namespace corvalen
