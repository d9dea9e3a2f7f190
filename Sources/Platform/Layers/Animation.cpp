/*
 * Evaluates animations at a given time. progress() turns a time into a fraction of the current
 * pass, handling begin time, repeats, autoreverse and fill, then reshapes it through the timing
 * function. interpolate() blends two values of the same kind. Basic and keyframe animations turn
 * the fraction into a value, possibly starting from the underlying value. A group runs its members
 * on its own clock, and later members build on earlier ones for the same key path.
 */
#include "Platform/Layers/Animation.h"

#include <algorithm>
#include <cmath>

namespace corvalen {

// Only the x coordinates are clamped, which keeps the curve's x rising so value() can bisect; y
// may leave 0…1 to overshoot.
CAMediaTimingFunction::CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : c1x_(std::clamp(c1x, 0.0, 1.0)), c1y_(c1y), c2x_(std::clamp(c2x, 0.0, 1.0)), c2y_(c2y) {}

CAMediaTimingFunction CAMediaTimingFunction::named(Name name) {
    switch (name) {
        case Name::linear: return {0, 0, 1, 1};
        case Name::easeIn: return {0.42, 0, 1, 1};
        case Name::easeOut: return {0, 0, 0.58, 1};
        case Name::easeInEaseOut: return {0.42, 0, 0.58, 1};
        case Name::defaultCurve: return {0.25, 0.1, 0.25, 1};
    }
    return {0, 0, 1, 1};
}

CGPoint CAMediaTimingFunction::controlPoint(int index) const {
    switch (index) {
        case 1: return {c1x_, c1y_};
        case 2: return {c2x_, c2y_};
        case 3: return {1, 1};
        default: return {0, 0};
    }
}

namespace {
double bezier(double t, double p1, double p2) {
    const double u = 1 - t;
    // One coordinate of a cubic Bézier whose end points are fixed at 0 and 1.
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
}  // namespace

double CAMediaTimingFunction::value(double time) const {
    if (time <= 0) return 0;
    if (time >= 1) return 1;
    // x(t) rises monotonically since both control points lie within 0…1 in x, so
    // bisection finds the curve parameter for `time` reliably.
    double low = 0;
    double high = 1;
    // Sixty halvings narrow the parameter below double precision. Example: easeInEaseOut is
    // symmetric, so time 0.5 gives 0.5.
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (bezier(middle, c1x_, c2x_) < time ? low : high) = middle;
    }
    return bezier((low + high) / 2, c1y_, c2y_);
}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double f) {
    // mix extrapolates when f lies outside 0…1, as an overshooting timing curve can give. Values
    // of different kinds jump straight to `to`.
    auto mix = [f](double a, double b) { return a + (b - a) * f; };
    // The ends are exact, so that a finished animation shows precisely its end value.
    if (from.index() != to.index() || f == 1) return to;
    if (f == 0) return from;
    if (auto* a = std::get_if<double>(&from)) return mix(*a, std::get<double>(to));
    if (auto* a = std::get_if<CGPoint>(&from)) {
        auto b = std::get<CGPoint>(to);
        return CGPoint{mix(a->x, b.x), mix(a->y, b.y)};
    }
    if (auto* a = std::get_if<CGSize>(&from)) {
        auto b = std::get<CGSize>(to);
        return CGSize{mix(a->width, b.width), mix(a->height, b.height)};
    }
    if (auto* a = std::get_if<CGRect>(&from)) {
        auto b = std::get<CGRect>(to);
        return CGRect{mix(a->origin.x, b.origin.x), mix(a->origin.y, b.origin.y),
                      mix(a->size.width, b.size.width), mix(a->size.height, b.size.height)};
    }
    if (auto* a = std::get_if<CGColor>(&from)) {
        auto b = std::get<CGColor>(to);
        return CGColor{mix(a->red, b.red), mix(a->green, b.green), mix(a->blue, b.blue),
                       mix(a->alpha, b.alpha)};
    }
    // Transforms mix entry by entry: exact for translations, scales and perspective,
    // close enough for the small rotations the interface uses.
    auto a = std::get<CATransform3D>(from);
    const auto& b = std::get<CATransform3D>(to);
    for (const auto& row : CATransform3D::rows)
        for (auto entry : row) a.*entry = mix(a.*entry, b.*entry);
    return a;
}

double CAAnimation::activeDuration(double fallback) const {
    // A repeat count below one, zero included, still runs one pass. Example: a pass with effective
    // duration 0.3 that autoreverses with repeat count 2 is active for 1.2.
    const double passes = std::max(static_cast<double>(repeatCount), 1.0);
    return effectiveDuration(fallback) * (autoreverses ? 2 : 1) * passes;
}

std::optional<double> CAAnimation::progress(double time, double fallbackDuration, CAFillMode fill) const {
    const double pass = effectiveDuration(fallbackDuration);
    const double cycle = autoreverses ? 2 * pass : pass;
    const double active = activeDuration(fallbackDuration);
    const double local = time - beginTime;
    const bool fillsBackwards = fill == CAFillMode::backwards || fill == CAFillMode::both;
    const bool fillsForwards = fill == CAFillMode::forwards || fill == CAFillMode::both;
    double raw;
    if (local < 0) {
        if (!fillsBackwards) return std::nullopt;
        raw = 0;
    } else if (local >= active) {
        if (!fillsForwards) return std::nullopt;
        // Where the last pass ended: at 1, or back at 0 after a whole reversed cycle.
        double within = std::fmod(active, cycle);
        if (within == 0) within = cycle;
        // Example: pass 1, autoreversing, repeat count 2 gives active 4 and cycle 2. fmod gives 0,
        // so within is 2 and raw is 2, mirrored below to 0. Without autoreverse and with repeat
        // count 2.5, raw is 0.5.
        raw = within / pass;
    } else {
        raw = std::fmod(local, cycle) / pass;
    }
    // Mirroring maps the reverse half, 1…2, back onto 1…0. The timing curve applies afterwards, so
    // it is retraced backwards.
    if (raw > 1) raw = 2 - raw;
    return timingFunction ? timingFunction->value(raw) : raw;
}

std::optional<AnimationValue> CAPropertyAnimation::value(double time,
                                                         const AnimationValue& underlying) const {
    auto fraction = progress(time);
    if (!fraction) return std::nullopt;
    return valueAt(*fraction, underlying);
}

AnimationValue CAPropertyAnimation::valueInGroup(double time, const AnimationValue& underlying,
                                                 double fallbackDuration) const {
    // With both fills, progress() yields a value before, during and after the active span, so a
    // member contributes for the group's whole time.
    return valueAt(*progress(time, fallbackDuration, CAFillMode::both), underlying);
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::make(std::string keyPath) {
    auto animation = std::make_shared<CABasicAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

std::shared_ptr<CAAnimation> CABasicAnimation::copy() const {
    return std::make_shared<CABasicAnimation>(*this);
}

AnimationValue CABasicAnimation::valueAt(double fraction, const AnimationValue& underlying) const {
    // A missing end takes `underlying`: with only toValue set, the animation runs from the
    // underlying value to it.
    return interpolate(fromValue.value_or(underlying), toValue.value_or(underlying), fraction);
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::make(std::string keyPath) {
    auto animation = std::make_shared<CAKeyframeAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

std::shared_ptr<CAAnimation> CAKeyframeAnimation::copy() const {
    return std::make_shared<CAKeyframeAnimation>(*this);
}

AnimationValue CAKeyframeAnimation::valueAt(double fraction, const AnimationValue& underlying) const {
    if (values.empty()) return underlying;
    if (values.size() == 1) return values.front();
    const std::size_t last = values.size() - 1;
    auto timeOf = [&](std::size_t index) {
        // Key times count only when there is one per value; otherwise the values are spread
        // evenly, so three values sit at 0, 0.5 and 1.
        return keyTimes.size() == values.size() ? keyTimes[index]
                                                : static_cast<double>(index) / static_cast<double>(last);
    };
    if (fraction <= timeOf(0)) return values.front();
    for (std::size_t index = 0; index < last; ++index) {
        const double start = timeOf(index);
        const double end = timeOf(index + 1);
        // Example: values 0, 10, 20, evenly spaced, at fraction 0.75 fall halfway into the second
        // segment, giving 15. Equal key times jump to the later value.
        if (fraction < end)
            return end > start
                       ? interpolate(values[index], values[index + 1], (fraction - start) / (end - start))
                       : values[index + 1];
    }
    return values.back();
}

std::shared_ptr<CAAnimationGroup> CAAnimationGroup::make() { return std::make_shared<CAAnimationGroup>(); }

std::shared_ptr<CAAnimation> CAAnimationGroup::copy() const {
    // Members are copied too, so changing the copy's members leaves the original's alone.
    auto group = std::make_shared<CAAnimationGroup>(*this);
    for (auto& member : group->animations)
        member = std::static_pointer_cast<CAPropertyAnimation>(member->copy());
    return group;
}

std::optional<AnimationValue> CAAnimationGroup::value(const std::string& keyPath, double time,
                                                      const AnimationValue& underlying) const {
    auto fraction = progress(time);
    if (!fraction) return std::nullopt;
    // Members run on the group's clock: their begin times count from its start.
    const double pass = effectiveDuration();
    // The group's progress, after its own fill and timing function, is turned back into time: a
    // group with a 2-long pass at fraction 0.5 puts its members at 1.
    const double local = *fraction * pass;
    // Members run in order, and each matching one receives the previous result as its underlying
    // value, so a later member overrides or builds on an earlier one. With no matching member the
    // result stays empty.
    std::optional<AnimationValue> result;
    for (const auto& member : animations)
        if (member->keyPath == keyPath)
            result = member->valueInGroup(local, result.value_or(underlying), pass);
    return result;
}

}  // namespace corvalen
