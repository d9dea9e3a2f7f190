/*
 * Tests place(element, target, sizeFirst), which moves and sizes a window through accessibility
 * writes and returns the frame it reads back. Each test opens a window with quirks such as size
 * limits, stale reads, slow writes, clamped origins or a hung app. It clears the call trail, then
 * checks the returned frame and the recorded call script. By default the position is written
 * first, then the size, then both are read. If the size read back is more than 2 pt off, the
 * window is centred on the target at whole points with one more position write. With sizeFirst the
 * size is written first and then written again after the position.
 */
#include "CorvalenWM/AX.h"
#include "CorvalenWM/Apps.h"
#include "DesktopFixture.h"

using namespace corvalen;
using Strings = std::vector<std::string>;

namespace {

// The target's centre, (500, 400), is what off-size windows are centred on.
constexpr CGRect target{100, 100, 800, 600};

struct PlaceTest : testing_support::DesktopFixture {
    uint32_t window = 0;

    std::optional<CGRect> placeWindow(WindowQuirks quirks, bool sizeFirst) {
        window = open({.frame = {0, 25, 400, 300}, .quirks = quirks});
        // Clearing the trail leaves only the calls place makes in script and writes.
        desktop.clearTrail();
        return place(elementOf(window), target, sizeFirst);
    }
};

}  // namespace

TEST_F(PlaceTest, AWillingWindowTakesTwoWritesAndTwoReads) {
    EXPECT_EQ(placeWindow({}, false), target);
    EXPECT_EQ(script(window), (Strings{"write AXPosition {100, 100}", "write AXSize {800, 600}",
                                       "read AXSize", "read AXPosition"}));
    EXPECT_EQ(desktop.frame(window), target);
}

TEST_F(PlaceTest, AWindowKeepingItsSizeIsCentredAtWholePoints) {
    // The minimum and maximum pin the size to 401 × 301, so the size read back is off and a
    // centring position write follows.
    EXPECT_EQ(placeWindow({.minSize = CGSize{401, 301}, .maxSize = CGSize{401, 301}}, false),
              (CGRect{300, 250, 401, 301}));
    EXPECT_EQ(script(window),
              (Strings{"write AXPosition {100, 100}", "write AXSize {800, 600}", "read AXSize",
                       "write AXPosition {300, 250}", "read AXPosition"}));
    // 500 - 200.5 and 400 - 150.5 round half away from zero.
    EXPECT_EQ(placeWindow({.keepsSize = true}, false), (CGRect{300, 250, 400, 300}));
}

TEST_F(PlaceTest, ASizeOffByExactlyTwoPointsFits) {
    // A size 2 pt off counts as a fit, so the frame read back is returned with no extra write.
    EXPECT_EQ(placeWindow({.maxSize = CGSize{798, 602}}, false), (CGRect{100, 100, 798, 600}));
    EXPECT_EQ(script(window).size(), 4u);
    // 2.5 pt off: centred at rounded(500 - 398.75).
    EXPECT_EQ(placeWindow({.maxSize = CGSize{797.5, 600}}, false), (CGRect{101, 100, 797.5, 600}));
    EXPECT_EQ(desktop.writes(window).size(), 3u);
}

TEST_F(PlaceTest, AnUnreadableSizeWritesThePositionTwice) {
    window = open({.frame = {0, 25, 400, 300}});
    desktop.clearTrail();
    // The AXSize read fails once. The position is written again, then position and size are both
    // read, and this time the size read succeeds.
    desktop.failCalls({.window = window, .kind = AXCallKind::copyAttribute, .name = "AXSize"});
    EXPECT_EQ(place(elementOf(window), target, false), target);
    EXPECT_EQ(script(window), (Strings{"write AXPosition {100, 100}", "write AXSize {800, 600}",
                                       "read AXSize", "write AXPosition {100, 100}",
                                       "read AXPosition", "read AXSize"}));

    desktop.failCalls({.window = window, .kind = AXCallKind::copyAttribute, .name = "AXSize",
                       .times = -1});
    // While AXSize reads keep failing, place returns nullopt.
    EXPECT_EQ(place(elementOf(window), target, false), std::nullopt);
    desktop.failCalls({.window = window, .kind = AXCallKind::copyAttribute, .name = "AXPosition"});
    EXPECT_EQ(place(elementOf(window), target, false), std::nullopt);
}

TEST_F(PlaceTest, SizeFirstWritesTheSizeAgainAndCentresOnTheSecondRead) {
    // The minimum forces 900 × 700, centred at 500 - 450 = 50 and 400 - 350 = 50.
    EXPECT_EQ(placeWindow({.minSize = CGSize{900, 700}}, true), (CGRect{50, 50, 900, 700}));
    EXPECT_EQ(script(window),
              (Strings{"write AXSize {800, 600}", "read AXSize", "write AXPosition {100, 100}",
                       "write AXSize {800, 600}", "read AXSize", "write AXPosition {50, 50}",
                       "read AXPosition"}));
}

TEST_F(PlaceTest, SizeFirstTrustsASecondReadThatCaughtUp) {
    // The first read still sees the old size; the second write's read sees the new one.
    EXPECT_EQ(placeWindow({.staleReads = 1}, true), target);
    EXPECT_EQ(script(window),
              (Strings{"write AXSize {800, 600}", "read AXSize", "write AXPosition {100, 100}",
                       "write AXSize {800, 600}", "read AXSize", "read AXPosition"}));
}

TEST_F(PlaceTest, ALateApplicationReadsBackItsOldFrame) {
    // Writes land 0.2 s late, so the reads still see the old 400 × 300 frame. That size is off, so
    // a centring write goes out for (300, 250).
    EXPECT_EQ(placeWindow({.writeDelay = 0.2}, false), (CGRect{0, 25, 400, 300}));
    EXPECT_EQ(desktop.writes(window).size(), 3u);  // the old size reads as off: centred
    platform.dispatch.advance(0.2);
    // All three writes land, the centring one last.
    EXPECT_EQ(desktop.frame(window), (CGRect{300, 250, 800, 600}));
}

TEST_F(PlaceTest, AClampingApplicationReportsWhereItPutTheWindow) {
    // The app clamps y to 200, and place returns that clamped origin rather than the target's.
    EXPECT_EQ(placeWindow({.originBounds = CGRect{0, 200, 1440, 700}}, false),
              (CGRect{100, 200, 800, 600}));
}

TEST_F(PlaceTest, AHungApplicationCostsItsOwnQueueTheTimeoutOfEveryCall) {
    window = open({.frame = {0, 25, 400, 300}});
    auto handle = std::make_shared<AppHandle>(app, "com.example.editor");
    WindowHandle windowHandle(window, elementOf(window), handle);
    desktop.setHung(app, true);
    double start = platform.dispatch.now(), mainRanAt = 0;
    std::optional<CGRect> result = target;
    // place runs on the window's own queue, so the hung app's timeouts pile up there.
    windowHandle.queue.async([&] { result = place(windowHandle.element, target, false); });
    // This timer shows the main queue still runs on time while the window queue waits.
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.1,
                                     [&] { mainRanAt = CACurrentMediaTime(); });
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(result, std::nullopt);
    // Position, size, size read, position again, position and size reads: six calls of 0.5 s.
    EXPECT_NEAR(platform.dispatch.freeAt(windowHandle.queue) - start, 3.0, 1e-9);
    EXPECT_NEAR(mainRanAt - start, 0.1, 1e-9);
    for (const AXCall& call : desktop.trail()) {
        EXPECT_EQ(call.result, AXError::cannotComplete);
        EXPECT_EQ(call.queue, windowHandle.queue.label());
    }
}
