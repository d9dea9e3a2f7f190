/*
 * These tests check the typed Accessibility reads and the window-server queries against a
 * simulated desktop from DesktopFixture. Each test opens windows, moves them between Spaces or
 * plants its own answers in the fixture, and then checks what the readers return. Values of the
 * wrong type, malformed entries and absent answers read as nullopt, false or an empty collection,
 * never as a partly filled value.
 */
#include "CorvalenWM/AX.h"
#include "DesktopFixture.h"
#include "Platform/WindowServer/WindowServer.h"

using namespace corvalen;

namespace {

using AXRead = testing_support::DesktopFixture;
using WindowList = testing_support::DesktopFixture;

// A part whose attributes hold whatever a test puts there.
struct OddPart : testing_support::DesktopFixture {
    // Members are set up in the order they are declared, so part must stay above element, which is
    // looked up from it.
    uint64_t part = desktop.addElement(app, {.role = "AXGroup"});
    AXUIElement element = *desktop.partElement(part);

    // Stores any value under the attribute name, including values of the wrong type, so a test can
    // see how each reader treats them.
    void hold(std::string name, CFTypeRef value) { desktop.setElementAttribute(part, name, value); }
};

}  // namespace

TEST_F(AXRead, ReadsAWindowsAttributesTyped) {
    // Position and size are later read back exactly as given here: {10, 40} and {640, 480}.
    uint32_t window = open({.frame = {10, 40, 640, 480}, .title = "Report", .modal = true});
    AXUIElement application = AXUIElementCreateApplication(app);
    EXPECT_EQ(string(elementOf(window), "AXTitle"), "Report");
    EXPECT_EQ(string(elementOf(window), "AXSubrole"), "AXStandardWindow");
    EXPECT_TRUE(boolean(elementOf(window), "AXModal"));
    EXPECT_EQ(position(elementOf(window)), (CGPoint{10, 40}));
    EXPECT_EQ(size(elementOf(window)), (CGSize{640, 480}));
    EXPECT_EQ(element(application, "AXFocusedWindow"), elementOf(window));
    EXPECT_EQ(elements(application, "AXWindows"), std::vector{elementOf(window)});
    // The close button is a separate element, found through its window, with its own attributes.
    auto close = element(elementOf(window), "AXCloseButton");
    ASSERT_TRUE(close);
    EXPECT_TRUE(boolean(*close, "AXEnabled"));
    // Attributes that were never set read as nullopt, just as values of the wrong type do.
    EXPECT_EQ(string(elementOf(window), "AXIdentifier"), std::nullopt);
    EXPECT_EQ(element(elementOf(window), "AXDefaultButton"), std::nullopt);
}

TEST_F(AXRead, TheWindowListHoldsWindowsOnShownSpacesAndMinimizedOnes) {
    AXUIElement application = AXUIElementCreateApplication(app);
    // Each window is opened after the one before it, so the list expects minimized ahead of shown:
    // newer windows come first.
    uint32_t shown = open(), minimized = open({.minimized = true}), away = open(), dropped = open();
    uint64_t other = desktop.addSpace(display);
    desktop.moveToSpaces(away, {other});
    desktop.moveToSpaces(minimized, {other});
    desktop.setListed(dropped, false);
    // away is on a Space that is not shown, so it is left out, while minimized stays in the list
    // although it is on that Space too. dropped is never listed.
    EXPECT_EQ(elements(application, "AXWindows"), (std::vector{elementOf(minimized), elementOf(shown)}));
    desktop.switchSpace(display, other);
    // After the switch, shown is on a hidden Space and leaves the list, and away takes its place.
    EXPECT_EQ(elements(application, "AXWindows"), (std::vector{elementOf(away), elementOf(minimized)}));
}

TEST_F(AXRead, AClosedWindowsElementStaysItsOwnButAnswersNothing) {
    uint32_t window = open();
    AXUIElement kept = elementOf(window);
    // Closing does not change the element's identity. Every read after it fails, and the fixture's
    // trail records the failure.
    desktop.closeWindow(window);
    EXPECT_EQ(kept, elementOf(window));
    EXPECT_EQ(position(kept), std::nullopt);
    EXPECT_FALSE(boolean(kept, "AXMinimized"));
    EXPECT_EQ(desktop.trail().back().result, AXError::invalidUIElement);
    EXPECT_TRUE(elements(AXUIElementCreateApplication(app), "AXWindows").empty());
}

TEST_F(OddPart, ValuesOfTheWrongTypeReadAsNothing) {
    hold("AXTitle", 42);
    EXPECT_EQ(string(element, "AXTitle"), std::nullopt);
    hold("AXEnabled", "yes");
    EXPECT_FALSE(boolean(element, "AXEnabled"));
    hold("AXEnabled", 1);  // a number 1 bridges to true
    EXPECT_TRUE(boolean(element, "AXEnabled"));
    hold("AXParent", "the app");
    EXPECT_EQ(corvalen::element(element, "AXParent"), std::nullopt);
    CGRect rect{1, 2, 3, 4};
    hold("AXPosition", AXValueCreate(rect));  // a rectangle is no point
    EXPECT_EQ(position(element), std::nullopt);
    hold("AXSize", AXValueCreate(CGPoint{3, 4}));
    EXPECT_EQ(size(element), std::nullopt);
    // One item that is no element spoils the list.
    hold("AXChildren", CFTypeRef::Array{AXUIElementCreateApplication(app).cfValue(), "x"});
    EXPECT_TRUE(elements(element, "AXChildren").empty());
    hold("AXChildren", CFTypeRef::Array{AXUIElementCreateApplication(app).cfValue()});
    EXPECT_EQ(elements(element, "AXChildren").size(), 1u);
    EXPECT_EQ(string(element, "AXNoSuchThing"), std::nullopt);
}

// A window whose entry has no layer at all is left out of the identifiers but kept in the bounds,
// which hold plain, panel and unlayered and leave out the minimized window.
TEST_F(WindowList, OnScreenIdentifiersKeepOnlyLayerZero) {
    uint32_t plain = open(), panel = open({.layer = 3}), unlayered = open(),
             minimized = open({.minimized = true});
    desktop.patchWindowEntry(unlayered, kCGWindowLayer, nullptr);
    EXPECT_EQ(onScreenWindowIDs(), (std::set{plain}));
    auto bounds = onScreenWindowBounds();
    EXPECT_EQ(bounds.size(), 3u);
    EXPECT_TRUE(bounds.contains(panel) && bounds.contains(unlayered));
    EXPECT_EQ(allWindowIDs(), (std::set{plain, panel, unlayered, minimized}));
    EXPECT_TRUE(isOnScreen(plain));
    EXPECT_FALSE(isOnScreen(minimized));
    EXPECT_FALSE(isOnScreen(99999));
}

TEST_F(WindowList, MalformedEntriesAreSkippedOrSpoilTheList) {
    uint32_t back = open({.frame = {0, 0, 10, 10}});
    uint32_t front = open({.frame = {5, 5, 20, 20}});  // newer windows are listed first
    desktop.patchWindowEntry(front, kCGWindowNumber, CFTypeRef(back));
    // A later entry with the same number replaces an earlier one; the list is front first.
    EXPECT_EQ(onScreenWindowBounds(), (std::map<uint32_t, CGRect>{{back, {0, 0, 10, 10}}}));
    // Two entries are now malformed: front's number is not a number, and back's bounds dictionary
    // lacks its fields. Each one drops only that entry from the answer that needs the field, so
    // back still counts as an identifier.
    desktop.patchWindowEntry(front, kCGWindowNumber, "not a number");
    desktop.patchWindowEntry(back, kCGWindowBounds, CFTypeRef::Dictionary{{"X", 1}});
    EXPECT_TRUE(onScreenWindowBounds().empty());
    EXPECT_EQ(onScreenWindowIDs(), (std::set{back}));

    // A single item that is not a dictionary empties both lists, even though the other item is a
    // dictionary.
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", CFTypeRef::Array{CFTypeRef::Dictionary{}, 7});
    EXPECT_TRUE(onScreenWindowIDs().empty());
    EXPECT_TRUE(allWindowIDs().empty());
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", nullptr);
    EXPECT_TRUE(onScreenWindowBounds().empty());
    desktop.answerWindowServer("CGWindowListCreateDescriptionFromArray", CFTypeRef::Array{});
    EXPECT_FALSE(isOnScreen(back));
}

TEST_F(WindowList, ADialogShowsWhenItsProcessHasTheWindowOrACoveringOne) {
    CGRect frame{100, 100, 400, 300};
    uint32_t window = open({.frame = frame});
    // When the process owns the window and the window itself is on screen, the bounds given are
    // not checked.
    EXPECT_TRUE(isDialogShowing(window, app, {900, 900, 1, 1}));  // its own number, any bounds
    int32_t other = desktop.launch({.name = "Other"});
    EXPECT_FALSE(isDialogShowing(window, other, frame));

    desktop.setMinimized(window, true);
    // The sheet is 3 points larger each way around the same centre, 98.5 + 201.5 = 300, so it
    // counts as covering the minimized window.
    uint32_t sheet = open({.frame = {98.5, 98.5, 403, 303}});
    EXPECT_TRUE(isDialogShowing(window, app, frame));
    desktop.moveWindow(sheet, {0, 0, 600, 500});  // grown by exactly 200, same centre
    EXPECT_TRUE(isDialogShowing(window, app, frame));
    // The centre is unchanged, at -0.5 + 300.5 = 300, but the width has grown by 201, one more
    // than the allowed 200.
    desktop.moveWindow(sheet, {-0.5, 0, 601, 500});
    EXPECT_FALSE(isDialogShowing(window, app, frame));
    desktop.moveWindow(sheet, {102, 100, 400, 300});  // centre off by exactly 2
    EXPECT_FALSE(isDialogShowing(window, app, frame));
    // The centre is off by only 0.5, but a window smaller than the frame never counts as covering
    // it.
    desktop.moveWindow(sheet, {101, 100, 399, 300});  // smaller than the frame
    EXPECT_FALSE(isDialogShowing(window, app, frame));
}

TEST_F(WindowList, SpacesShownAndHoldingAWindow) {
    uint32_t second = desktop.addDisplay({.frame = {1440, 0, 1920, 1080}, .spaces = 2});
    // Each display shows one Space, so shownSpaces holds one Space per display.
    uint64_t here = desktop.currentSpace(display), there = desktop.spaces(second)[1];
    EXPECT_EQ(shownSpaces(), (std::set<int64_t>{int64_t(here), int64_t(desktop.currentSpace(second))}));

    uint32_t window = open();
    EXPECT_EQ(windowSpaces(window), std::vector<int64_t>{int64_t(here)});
    EXPECT_FALSE(isOutOfView(window, shownSpaces()));
    desktop.moveToSpaces(window, {there});
    EXPECT_TRUE(isOutOfView(window, shownSpaces()));
    // With no shown Spaces, a window that lies on a Space is out of view.
    EXPECT_TRUE(isOutOfView(window, {}));
    desktop.switchSpace(second, there);
    EXPECT_FALSE(isOutOfView(window, shownSpaces()));
    desktop.moveToSpaces(window, {});  // the server tells no Space: in view
    EXPECT_FALSE(isOutOfView(window, {}));
}

TEST_F(WindowList, MalformedSpaceAnswersTellNothing) {
    // Only the first display entry has a "Current Space" that is a dictionary with an integer
    // ManagedSpaceID. A string, a missing key and 2.5 are each skipped.
    CFTypeRef current = CFTypeRef::Dictionary{{"ManagedSpaceID", 4}};
    desktop.answerWindowServer(
        "CGSCopyManagedDisplaySpaces",
        CFTypeRef::Array{CFTypeRef::Dictionary{{"Current Space", current}},
                         CFTypeRef::Dictionary{{"Current Space", "4"}},
                         CFTypeRef::Dictionary{{"Spaces", CFTypeRef::Array{}}},
                         CFTypeRef::Dictionary{{"Current Space", CFTypeRef::Dictionary{{"ManagedSpaceID", 2.5}}}}});
    EXPECT_EQ(shownSpaces(), (std::set<int64_t>{4}));
    // The first item has no "Current Space" key and the second is not a dictionary, so the answer
    // reads as no Spaces.
    desktop.answerWindowServer("CGSCopyManagedDisplaySpaces", CFTypeRef::Array{current, "x"});
    EXPECT_TRUE(shownSpaces().empty());
    desktop.answerWindowServer("CGSCopyManagedDisplaySpaces", nullptr);
    EXPECT_TRUE(shownSpaces().empty());

    uint32_t window = open();
    // One item that is not an integer empties the window's Spaces. A window with no known Space
    // then counts as in view, even against an empty shown set.
    desktop.answerWindowServer("CGSCopySpacesForWindows", CFTypeRef::Array{1, "2"});
    EXPECT_TRUE(windowSpaces(window).empty());
    EXPECT_FALSE(isOutOfView(window, {}));
    desktop.answerWindowServer("CGSCopySpacesForWindows", CFTypeRef::Dictionary{});
    EXPECT_TRUE(windowSpaces(window).empty());
}
