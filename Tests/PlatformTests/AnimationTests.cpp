#include <numbers>

#include "TestSupport.h"

using namespace corvalen;

TEST(TimingFunction, CurvesRunFromZeroToOneThroughTheirControlPoints) {
    using platform_testing::easeOut;
    EXPECT_EQ(easeOut.value(0), 0);
    EXPECT_EQ(easeOut.value(1), 1);
    // Easing out: well past halfway at half time, and monotonic.
    EXPECT_GT(easeOut.value(0.5), 0.85);
    double previous = 0;
    for (int step = 1; step <= 20; ++step) {
        double value = easeOut.value(step / 20.0);
        EXPECT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(CAMediaTimingFunction::named(CAMediaTimingFunction::Name::linear).value(0.3), 0.3, 1e-9);
    const auto easeInOut = CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeInEaseOut);
    EXPECT_NEAR(easeInOut.value(0.5), 0.5, 1e-9);
    EXPECT_LT(easeInOut.value(0.2), 0.2);
}

TEST(AnimationTiming, BeginTimeFillModesAndRepeats) {
    auto fade = CABasicAnimation::make("opacity");
    fade->fromValue = 1.0;
    fade->toValue = 0.45;
    fade->beginTime = 100;
    fade->duration = 1.1;
    const AnimationValue model = 1.0;
    EXPECT_EQ(fade->value(99, model), std::nullopt);
    EXPECT_NEAR(std::get<double>(*fade->value(100.55, model)), 0.725, 1e-9);
    EXPECT_EQ(fade->value(101.2, model), std::nullopt);  // over, and not filling forwards
    fade->fillMode = CAFillMode::both;
    EXPECT_EQ(std::get<double>(*fade->value(99, model)), 1.0);
    EXPECT_EQ(std::get<double>(*fade->value(200, model)), 0.45);

    // Reversing and repeating forever: a pulse that never ends.
    fade->fillMode = CAFillMode::removed;
    fade->autoreverses = true;
    fade->repeatCount = CAAnimation::repeatForever;
    EXPECT_TRUE(std::isinf(fade->endTime()));
    EXPECT_NEAR(std::get<double>(*fade->value(100 + 1.1 + 0.55, model)), 0.725, 1e-9);
    EXPECT_NEAR(std::get<double>(*fade->value(100 + 2.2 * 50, model)), 1.0, 1e-9);

    // Two reversed passes end where they started.
    fade->repeatCount = 2;
    fade->fillMode = CAFillMode::forwards;
    EXPECT_NEAR(fade->endTime(), 104.4, 1e-9);
    EXPECT_EQ(std::get<double>(*fade->value(105, model)), 1.0);
    // Without a duration the platform's 0.25 s applies; a missing end takes the model value.
    auto slide = CABasicAnimation::make("position.x");
    slide->fromValue = 0.0;
    EXPECT_NEAR(slide->activeDuration(), 0.25, 1e-12);
    EXPECT_NEAR(std::get<double>(*slide->value(0.125, AnimationValue(10.0))), 5, 1e-9);
}

TEST(AnimationTiming, KeyframesAndGroups) {
    auto pop = CAKeyframeAnimation::make("transform.scale");
    pop->values = {0.6, 1.25, 1.0};
    pop->duration = 0.3;
    EXPECT_NEAR(std::get<double>(*pop->value(0.075, 1.0)), 0.925, 1e-9);
    EXPECT_NEAR(std::get<double>(*pop->value(0.15, 1.0)), 1.25, 1e-9);
    pop->keyTimes = {0, 0.8, 1};
    EXPECT_NEAR(std::get<double>(*pop->value(0.12, 1.0)), 0.925, 1e-9);
    pop->keyTimes = {0, 1};  // not one per value: evenly spaced again
    EXPECT_NEAR(std::get<double>(*pop->value(0.15, 1.0)), 1.25, 1e-9);

    // A delayed group that fills backwards holds its members' first values until its
    // turn, and its members (without durations of their own) last as long as it does.
    auto group = CAAnimationGroup::make();
    auto opacity = CABasicAnimation::make("opacity");
    opacity->fromValue = 0.0;
    auto shift = CABasicAnimation::make("position");
    shift->fromValue = CGPoint{-140, 0};
    group->animations = {opacity, shift};
    group->beginTime = 10.07;
    group->duration = 0.32;
    group->fillMode = CAFillMode::backwards;
    EXPECT_EQ(std::get<double>(*group->value("opacity", 10, 1.0)), 0.0);
    EXPECT_NEAR(std::get<double>(*group->value("opacity", 10.07 + 0.16, 1.0)), 0.5, 1e-9);
    EXPECT_NEAR(std::get<CGPoint>(*group->value("position", 10.07 + 0.24, CGPoint{40, 0})).x, -5, 1e-9);
    EXPECT_EQ(group->value("opacity", 10.5, 1.0), std::nullopt);
    EXPECT_EQ(group->value("bounds", 10.1, CGRect{}), std::nullopt);
    // Copies are deep: changing the original later leaves the copy as it was.
    auto copy = std::static_pointer_cast<CAAnimationGroup>(group->copy());
    opacity->fromValue = 0.5;
    EXPECT_EQ(std::get<double>(*copy->value("opacity", 10, 1.0)), 0.0);
}

TEST(Transform3D, ComposesLikeThePlatform) {
    const auto quarter = CATransform3DMakeRotation(std::numbers::pi / 2, 0, 0, 1);
    Point3D turned = CATransform3DApply(quarter, {1, 0, 0});
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);
    // Translate then rotate: the operation given to CATransform3DRotate happens first.
    auto moved = CATransform3DRotate(CATransform3DMakeTranslation(10, 0, 0), std::numbers::pi / 2, 0, 0, 1);
    Point3D p = CATransform3DApply(moved, {1, 0, 0});
    EXPECT_NEAR(p.x, 10, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    // Perspective: a point turned toward the viewer looks further out.
    CATransform3D perspective;
    perspective.m34 = -1.0 / 850;
    auto tilted = CATransform3DConcat(CATransform3DMakeRotation(0.52, 0, 1, 0), perspective);
    EXPECT_GT(std::abs(CATransform3DApply(tilted, {-100, 0, 0}).x), 100 * std::cos(0.52));
    EXPECT_TRUE(CATransform3DIsIdentity(CATransform3DMakeRotation(1, 0, 0, 0)));
    EXPECT_EQ(CATransform3DScale(CATransform3DIdentity, 0.7, 0.7, 1).m11, 0.7);
}
