/*
 * Runs the capture, process, disk, catalogue and workspace services on the real executor from
 * several queues at once, and waits on the main thread until every callback has reported. Atomic
 * counters gather results from whatever threads the callbacks arrive on, while runMainUntil keeps
 * the main queue turning until the predicate holds; its result is what each test checks.
 */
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
        // Each capture filter names the same identifier and frame the desktop gave its window.
        windows.push_back({.windowID = id, .frame = {20.0 * index, 40, 300, 200}});
    }
    capture.setAllowed(true);
    disks.attachDiskImage("disk4s1", "Installer", "/Volumes/Installer");
    processes.install("/bin/echo", [](const std::vector<std::string>& arguments) {
        // The installed echo prints its first argument, so each run's output is the single digit
        // of its index.
        return ProcessOutcome{.standardOutput = arguments.at(0)};
    });

    std::atomic<int> pictures{0}, outputs{0}, descriptions{0};
    // Only a non-null image counts, so six means every capture returned a picture.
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
            // run answers with an error, empty on success; the one-byte read confirms the echoed
            // digit reached the pipe.
            if (!echo.run() && output.fileHandleForReading().readDataToEndOfFile().size() == 1) ++outputs;
            auto disk =
                DADiskCreateFromBSDName(kCFAllocatorDefault, DASessionCreate(kCFAllocatorDefault), "disk4s1");
            // Each task opens its own session and disk object for the attached image, at the same
            // time as the others.
            if (DADiskCopyDescription(disk)) ++descriptions;
        });
    }
    EXPECT_TRUE(dispatch.runMainUntil([&] { return pictures == 6 && outputs == 6 && descriptions == 6; }));
    // Every run, whatever queue it came from, is recorded once by the Processes control.
    EXPECT_EQ(processes.launches().size(), 6u);
}

// The catalogue's scans, launches answered on global queues and a copy that quits at
// its time, all at once with the main thread installing more applications.
TEST(ServicesThreading, FoldersProcessesAndLaunchesServeSeveralQueuesAtOnce) {
    RealDispatch dispatch;
    Desktop desktop;
    desktop.addDisplay({});
    for (int index = 0; index < 8; ++index)
        desktop.install({.bundleID = "com.example.app" + std::to_string(index),
                         .name = "App" + std::to_string(index),
                         .bundlePath = "/Applications/App" + std::to_string(index) + ".app"});
    const int32_t copy = desktop.launch({.bundleID = "com.example.copy", .name = "Copy"});
    // The copy's quit falls 0.05 seconds later on the real clock, for the poller below to see.
    desktop.quitAt(copy, CACurrentMediaTime() + 0.05);

    std::atomic<int> scans{0}, launches{0}, quitSeen{0};
    for (int index = 0; index < 4; ++index)
        DispatchQueue::global(DispatchQoS::userInitiated).async([&] {
            int readable = 0;
            const auto names = FileManager::defaultManager().contentsOfDirectory("/Applications");
            for (const std::string& name : *names)
                readable += NSBundle::bundleWithPath("/Applications/" + name).has_value();
            // The threshold is at least eight rather than an exact count, because the main thread
            // installs eight more applications while the scans list the folder.
            if (readable >= 8) ++scans;
        });
    // Each completion counts only when it brings an application back.
    for (int index = 0; index < 4; ++index)
        NSWorkspace::shared().openApplication("file:///Applications/App" + std::to_string(index) + ".app/",
                                              {}, [&](auto app, auto) { launches += app.has_value(); });
    // Polls every 0.01 seconds until the copy's handle reports it terminated, then counts one
    // sighting.
    DispatchQueue::global().async([&] {
        while (!NSRunningApplication::withProcessIdentifier(copy)->isTerminated()) Thread::sleep(0.01);
        ++quitSeen;
    });
    for (int index = 8; index < 16; ++index)
        desktop.install({.bundleID = "com.example.app" + std::to_string(index),
                         .name = "App" + std::to_string(index),
                         .bundlePath = "/Applications/App" + std::to_string(index) + ".app"});
    EXPECT_TRUE(dispatch.runMainUntil([&] { return scans == 4 && launches == 4 && quitSeen == 1; }));
    // Once every task has reported, the listing holds all sixteen bundles.
    EXPECT_EQ(FileManager::defaultManager().contentsOfDirectory("/Applications")->size(), 16u);
}
