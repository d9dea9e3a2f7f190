/*
 * Tests for WindowFocus, which brings a process's window forward through symbols it resolves from
 * the SkyLight framework into a FocusSymbols. It looks up the process by pid, makes a set-front
 * call that carries the window and options, then posts two event records built by eventRecord to
 * that process. The test Desktop records these calls in order, so the tests check both the
 * sequence and where a failure stops it. A last test checks that the Finder's desktop window can
 * take focus while staying backmost.
 */
#include "CorvalenWM/Focus.h"

#include "Platform/Controls/DesktopScene.h"
#include "Platform/Controls/SampleDesktop.h"
#include "TestSupport.h"

using namespace corvalen;

namespace {

// One display, two Mail windows and one Notes window, with a fresh FocusSymbols for each test so
// no test inherits a failed framework open.
struct FocusTest : testing::Test {
    Desktop desktop;
    uint32_t display = desktop.addDisplay({});
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    int32_t notes = desktop.launch({.bundleID = "com.apple.Notes", .name = "Notes"});
    uint32_t inbox = desktop.openWindow(mail, {.title = "Inbox"});
    uint32_t draft = desktop.openWindow(mail, {.title = "Draft"});
    uint32_t note = desktop.openWindow(notes, {.title = "Groceries"});
    FocusSymbols symbols;

    std::vector<FocusCallKind> kinds() const {
        std::vector<FocusCallKind> kinds;
        for (const FocusCall& call : desktop.focusCalls()) kinds.push_back(call.kind);
        return kinds;
    }
};

}  // namespace

// The record is 248 bytes, mostly zero. The second argument lands in byte 8 and the window number
// in bytes 60 to 63, low byte first. The other set bytes do not change with either argument.
TEST(WindowFocusRecord, HoldsExactlyTheKeyWindowBytes) {
    std::array<uint8_t, 248> expected{};
    expected[4] = 0xF8;
    expected[8] = 1;
    for (int i = 32; i <= 47; ++i) expected[i] = 0xFF;
    expected[58] = 0x10;
    expected[60] = 0x78, expected[61] = 0x56, expected[62] = 0x34, expected[63] = 0x12;
    EXPECT_EQ(WindowFocus::eventRecord(0x12345678, 1), expected);
    expected[8] = 2;
    EXPECT_EQ(WindowFocus::eventRecord(0x12345678, 2), expected);
}

TEST_F(FocusTest, FocusesTheWindowWithOneFrontCallAndTwoRecords) {
    ASSERT_TRUE(WindowFocus::focus(symbols, mail, inbox));
    EXPECT_EQ(kinds(), (std::vector{FocusCallKind::processForPID, FocusCallKind::setFrontProcess,
                                    FocusCallKind::postEventRecord, FocusCallKind::postEventRecord}));
    // calls[1] is the set-front call and carries the pid, window and options; calls[2] and
    // calls[3] post records 1 and 2 for the same window to Mail.
    auto calls = desktop.focusCalls();
    EXPECT_EQ(calls[1].pid, mail);
    EXPECT_EQ(calls[1].window, inbox);
    EXPECT_EQ(calls[1].options, 0x200u);
    auto first = WindowFocus::eventRecord(inbox, 1), second = WindowFocus::eventRecord(inbox, 2);
    EXPECT_EQ(calls[2].record, std::vector(first.begin(), first.end()));
    EXPECT_EQ(calls[3].record, std::vector(second.begin(), second.end()));
    EXPECT_EQ(calls[3].pid, mail);
    EXPECT_EQ(desktop.frontmost(), mail);
    EXPECT_EQ(desktop.focusedWindow(mail), inbox);

    // A window of another process is passed through as it is.
    EXPECT_TRUE(WindowFocus::focus(symbols, mail, note));
    // focus does not check that the window belongs to the pid: the second round's set-front call
    // names the Notes window, and Mail's focused window stays Inbox.
    EXPECT_EQ(desktop.focusCalls()[5].window, note);
    EXPECT_EQ(desktop.focusedWindow(mail), inbox);
}

TEST_F(FocusTest, FailuresAnswerFalseBeforeAnythingIsPosted) {
    EXPECT_FALSE(WindowFocus::focus(symbols, 9999, inbox));
    EXPECT_EQ(kinds(), std::vector{FocusCallKind::processForPID});

    // Once the front call is refused, no record is posted and Mail does not come forward.
    desktop.refuseFrontProcess(1000);
    EXPECT_FALSE(WindowFocus::focus(symbols, mail, inbox));
    EXPECT_EQ(kinds().back(), FocusCallKind::setFrontProcess);
    EXPECT_NE(desktop.frontmost(), mail);
}

TEST_F(FocusTest, AMissingFrameworkIsNeverOpenedAgain) {
    // Without the framework nothing is called at all. The failure stays in this FocusSymbols even
    // on a new Desktop where the framework exists, and only a new FocusSymbols opens it again.
    desktop.removeFramework(skyLightPath);
    EXPECT_FALSE(WindowFocus::focus(symbols, mail, inbox));
    EXPECT_TRUE(desktop.focusCalls().empty());
    Desktop restored;  // the framework is back, but the failed open stands
    restored.addDisplay({});
    int32_t pid = restored.launch({});
    uint32_t window = restored.openWindow(pid, {});
    EXPECT_FALSE(WindowFocus::focus(symbols, pid, window));
    EXPECT_TRUE(restored.focusCalls().empty());
    FocusSymbols fresh;
    EXPECT_TRUE(WindowFocus::focus(fresh, pid, window));
}

// Removing any one of the three symbols makes focus fail before even the process lookup.
TEST(WindowFocus, AnyMissingSymbolAnswersFalseWithoutTouchingTheProcess) {
    for (const char* symbol :
         {"_SLPSSetFrontProcessWithOptions", "SLPSPostEventRecordTo", "GetProcessForPID"}) {
        Desktop stripped;
        int32_t pid = stripped.launch({});
        uint32_t window = stripped.openWindow(pid, {});
        stripped.removeSymbol(symbol);
        FocusSymbols symbols;
        EXPECT_FALSE(WindowFocus::focus(symbols, pid, window)) << symbol;
        EXPECT_TRUE(stripped.focusCalls().empty()) << symbol;
    }
}

// What focusing the desktop does: the Finder's desktop window, listed on screen below
// the others, takes the focus and brings the Finder forward, yet stays behind.
TEST(WindowFocus, TheFinderDesktopIsListedOnScreenAndTakesFocusBehindEveryWindow) {
    TestPlatform platform;
    Desktop desktop;
    SampleDesktop sample = SampleDesktop::furnish(desktop, {.bundleID = "com.example.app"});
    const int32_t finder = sample.apps.at("Finder");
    const CFTypeRef onScreen = CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID);
    std::optional<uint32_t> listed;
    for (const CFTypeRef& entry : *onScreen.array())
        if (entry[kCGWindowOwnerPID].integer<int32_t>() == finder &&
            *entry[kCGWindowLayer].integer<int>() < 0)
            listed = entry[kCGWindowNumber].integer<uint32_t>();
    // The desktop window is found as the Finder's on-screen window with a negative layer, and the
    // listing that excludes desktop elements must not contain it.
    ASSERT_EQ(listed, sample.desktopWindow);
    const CFTypeRef tiled =
        CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements, 0);
    for (const CFTypeRef& entry : *tiled.array())
        EXPECT_NE(entry[kCGWindowNumber].integer<uint32_t>(), listed);

    // The overload without a FocusSymbols brings the Finder forward and focuses the desktop
    // window, yet it stays last in the on-screen list.
    ASSERT_TRUE(WindowFocus::focus(finder, *listed));
    EXPECT_EQ(desktop.frontmost(), finder);
    EXPECT_EQ(desktop.focusedWindow(finder), listed);
    const CFTypeRef afterwards = CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, 0);
    EXPECT_EQ(afterwards.array()->back()[kCGWindowNumber].integer<uint32_t>(), listed);
    CFTypeRef windows;
    ASSERT_EQ(AXUIElementCopyAttributeValue(AXUIElementCreateApplication(finder), "AXWindows", &windows),
              AXError::success);
    EXPECT_EQ(windows.array()->size(), sample.windows.at("Finder").size());
    EXPECT_EQ(sceneOf(desktop).windows.size(), 5u);  // the renderer draws the desktop itself
}
