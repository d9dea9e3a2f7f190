#include "CorvalenWM/Animator.h"

#include <algorithm>
#include <map>

#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::testing_support;
using Kind = Animator::Kind;

namespace {

constexpr CGRect start{100, 100, 400, 300}, far{700, 400, 400, 300}, back{100, 500, 400, 300};
constexpr CGRect unreachable{600, 100, 400, 300};  // for windows kept left of x = 300
constexpr double sixtieth = 1.0 / 60;

struct Settled {
    uint32_t id = 0;
    std::optional<CGRect> frame = std::nullopt;
    bool arrived = false;
    double at = 0;  // seconds after the test began
};

struct Timed {
    double at = 0;
    CGPoint point = {};
};

struct AnimatorTest : DesktopFixture {
    const double t0 = platform.dispatch.now();
    std::vector<Settled> settled;
    std::shared_ptr<Animator> animator = Animator::make();

    void SetUp() override {
        animator->onSettled = [this](uint32_t id, std::optional<CGRect> frame, bool arrived) {
            EXPECT_TRUE(DispatchQueue::main().isCurrent());
            settled.push_back({id, frame, arrived, CACurrentMediaTime() - t0});
        };
    }

    // A new window at `start`, moved to `to`.
    Animator::Move move(Kind kind, CGRect to = far, WindowQuirks quirks = {},
                        std::shared_ptr<AppHandle> owner = nullptr) {
        uint32_t id = desktop.openWindow(owner ? owner->pid : app, {.frame = start, .quirks = quirks});
        return {handle(id, owner), start, to, kind};
    }
    Animator::Move stuck() { return move(Kind::snap, unreachable, {.originBounds = CGRect{0, 0, 300, 900}}); }

    // Runs one batch and lets `seconds` pass.
    void play(std::vector<Animator::Move> moves, double seconds = 1) {
        animator->run(std::move(moves));
        advance(seconds);
    }
    void setMeasure(Latency latency) {
        editor->latencyLock.withLock([&](Latency& measure) { measure = latency; });
    }

    std::vector<Timed> positions(const Animator::Move& move) const {
        std::vector<Timed> written;
        for (const AXCall& call : desktop.writes(move.window->id))
            if (call.point()) written.push_back({call.time - t0, *call.point()});
        return written;
    }
    size_t sizeWrites(const Animator::Move& move) const {
        auto writes = desktop.writes(move.window->id);
        return std::count_if(writes.begin(), writes.end(), [](const AXCall& call) { return call.size(); });
    }
    Strings firstCalls(const Animator::Move& move, size_t count) const {
        Strings calls = script(move.window->id);
        calls.resize(std::min(count, calls.size()));
        return calls;
    }
};

}  // namespace

TEST_F(AnimatorTest, FramesFollowTheEaseOutCurveFromOneSixtiethIn) {
    auto slide = move(Kind::slide);
    play({slide});
    auto written = positions(slide);
    ASSERT_EQ(written.size(), 13u);  // twelve frames, then the final placement
    // Written as the batch starts, 1/12 of the way through the time: 23 % of the way.
    EXPECT_NEAR(written[0].at, 0, 1e-9);
    EXPECT_EQ(written[0].point, (CGPoint{238, 169}));
    // The timer's first fire after 16 ms, then one every sixtieth of a second.
    EXPECT_NEAR(written[1].at, 0.016, 1e-9);
    EXPECT_EQ(written[1].point, (CGPoint{349, 224}));
    EXPECT_NEAR(written[2].at - written[1].at, sixtieth, 1e-8);
    EXPECT_EQ(written[2].point, (CGPoint{443, 272}));
    for (size_t i = 1; i < written.size(); ++i) EXPECT_GE(written[i].point.x, written[i - 1].point.x);
    EXPECT_NEAR(written.back().at, 0.016 + 11 * 0.016666666, 1e-8);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].id, slide.window->id);
    EXPECT_EQ(settled[0].frame, far);
    EXPECT_TRUE(settled[0].arrived);
}

TEST_F(AnimatorTest, SlowApplicationsSmallMovesAndPlacingKindsGoInOneStep) {
    // With zero latency a placement settles before any time passes; an animation does not.
    auto placedAtOnce = [&](Kind kind, Latency latency, CGRect to = far) {
        settled.clear();
        setMeasure(latency);
        animator->run({move(kind, to)});
        advance(0);
        bool placed = !settled.empty();
        advance(1);
        return placed;
    };
    const Latency fresh;
    EXPECT_FALSE(placedAtOnce(Kind::animate, fresh));
    EXPECT_FALSE(placedAtOnce(Kind::slide, fresh));
    EXPECT_TRUE(placedAtOnce(Kind::snap, fresh));
    EXPECT_FALSE(placedAtOnce(Kind::slide, {.average = 0.03, .slowest = 0.02}));
    EXPECT_TRUE(placedAtOnce(Kind::slide, {.average = 0.0301, .slowest = 0}));
    EXPECT_TRUE(placedAtOnce(Kind::animate, {.average = 0.008, .slowest = 0.0201}));
    EXPECT_TRUE(placedAtOnce(Kind::animate, fresh, {101, 99, 401, 299}));
    EXPECT_FALSE(placedAtOnce(Kind::animate, fresh, {101, 99, 401, 298.5}));

    const CGRect wider{600, 100, 500, 300};
    auto reveal = move(Kind::reveal, wider), positionOnly = move(Kind::positionOnly, wider);
    auto cornered = move(Kind::cornered, wider, {.keepsSize = true});
    settled.clear();
    play({reveal, positionOnly, cornered}, 0);
    EXPECT_EQ(script(reveal.window->id), (Strings{"write AXSize {500, 300}", "read AXSize",
                                                  "write AXPosition {600, 100}", "read AXPosition"}));
    EXPECT_EQ(script(positionOnly.window->id),
              (Strings{"write AXPosition {600, 100}", "read AXPosition", "read AXSize"}));
    // Not centred for the size it keeps: there by its corner.
    EXPECT_EQ(script(cornered.window->id), (Strings{"write AXSize {500, 300}", "write AXPosition {600, 100}",
                                                    "read AXPosition", "read AXSize"}));
    ASSERT_EQ(settled.size(), 3u);
    for (size_t i : {1, 2}) EXPECT_EQ(settled[i].frame, (CGRect{600, 100, 400, 300}));
    EXPECT_TRUE(settled[2].arrived);
}

TEST_F(AnimatorTest, ASizeChangeIsWrittenOnceUnlessTheApplicationIsVeryFast) {
    const CGRect grown{700, 400, 600, 500};
    auto slide = move(Kind::slide, grown);
    play({slide});
    EXPECT_EQ(firstCalls(slide, 3), (Strings{"write AXSize {600, 500}", "write AXPosition {238, 169}",
                                             "write AXPosition {349, 224}"}));
    EXPECT_EQ(sizeWrites(slide), 2u);  // with the first frame and in the final placement

    setMeasure(Latency{});  // as new: answering every frame at once sped it up
    auto animate = move(Kind::animate, grown);
    play({animate});
    EXPECT_EQ(sizeWrites(animate), 2u);  // 8 ms a call is not fast enough to resize every frame

    setMeasure({.average = 0.005});
    auto fast = move(Kind::animate, grown);
    play({fast});
    EXPECT_EQ(firstCalls(fast, 4), (Strings{"write AXSize {446, 346}", "write AXPosition {238, 169}",
                                            "write AXSize {483, 383}", "write AXPosition {349, 224}"}));
    EXPECT_EQ(sizeWrites(fast), 13u);
    EXPECT_EQ(desktop.frame(fast.window->id), grown);
}

TEST_F(AnimatorTest, ANewerMoveOwnsTheWindowFromTheSameOrALaterBatch) {
    auto placed = move(Kind::snap, unreachable), animated = move(Kind::animate, unreachable);
    play({placed,
          {placed.window, start, back, Kind::snap},
          animated,
          {animated.window, start, back, Kind::snap}});
    for (const auto& moved : {placed, animated}) EXPECT_EQ(positions(moved).size(), 1u);

    // Retries of an older placement stop.
    auto retried = stuck();
    play({retried}, 0.2);
    play({{retried.window, start, {200, 100, 400, 300}, Kind::snap}}, 2);
    EXPECT_EQ(positions(retried).size(), 3u);  // two tries of the old move, one of the new

    // A new animation starts where the old one has the window now, {522, 311}, not where
    // the caller believes it.
    auto slide = move(Kind::slide);
    play({slide}, 0.05);
    play({{slide.window, {0, 0, 10, 10}, back, Kind::slide}});
    auto written = positions(slide);
    ASSERT_EQ(written.size(), 4u + 13u);
    EXPECT_NEAR(written[4].at - written[0].at, 0.05, 1e-9);
    EXPECT_EQ(written[4].point, (CGPoint{425, 354}));

    std::vector<CGRect> frames;
    for (const Settled& report : settled) frames.push_back(*report.frame);
    EXPECT_EQ(frames, (std::vector<CGRect>{back, back, {200, 100, 400, 300}, back}));
    EXPECT_TRUE(logged().empty());
}

TEST_F(AnimatorTest, AMoveSupersededWhileItsCallsRunIsNeverReported) {
    desktop.setLatency(app, 0.1);
    // The first placement's four calls last until 0.4 s; the newer move comes at 0.15 s
    // and is placed after them.
    auto slow = move(Kind::snap);
    play({slow}, 0.15);
    play({{slow.window, start, back, Kind::snap}}, 2);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].frame, back);
    EXPECT_NEAR(settled[0].at, 0.8, 1e-9);

    // A missed last try superseded during its calls is neither reported nor logged.
    settled.clear();
    auto missed = stuck();
    play({missed}, 2.3);
    ASSERT_EQ(positions(missed).size(), 4u);  // the last try's calls run until 2.55 s
    play({{missed.window, start, back, Kind::snap}}, 2);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].frame, back);
    EXPECT_TRUE(logged().empty());
}

TEST_F(AnimatorTest, AFrameOfASupersededAnimationKeepsNoFrameOfTheNewOneWaiting) {
    desktop.setLatency(app, 0.01);
    auto slide = move(Kind::slide);
    animator->run({slide});
    advance(0.005);  // its first frame is being written until 0.01
    play({{slide.window, start, back, Kind::slide}});
    auto written = positions(slide);
    ASSERT_GE(written.size(), 3u);
    EXPECT_NEAR(written[1].at, 0.01, 1e-9);  // the new first frame, queued behind the old
    // The old frame's report at 0.01 does not free the new animation, whose frame is out
    // until 0.02: the fire at 0.016 passes, the next one writes.
    EXPECT_NEAR(written[2].at, 0.016 + sixtieth, 1e-8);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].frame, back);
}

TEST_F(AnimatorTest, AFrameThatTakesTooLongEndsTheAnimation) {
    auto slide = move(Kind::slide);
    desktop.setLatency(app, 0.05);  // the handle still believes the application fast
    play({slide});
    auto written = positions(slide);
    // One frame, reported 50 ms later; the next fire (the fourth) sends the last.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NEAR(written[1].at, 0.016 + 3 * 0.016666666, 1e-8);
    EXPECT_EQ(written[1].point, far.origin);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NEAR(settled[0].at, written[1].at + 4 * 0.05, 1e-8);

    // Both samples are 50 ms a call, timed after the calls returned.
    Latency learned = editor->latencyLock.withLock([](const Latency& latency) { return latency; });
    EXPECT_NEAR(learned.average, 0.7 * (0.7 * 0.008 + 0.3 * 0.05) + 0.3 * 0.05, 1e-9);
    EXPECT_NEAR(learned.slowest, 0.05, 1e-9);
    auto next = move(Kind::slide);
    play({next});
    EXPECT_EQ(positions(next).size(), 1u);  // now placed at once
}

TEST_F(AnimatorTest, AMissedPlacementIsTriedThreeMoreTimesThenLoggedOnce) {
    auto missed = stuck();
    play({missed}, 2);
    auto written = positions(missed);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_NEAR(written[1].at, 0.1, 1e-9);
    EXPECT_NEAR(written[2].at, 0.35, 1e-9);
    EXPECT_NEAR(written[3].at, 0.95, 1e-9);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].frame, (CGRect{300, 100, 400, 300}));
    EXPECT_FALSE(settled[0].arrived);
    EXPECT_NEAR(settled[0].at, 0.95, 1e-9);
    EXPECT_EQ(logged(),
              (Strings{"window " + std::to_string(missed.window->id) +
                       " (com.example.editor) didn't move to {{600, 100}, {400, 300}}; it's at {{300, 100}, "
                       "{400, 300}}"}));

    // A window whose writes land 0.2 s late arrives on the third try, unlogged.
    auto late = move(Kind::snap, unreachable, {.writeDelay = 0.2});
    play({late}, 2);
    EXPECT_EQ(positions(late).size(), 3u);
    EXPECT_TRUE(settled.back().arrived);
    EXPECT_EQ(logged().size(), 1u);

    // An unreadable window of an application without identifier is logged as unknown.
    int32_t tool = desktop.launch({.name = "Tool"});
    auto unread = move(Kind::snap, far, {}, std::make_shared<AppHandle>(tool, std::nullopt));
    desktop.failCalls(
        {.window = unread.window->id, .kind = AXCallKind::copyAttribute, .name = "AXPosition", .times = -1});
    play({unread}, 2);
    EXPECT_EQ(logged().back(), "window " + std::to_string(unread.window->id) +
                                   " (?) didn't move to {{700, 400}, {400, 300}}; it's at unknown");
    EXPECT_EQ(settled.back().frame, std::nullopt);
    EXPECT_FALSE(settled.back().arrived);

    // Each delay starts once the try's own calls have returned: four calls of 10 ms.
    desktop.setLatency(app, 0.01);
    auto slow = stuck();
    play({slow}, 2);
    written = positions(slow);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_NEAR(written[1].at - written[0].at, 0.14, 1e-9);
    EXPECT_NEAR(written[2].at - written[0].at, 0.43, 1e-9);
    EXPECT_NEAR(written[3].at - written[0].at, 1.07, 1e-9);
    EXPECT_NEAR(settled.back().at - written[0].at, 1.11, 1e-9);
}

// A window's moves given up half way, a glide and a placing still retrying: neither writes
// again nor reports. Work the caller hands the window's queue from the follow-up comes
// after the last write, and only for a window that was still moving.
TEST_F(AnimatorTest, MovesGivenUpWriteNoMoreAndTellWhetherTheyWereUnderWay) {
    auto glide = move(Kind::animate), missed = stuck(), done = move(Kind::snap);
    play({glide, missed, done}, 0.05);
    std::map<uint32_t, size_t> writtenBefore;
    for (const Animator::Move& moving : {glide, missed, done})
        animator->cancel(moving.window->id, [&, moving] {
            moving.window->queue.async(
                [&, moving] { writtenBefore[moving.window->id] = desktop.writes(moving.window->id).size(); });
        });
    advance(2);
    EXPECT_EQ(writtenBefore.size(), 2u);
    for (const Animator::Move& moving : {glide, missed})
        EXPECT_EQ(writtenBefore[moving.window->id], desktop.writes(moving.window->id).size());
    EXPECT_LT(desktop.frame(glide.window->id).minX(), far.minX());
    EXPECT_EQ(positions(missed).size(), 1u);  // the tries due at 0.1, 0.35 and 0.95 s never came
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].id, done.window->id);
}

TEST_F(AnimatorTest, APositionOnlyMoveArrivesByItsLeftEdge) {
    auto pushedRightAndDown =
        move(Kind::positionOnly, unreachable, {.originBounds = CGRect{650, 400, 900, 400}});
    auto twoLeft = move(Kind::positionOnly, unreachable, {.originBounds = CGRect{0, 0, 598, 900}});
    auto threeLeft = move(Kind::positionOnly, unreachable, {.originBounds = CGRect{0, 0, 597, 900}});
    play({pushedRightAndDown, twoLeft, threeLeft}, 2);
    ASSERT_EQ(settled.size(), 3u);
    EXPECT_EQ(settled[0].frame, (CGRect{650, 400, 400, 300}));
    EXPECT_TRUE(settled[0].arrived);
    EXPECT_TRUE(settled[1].arrived);
    EXPECT_FALSE(settled[2].arrived);
    EXPECT_EQ(positions(threeLeft).size(), 4u);
}

TEST_F(AnimatorTest, TheFrameTimerRunsExactlyWhileSomethingAnimates) {
    animator->run({});
    animator->run({{nullptr, start, far, Kind::animate}});
    EXPECT_EQ(platform.dispatch.pendingCount(), 0u);  // not even a hop to the animator's queue

    play({move(Kind::slide)}, 0);
    EXPECT_EQ(platform.dispatch.pendingCount(), 1u);  // the timer's next fire, nothing else
    advance(0.19);
    EXPECT_EQ(platform.dispatch.pendingCount(), 1u);
    advance(0.01);
    EXPECT_EQ(settled.size(), 1u);
    EXPECT_EQ(platform.dispatch.pendingCount(), 0u);

    // A move placed at once ends a running animation, and with it the timer.
    auto slide = move(Kind::slide);
    play({slide}, 0.05);
    play({{slide.window, start, back, Kind::snap}}, 0);
    EXPECT_EQ(platform.dispatch.pendingCount(), 0u);
    EXPECT_EQ(settled.size(), 2u);
}

TEST_F(AnimatorTest, EachWindowIsWrittenOnItsOwnQueue) {
    desktop.setLatency(app, 0.01);
    auto first = move(Kind::snap), second = move(Kind::snap);
    play({first, second}, 0.005);
    play({{first.window, far, start, Kind::snap}});
    // Two windows of one application are written side by side; one window's moves wait
    // for each other.
    EXPECT_NEAR(positions(first)[0].at, 0, 1e-9);
    EXPECT_NEAR(positions(second)[0].at, 0, 1e-9);
    EXPECT_NEAR(positions(first)[1].at, 0.04, 1e-9);
    EXPECT_EQ(desktop.frame(first.window->id), start);
}

TEST_F(AnimatorTest, AGoneAnimatorLeavesNothingRunning) {
    auto slide = move(Kind::slide), retried = stuck();
    play({slide, retried}, 0.05);
    animator.reset();
    advance(2);
    EXPECT_EQ(positions(slide).size(), 4u);
    EXPECT_EQ(positions(retried).size(), 1u);
    EXPECT_TRUE(settled.empty());
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(platform.dispatch.pendingCount(), 0u);
}
