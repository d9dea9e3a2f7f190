/*
 * Checks the layer model on the simulated clock in platform.dispatch: geometry from anchor,
 * position and bounds, tree ownership, implicit animations from transactions, completion blocks
 * and keyed explicit animations. Model values change at once, while presentation() reports what is
 * seen at a given time. Advancing the clock ends animations, which are then dropped unless marked
 * to stay. The move helper wraps one frame change in a transaction with its duration, curve and
 * action switch.
 */
#include "TestSupport.h"

using namespace corvalen;
using platform_testing::easeOut;

namespace {

// Moves `layer` to `frame` in a transaction of `seconds` on the ease-out curve.
void move(CALayer& layer, CGRect frame, double seconds, bool disableActions = false) {
    // Duration, curve and action switch apply only to changes made before the matching commit.
    CATransaction::begin();
    CATransaction::setAnimationDuration(seconds);
    CATransaction::setAnimationTimingFunction(easeOut);
    // When true, the frame changes with no animation, as the last move in the second animation
    // test shows.
    CATransaction::setDisableActions(disableActions);
    layer.setFrame(frame);
    CATransaction::commit();
}

}  // namespace

TEST(LayerGeometry, FramePositionAnchorAndTree) {
    TestPlatform platform;
    auto card = CALayer::make();
    card->setAnchorPoint({0, 0.5});
    card->setBounds({0, 0, 196, 150});
    card->setPosition({34, 634});
    // Origin = position - anchor × size: x = 34 - 0 × 196 = 34, y = 634 - 0.5 × 150 = 559.
    EXPECT_EQ(card->frame(), (CGRect{34, 559, 196, 150}));
    card->setFrame({10, 20, 100, 40});
    // The anchor is kept: position = (10 + 0 × 100, 20 + 0.5 × 40) = (10, 40).
    EXPECT_EQ(card->position(), (CGPoint{10, 40}));
    EXPECT_EQ(card->bounds(), (CGRect{0, 0, 100, 40}));

    auto stage = CALayer::make();
    auto other = CALayer::make();
    stage->addSublayer(card);
    other->addSublayer(card);  // moves, never shared
    // A layer has one superlayer; adding it elsewhere removes it from the first.
    EXPECT_TRUE(stage->sublayers().empty());
    EXPECT_EQ(card->superlayer(), other.get());
    std::weak_ptr<CALayer> watched = card;
    card.reset();
    watched.lock()->removeFromSuperlayer();  // the last owner lets go inside the call
    EXPECT_TRUE(watched.expired());

    auto child = CALayer::make();
    other->addSublayer(child);
    other.reset();
    // The child outlives its parent because the test still owns it; its superlayer link is
    // cleared.
    EXPECT_EQ(child->superlayer(), nullptr);
}

TEST(LayerAnimation, TransactionsAnimateFreeLayersWhileTheModelJumps) {
    TestPlatform platform;
    auto ring = CALayer::make();
    ring->setFrame({0, 0, 100, 100});  // outside any transaction: at once
    EXPECT_TRUE(ring->animationKeys().empty());

    const double start = platform.dispatch.now();
    move(*ring, {200, 0, 100, 100}, 0.2);
    // The model holds the target at once; the animation keyed "position" starts at commit time and
    // carries the transaction's duration and curve.
    EXPECT_EQ(ring->frame(), (CGRect{200, 0, 100, 100}));
    auto animation = std::dynamic_pointer_cast<const CABasicAnimation>(ring->animation("position"));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration, 0.2);
    EXPECT_EQ(animation->timingFunction, easeOut);
    EXPECT_EQ(animation->beginTime, start);
    EXPECT_EQ(ring->presentation(start).frame().origin.x, 0);
    // Halfway through, x = 200 × easeOut(0.5).
    EXPECT_NEAR(ring->presentation(start + 0.1).frame().origin.x, 200 * easeOut.value(0.5), 1e-9);

    // A new move starts from where the ring is seen, not from the model.
    platform.dispatch.advance(0.1);
    // Taken mid-flight, this presented x becomes the next animation's fromValue.
    const double seen = ring->presentation().position.x;
    move(*ring, {400, 0, 100, 100}, 0.2);
    EXPECT_EQ(std::get<CGPoint>(
                  *std::dynamic_pointer_cast<const CABasicAnimation>(ring->animation("position"))->fromValue)
                  .x,
              seen);
    platform.dispatch.advance(0.2);
    // Once both moves have run out, the presentation matches the model and no animations remain.
    EXPECT_EQ(ring->presentation().frame(), ring->frame());
    EXPECT_TRUE(ring->animationKeys().empty());

    move(*ring, {0, 0, 10, 10}, 0.2, true);
    EXPECT_TRUE(ring->animationKeys().empty());
    auto view = NSView::make({0, 0, 50, 50});
    // This layer belongs to a view, and the change below, made inside a transaction, is not
    // animated.
    view->setWantsLayer(true);
    CATransaction::begin();
    view->layer()->setOpacity(0.5);
    CATransaction::commit();
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    EXPECT_EQ(view->layer()->opacity(), 0.5);
}

TEST(LayerAnimation, CompletionRunsOnTheMainQueueWhenTheAnimationsEnd) {
    TestPlatform platform;
    auto ring = CALayer::make();
    int fades = 0;
    double finishedAt = 0;
    CATransaction::begin();
    CATransaction::setAnimationDuration(0.25);
    CATransaction::setCompletionBlock([&] {
        ++fades;
        finishedAt = CACurrentMediaTime();
    });
    const double start = platform.dispatch.now();
    ring->setOpacity(0);
    CATransaction::commit();
    EXPECT_EQ(ring->opacity(), 0);
    // 0.24 s is short of the 0.25 s duration; the next 0.02 s passes it, so the block runs once.
    platform.dispatch.advance(0.24);
    EXPECT_EQ(fades, 0);
    platform.dispatch.advance(0.02);
    EXPECT_EQ(fades, 1);
    EXPECT_NEAR(finishedAt - start, 0.25, 1e-9);

    // Nothing animated: the completion waits only for the next turn of the main queue.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    CATransaction::setCompletionBlock([&] { ++fades; });
    ring->setOpacity(1);
    CATransaction::commit();
    // Not run inside commit even with nothing animated; it waits for the main queue to go idle.
    EXPECT_EQ(fades, 1);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(fades, 2);

    // An inner transaction's animation delays the outer completion too.
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++fades; });
    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    ring->setOpacity(0.5);
    CATransaction::commit();
    CATransaction::commit();
    // The outer block waits for the inner 1 s animation: not done at 0.5 s, done by 1.1 s.
    platform.dispatch.advance(0.5);
    EXPECT_EQ(fades, 2);
    platform.dispatch.advance(0.6);
    EXPECT_EQ(fades, 3);
}

TEST(LayerAnimation, ExplicitAnimationsByKey) {
    TestPlatform platform;
    const double now = platform.dispatch.now();
    auto icon = CALayer::make();
    auto pulse = CABasicAnimation::make("opacity");
    pulse->fromValue = 1.0;
    pulse->toValue = 0.45;
    pulse->duration = 1.1;
    pulse->autoreverses = true;
    pulse->repeatCount = CAAnimation::repeatForever;
    pulse->timingFunction = CAMediaTimingFunction::named(CAMediaTimingFunction::Name::easeInEaseOut);
    icon->add(pulse, "pulse");
    // A beginTime of 0 is replaced by the time the animation is added.
    EXPECT_EQ(icon->animation("pulse")->beginTime, now);  // 0 became "now"
    pulse->duration = 5;                                  // the layer keeps its own copy
    EXPECT_EQ(icon->animation("pulse")->duration, 1.1);
    // Repeating forever, it is still present an hour later, and the model opacity stays 1.
    platform.dispatch.advance(3600);
    EXPECT_EQ(icon->animationKeys(), std::vector<std::string>{"pulse"});
    EXPECT_EQ(icon->opacity(), 1);

    // A check mark that pops: a key-frame scale, gone once over.
    auto pop = CAKeyframeAnimation::make("transform.scale");
    pop->values = {0.6, 1.25, 1.0};
    pop->duration = 0.3;
    icon->add(pop, "pop");
    // At half the 0.3 s duration the scale equals the middle key value, 1.25.
    EXPECT_NEAR(icon->presentation(platform.dispatch.now() + 0.15).transform.m22, 1.25, 1e-9);
    platform.dispatch.advance(0.3);
    // Removed on completion, so the presentation returns to the identity transform.
    EXPECT_EQ(icon->animation("pop"), nullptr);
    EXPECT_EQ(icon->presentation().transform, CATransform3DIdentity);

    // Kept after completion and filling forwards: the end pose stays on screen.
    auto out = CABasicAnimation::make("opacity");
    out->toValue = 0.0;
    out->duration = 0.22;
    out->fillMode = CAFillMode::forwards;
    out->isRemovedOnCompletion = false;
    // The pulse is removed first, so only out drives the presented opacity.
    icon->removeAnimation("pulse");
    icon->add(out, "out");
    platform.dispatch.advance(10);
    // Filling forwards keeps the end pose on screen at 0 while the model stays 1; removing every
    // animation shows the model again.
    EXPECT_EQ(icon->presentation().opacity, 0);
    EXPECT_EQ(icon->opacity(), 1);
    icon->removeAllAnimations();
    EXPECT_EQ(icon->presentation().opacity, 1);
}
