#include "CorvalenWM/Snapshotter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Platform/Controls/DesktopScene.h"
#include "Platform/Controls/ScreenCapture.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "TestSupport.h"

using namespace corvalen;

namespace {

struct SnapshotterTest : testing_support::DesktopFixture {
    ScreenCapture capture;
    uint32_t wide = open({.frame = {0, 30, 1040, 700}, .title = "Wide"});
    uint32_t small = open({.frame = {1100, 30, 300, 200}, .title = "Small"});

    // Every completion, with whether it ran on the main queue.
    std::vector<std::map<uint32_t, CGImageRef>> results;
    bool offMain = false;
    Snapshotter::Completion record() {
        return [this](std::map<uint32_t, CGImageRef> pictures) {
            offMain = offMain || !DispatchQueue::main().isCurrent();
            results.push_back(std::move(pictures));
        };
    }
};

CGSize size(double width, double height) { return Snapshotter::pictureSize({width, height}); }

}  // namespace

// Claimed sizes beyond reason still give a picture size that can be drawn.
TEST(SnapshotSize, ScalesWideWindowsDownToFiveHundredTwentyPixels) {
    EXPECT_EQ(size(1000, 333), (CGSize{520, 173}));  // 173.16 cut toward zero
    EXPECT_EQ(size(NAN, NAN), (CGSize{1, 1}));
    EXPECT_EQ(size(1, 1e12), (CGSize{1, 16'384}));
}

TEST_F(SnapshotterTest, AsksForThePermissionOnceAndDeliversNothingWithoutIt) {
    Snapshotter::capture({wide}, record());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(capture.accessRequests(), 1);
    EXPECT_TRUE(UserDefaults::standard().boolForKey("askedForScreenRecording"));
    Snapshotter::capture({wide}, record());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(capture.accessRequests(), 1);
    EXPECT_EQ(capture.contentRequests(), 0);

    // Allowed, but no shareable content to be had: no completion either.
    capture.setAllowed(true);
    capture.failContent("The window server is busy");
    Snapshotter::capture({wide}, record());
    platform.dispatch.runUntilIdle();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(capture.captures().empty());
}

TEST_F(SnapshotterTest, CapturesEachWindowSmallWithoutCursorOrShadow) {
    capture.setAllowed(true);
    Snapshotter::capture({small, wide, 4242}, record());
    EXPECT_TRUE(results.empty());  // never before the call returns
    platform.dispatch.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(offMain);
    const auto& pictures = results[0];
    ASSERT_EQ(pictures.size(), 2u);  // the window that doesn't exist is left out
    EXPECT_EQ(pictures.at(wide)->width(), 520);
    EXPECT_EQ(pictures.at(wide)->height(), 350);
    EXPECT_EQ(pictures.at(small)->width(), 300);
    // The pictures are the windows themselves, as the screen shows them.
    const auto scene = sceneOf(desktop);
    auto shown =
        std::find_if(scene.windows.begin(), scene.windows.end(), [&](auto& w) { return w.id == small; });
    ASSERT_NE(shown, scene.windows.end());
    EXPECT_EQ(pictures.at(small)->pixels(), ScreenRenderer::renderWindow(*shown)->pixels());
    for (const CaptureRecord& shot : capture.captures()) EXPECT_TRUE(!shot.showsCursor && shot.ignoresShadow);
}

TEST_F(SnapshotterTest, CompletesOnceAfterTheLastShotHoweverTheyReturn) {
    capture.setAllowed(true);
    const uint32_t third = open({.frame = {0, 800, 400, 300}});
    capture.setCaptureDelay(wide, 0.5);
    capture.setCaptureDelay(third, 0.2);
    capture.failCapture(small);
    Snapshotter::capture({wide, small, third}, record());
    advance(0.4);
    EXPECT_TRUE(results.empty());  // the wide window's shot is still out
    platform.dispatch.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].size(), 2u);
    EXPECT_EQ(results[0].count(small), 0u);

    Snapshotter::capture({}, record());  // nothing asked: an empty answer all the same
    platform.dispatch.runUntilIdle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1].empty());
}
