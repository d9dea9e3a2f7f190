#include "TestSupport.h"

using namespace corvalen;

// Captures answer on the service's queues, programs run and disks are asked on
// several queues at once, as under the real executor on a Mac.
TEST(ServicesThreading, CapturesProgramsAndDisksServeSeveralQueuesAtOnce) {
    RealDispatch dispatch;
    Desktop desktop;
    ScreenCapture capture;
    Disks disks;
    Processes processes;
    desktop.addDisplay({});
    const int32_t app = desktop.launch({.name = "Editor"});
    std::vector<SCWindow> windows;
    for (int index = 0; index < 6; ++index) {
        const uint32_t id = desktop.openWindow(app, {.frame = {20.0 * index, 40, 300, 200}});
        windows.push_back({.windowID = id, .frame = {20.0 * index, 40, 300, 200}});
    }
    capture.setAllowed(true);
    disks.attachDiskImage("disk4s1", "Installer", "/Volumes/Installer");
    processes.install("/bin/echo", [](const std::vector<std::string>& arguments) {
        return ProcessOutcome{.standardOutput = arguments.at(0)};
    });

    std::atomic<int> pictures{0}, outputs{0}, descriptions{0};
    for (const SCWindow& window : windows)
        SCScreenshotManager::captureImage(SCContentFilter(window), {.width = 150, .height = 100},
                                          [&](CGImageRef image, auto) { pictures += image != nullptr; });
    for (int index = 0; index < 6; ++index) {
        DispatchQueue::global().async([&, index] {
            Process echo;
            echo.executablePath = "/bin/echo";
            echo.arguments = {std::to_string(index)};
            Pipe output;
            echo.standardOutput = output;
            if (!echo.run() && output.fileHandleForReading().readDataToEndOfFile().size() == 1) ++outputs;
            auto disk = DADiskCreateFromBSDName(kCFAllocatorDefault, DASessionCreate(kCFAllocatorDefault), "disk4s1");
            if (DADiskCopyDescription(disk)) ++descriptions;
        });
    }
    EXPECT_TRUE(dispatch.runMainUntil([&] { return pictures == 6 && outputs == 6 && descriptions == 6; }));
    EXPECT_EQ(processes.launches().size(), 6u);
}
