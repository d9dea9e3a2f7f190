/*
 * Checks that listing shareable windows needs the screen-capture permission, that the list runs
 * front to back, and that the on-screen filter drops a minimized window.
 */
#include "TestSupport.h"

using namespace corvalen;

namespace {

struct ScreenCaptureTest : platform_testing::DesktopFixture {
    ScreenCapture capture;
    uint32_t shown = desktop.openWindow(app, {.frame = {10, 40, 400, 300}, .title = "Shown"});
    uint32_t minimized = desktop.openWindow(app, {.frame = {20, 40, 400, 300}, .minimized = true});

    // The answer arrives through dispatch, so the queue is run before returning; a refused listing
    // leaves the result empty.
    std::optional<SCShareableContent> content(bool onScreenOnly = false) {
        std::optional<SCShareableContent> answer;
        SCShareableContent::getShareableContent(false, onScreenOnly,
                                                [&](auto listed, auto) { answer = listed; });
        platform.dispatch.runUntilIdle();
        return answer;
    }
};

}  // namespace

TEST_F(ScreenCaptureTest, ThePermissionGatesTheListOfWindowsFrontToBack) {
    EXPECT_FALSE(CGRequestScreenCaptureAccess());
    EXPECT_FALSE(content());
    capture.setAllowed(true);
    auto all = content();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->windows.size(), 2u);
    // The minimized window was opened last and lists first, which puts the shown one second.
    EXPECT_EQ(all->windows[1].windowID, shown);
    EXPECT_EQ(all->windows[1].frame, (CGRect{10, 40, 400, 300}));
    EXPECT_EQ(content(true)->windows.size(), 1u);  // the minimized one is not on screen
    // Only the explicit request counts; the three listings add none.
    EXPECT_EQ(capture.accessRequests(), 1);
}

