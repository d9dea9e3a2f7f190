#include "TestSupport.h"

using namespace corvalen;

namespace {

struct ScreenCaptureTest : platform_testing::DesktopFixture {
    ScreenCapture capture;
    uint32_t shown = desktop.openWindow(app, {.frame = {10, 40, 400, 300}, .title = "Shown"});
    uint32_t minimized = desktop.openWindow(app, {.frame = {20, 40, 400, 300}, .minimized = true});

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
    EXPECT_EQ(all->windows[1].windowID, shown);
    EXPECT_EQ(all->windows[1].frame, (CGRect{10, 40, 400, 300}));
    EXPECT_EQ(content(true)->windows.size(), 1u);  // the minimized one is not on screen
    EXPECT_EQ(capture.accessRequests(), 1);
}

TEST_F(ScreenCaptureTest, AScreenshotIsTheWindowAtTheConfiguredSize) {
    capture.setAllowed(true);
    const SCWindow window = content()->windows[1];
    std::vector<CGImageRef> images;
    std::vector<std::optional<NSError>> errors;
    auto keep = [&](CGImageRef image, std::optional<NSError> error) {
        images.push_back(image);
        errors.push_back(error);
    };
    SCScreenshotManager::captureImage(SCContentFilter(window), {.width = 199, .height = 151}, keep);
    capture.setCaptureDelay(shown, 0.5);
    SCScreenshotManager::captureImage(SCContentFilter(window), {}, keep);
    platform.dispatch.advance(0.4);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width(), 199);
    EXPECT_EQ(images[0]->height(), 151);
    EXPECT_EQ(images[0]->color(100, 75).alpha, 1);  // the window's content, not a clear picture
    platform.dispatch.runUntilIdle();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1]->width(), 400);  // unconfigured: the window's own size
    EXPECT_EQ(capture.captures()[1], (CaptureRecord{.window = shown, .width = 400, .height = 300}));

    capture.failCapture(shown);
    SCScreenshotManager::captureImage(SCContentFilter(window), {}, keep);
    const SCWindow gone = content()->windows.at(0);
    ASSERT_EQ(gone.windowID, minimized);
    desktop.closeWindow(minimized);
    SCScreenshotManager::captureImage(SCContentFilter(gone), {}, keep);
    platform.dispatch.runUntilIdle();
    ASSERT_EQ(images.size(), 4u);
    EXPECT_TRUE(images[2] == nullptr && images[3] == nullptr);
    EXPECT_TRUE(errors[2] && errors[3]);
}
