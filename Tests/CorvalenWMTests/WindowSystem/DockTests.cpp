#include "CorvalenWM/Dock.h"

#include "Platform/AX/AXValue.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "TestSupport.h"

using namespace corvalen;

namespace {

std::string bundleURL(const std::string& name) { return "file:///Applications/" + name + ".app/"; }

struct DockTest : testing_support::DesktopFixture {
    int32_t dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});

    // Asked as the tiler asks: on a global queue, never on the main thread.
    static std::optional<std::string> appAt(CGPoint point) {
        return DispatchQueue::global(DispatchQoS::userInteractive).sync([point] { return Dock::app(point); });
    }

    // An item of `list`, found at `frame` by hit-testing, else only reporting where it is.
    uint64_t item(int32_t pid, uint64_t list, const std::string& name, std::optional<CGRect> frame,
                  std::optional<CGRect> reported = std::nullopt,
                  std::string subrole = "AXApplicationDockItem") {
        uint64_t part = desktop.addElement(
            pid, {.parent = list, .role = "AXDockItem", .subrole = subrole, .frame = frame});
        desktop.setElementAttribute(part, "AXURL", CFTypeRef::makeURL(bundleURL(name)));
        if (reported) {
            desktop.setElementAttribute(part, "AXPosition", AXValueCreate(reported->origin));
            desktop.setElementAttribute(part, "AXSize", AXValueCreate(reported->size));
        }
        return part;
    }
};

}  // namespace

TEST_F(DockTest, AnswersTheApplicationWhoseIconIsUnderThePoint) {
    uint64_t list = desktop.addElement(dock, {.role = "AXList", .frame = CGRect{400, 832, 320, 68}});
    uint64_t mail = item(dock, list, "Mail", CGRect{410, 836, 60, 60});
    item(dock, list, "Downloads", CGRect{470, 836, 60, 60}, std::nullopt, "AXFolderDockItem");
    uint64_t plain = item(dock, list, "Plain", CGRect{530, 836, 60, 60});
    desktop.setElementAttribute(plain, "AXURL", "file:///Applications/Plain.app/");  // text, not a URL
    // The badge on Mail's icon, a part of it, and a part of that.
    uint64_t badge = desktop.addElement(dock, {.parent = mail, .frame = CGRect{420, 840, 20, 20}});
    uint64_t count = desktop.addElement(dock, {.parent = badge, .frame = CGRect{425, 845, 10, 10}});
    desktop.addElement(dock, {.parent = count, .frame = CGRect{428, 848, 4, 4}});

    EXPECT_EQ(appAt({440, 880}), bundleURL("Mail"));
    EXPECT_EQ(appAt({422, 842}), bundleURL("Mail"));  // on the badge
    EXPECT_EQ(appAt({426, 846}), bundleURL("Mail"));  // on its count
    EXPECT_EQ(appAt({429, 849}), bundleURL("Mail"));  // one further down: found by the scan
    EXPECT_EQ(appAt({500, 866}), std::nullopt);       // a folder
    EXPECT_EQ(appAt({560, 866}), std::nullopt);       // no URL
    EXPECT_EQ(appAt({700, 866}), std::nullopt);       // the Dock's background
    EXPECT_EQ(appAt({100, 100}), std::nullopt);       // outside the Dock

    // Without the scan (the Dock answers no positions), the walk goes up three elements.
    desktop.failCalls({.pid = dock,
                       .kind = AXCallKind::copyAttribute,
                       .name = "AXPosition",
                       .error = AXError::failure,
                       .times = -1});
    EXPECT_EQ(appAt({426, 846}), bundleURL("Mail"));
    EXPECT_EQ(appAt({429, 849}), std::nullopt);
}

TEST_F(DockTest, TheFirstItemThatReportsThePointDecides) {
    uint64_t list = desktop.addElement(dock, {.role = "AXList"});
    item(dock, list, "Downloads", std::nullopt, CGRect{0, 800, 100, 100}, "AXFolderDockItem");
    item(dock, list, "Mail", std::nullopt, CGRect{50, 800, 100, 100});
    uint64_t odd = item(dock, list, "Odd", std::nullopt, CGRect{200, 800, 100, 100});
    desktop.setElementAttribute(odd, "AXPosition", AXValueCreate(CGSize{200, 800}));  // not a point
    item(dock, list, "Notes", std::nullopt, CGRect{200, 800, 100, 100});

    EXPECT_EQ(appAt({75, 850}), std::nullopt);  // the folder comes first
    EXPECT_EQ(appAt({120, 850}), bundleURL("Mail"));
    EXPECT_EQ(appAt({250, 850}), bundleURL("Notes"));

    // An application item met on the walk decides even without a readable URL: Mail,
    // which reports the point too, is not asked.
    uint64_t broken = item(dock, 0, "Broken", CGRect{100, 820, 20, 20});
    desktop.setElementAttribute(broken, "AXURL", "file:///Applications/Broken.app/");  // text, not a URL
    EXPECT_EQ(appAt({110, 830}), std::nullopt);

    // The walk asks no process: an element of any application with the subrole decides.
    int32_t launcher = desktop.launch({.bundleID = "com.example.launcher", .name = "Launcher"});
    item(launcher, 0, "Safari", CGRect{600, 100, 50, 50});
    EXPECT_EQ(appAt({620, 120}), bundleURL("Safari"));
}

TEST_F(DockTest, AskTheDockThatRunsNotOneThatQuit) {
    desktop.quitUnnoticed(dock);
    int32_t relaunched = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    uint64_t list = desktop.addElement(relaunched, {.role = "AXList"});
    item(relaunched, list, "Mail", std::nullopt, CGRect{0, 800, 100, 100});
    // The workspace still lists the old Dock first, terminated.
    ASSERT_EQ(NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.dock").size(), 2u);
    EXPECT_EQ(appAt({50, 850}), bundleURL("Mail"));

    desktop.quit(relaunched);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(appAt({50, 850}), std::nullopt);
}

using DockDeathTest = DockTest;

TEST_F(DockDeathTest, IsNeverAskedOnTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Dock::app({50, 850}), "precondition failed: not on main-thread, but running on main-thread");
}
