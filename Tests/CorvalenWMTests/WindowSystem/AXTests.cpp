/*
 * Runs the accessibility read helpers, window-list queries and ax::place against a simulated
 * desktop. The read helpers give nothing for values of the wrong type. A malformed window-server
 * answer is either skipped entry by entry or empties the whole result, depending on which field is
 * bad. PlaceTest opens a 400×300 window and clears the call trail, so script() shows only the
 * calls place makes toward the 800×600 target. The place tests check write order, re-centring of
 * windows that won't take the asked size, retries after unreadable sizes, and which queue pays
 * when an app hangs.
 */
#include "CorvalenWM/AX.h"

#include "Platform/WindowServer/WindowServer.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using AXRead = DesktopFixture;
using WindowList = DesktopFixture;

// Its centre is (500, 400), the point that windows ending up with another size are centred on.
constexpr CGRect target{100, 100, 800, 600};

struct PlaceTest : DesktopFixture {
    uint32_t window = 0;

    // Each call opens a fresh window and reassigns `window`, so assertions after it see only the
    // latest window's calls.
    std::optional<CGRect> placeWindow(WindowQuirks quirks, bool sizeFirst = false) {
        window = open({.frame = {0, 25, 400, 300}, .quirks = quirks});
        desktop.clearTrail();
        return ax::place(elementOf(window), target, sizeFirst);
    }
};

}  // namespace

TEST_F(AXRead, ValuesOfTheWrongTypeReadAsNothing) {
    uint64_t part = desktop.addElement(app, {.role = "AXGroup"});
    AXUIElement odd = *desktop.partElement(part);
    // Stores a raw value of any type under the given attribute of the group element, bypassing the
    // type the reader expects.
    auto hold = [&](std::string name, CFTypeRef value) { desktop.setElementAttribute(part, name, value); };
    hold("AXTitle", 42);
    EXPECT_EQ(ax::string(odd, "AXTitle"), std::nullopt);
    hold("AXEnabled", "yes");
    EXPECT_FALSE(ax::boolean(odd, "AXEnabled"));
    hold("AXEnabled", 1);  // a number 1 bridges to true
    EXPECT_TRUE(ax::boolean(odd, "AXEnabled"));
    hold("AXParent", "the app");
    EXPECT_EQ(ax::element(odd, "AXParent"), std::nullopt);
    hold("AXPosition", AXValueCreate(CGRect{1, 2, 3, 4}));  // a rectangle is no point
    EXPECT_EQ(ax::position(odd), std::nullopt);
    hold("AXSize", AXValueCreate(CGPoint{3, 4}));
    EXPECT_EQ(ax::size(odd), std::nullopt);
    // One item that is no element spoils the list.
    hold("AXChildren", CFTypeRef::Array{AXUIElementCreateApplication(app).cfValue(), "x"});
    EXPECT_TRUE(ax::elements(odd, "AXChildren").empty());
    hold("AXChildren", CFTypeRef::Array{AXUIElementCreateApplication(app).cfValue()});
    EXPECT_EQ(ax::elements(odd, "AXChildren").size(), 1u);
    EXPECT_EQ(ax::string(odd, "AXNoSuchThing"), std::nullopt);

    // A closed window's element stays its own but answers nothing.
    uint32_t window = open({.modal = true});
    AXUIElement shown = elementOf(window);
    desktop.closeWindow(window);
    // The element still compares equal after the close, yet reading it fails, and the last trail
    // entry records invalidUIElement.
    EXPECT_EQ(shown, elementOf(window));
    EXPECT_FALSE(ax::position(shown) || ax::boolean(shown, "AXModal"));
    EXPECT_EQ(desktop.trail().back().result, AXError::invalidUIElement);
}

TEST_F(WindowList, OnScreenIdentifiersKeepOnlyLayerZero) {
    // Besides a plain window: a panel on layer 3, a window whose entry will lose its layer key,
    // and a minimized window.
    uint32_t plain = open(), panel = open({.layer = 3}), unlayered = open(),
             minimized = open({.minimized = true});
    desktop.patchWindowEntry(unlayered, kCGWindowLayer, nullptr);
    // Only the plain window is listed. The panel and the window with no layer key drop out, and
    // the minimized window is not on screen.
    EXPECT_EQ(onScreenWindowIDs(), (WindowNumbers{plain}));
    auto bounds = onScreenWindowBounds();
    EXPECT_EQ(bounds.size(), 3u);
    EXPECT_TRUE(bounds.contains(panel) && bounds.contains(unlayered));
    // Minimized windows count here, though not among the on-screen bounds above.
    EXPECT_EQ(allWindowIDs(), (std::set{plain, panel, unlayered, minimized}));
    EXPECT_TRUE(isOnScreen(plain));
    EXPECT_FALSE(isOnScreen(minimized));
    EXPECT_FALSE(isOnScreen(99999));
}

TEST_F(WindowList, MalformedEntriesAreSkippedOrSpoilTheList) {
    uint32_t back = open({.frame = {0, 0, 10, 10}});
    uint32_t front = open({.frame = {5, 5, 20, 20}});  // newer windows are listed first
    // Both entries now carry back's number; since the list is front first, back's own entry comes
    // later and its bounds win.
    desktop.patchWindowEntry(front, kCGWindowNumber, CFTypeRef(back));
    // A later entry with the same number replaces an earlier one; the list is front first.
    EXPECT_EQ(onScreenWindowBounds(), (std::map<uint32_t, CGRect>{{back, {0, 0, 10, 10}}}));
    desktop.patchWindowEntry(front, kCGWindowNumber, "not a number");
    desktop.patchWindowEntry(back, kCGWindowBounds, CFTypeRef::Dictionary{{"X", 1}});
    // One entry with a non-number ID and one with a malformed bounds dictionary empty the whole
    // bounds map. The ID list only skips the entry whose number is bad, and keeps back.
    EXPECT_TRUE(onScreenWindowBounds().empty());
    EXPECT_EQ(onScreenWindowIDs(), (WindowNumbers{back}));

    // An item that is not a dictionary empties both ID lists, even beside an entry that is merely
    // empty.
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", CFTypeRef::Array{CFTypeRef::Dictionary{}, 7});
    EXPECT_TRUE(onScreenWindowIDs().empty());
    EXPECT_TRUE(allWindowIDs().empty());
    desktop.answerWindowServer("CGWindowListCopyWindowInfo", nullptr);
    EXPECT_TRUE(onScreenWindowBounds().empty());
    // An empty description array for the window reads as not on screen.
    desktop.answerWindowServer("CGWindowListCreateDescriptionFromArray", CFTypeRef::Array{});
    EXPECT_FALSE(isOnScreen(back));
}

TEST_F(WindowList, ADialogShowsWhenItsProcessHasTheWindowOrACoveringOne) {
    CGRect frame{100, 100, 400, 300};
    uint32_t window = open({.frame = frame});
    // When the window's own number is shown for that process, the bounds passed in are ignored.
    EXPECT_TRUE(isDialogShowing(window, app, {900, 900, 1, 1}));  // its own number, any bounds
    int32_t other = desktop.launch({.name = "Other"});
    EXPECT_FALSE(isDialogShowing(window, other, frame));

    desktop.setMinimized(window, true);
    // The window is minimized, so only a covering window can count. This sheet is 403×303 around
    // the same centre (300, 250) as the frame.
    uint32_t sheet = open({.frame = {98.5, 98.5, 403, 303}});
    EXPECT_TRUE(isDialogShowing(window, app, frame));
    // Grown by exactly 200 around the same centre; grown by more; centre off by exactly
    // 2; smaller than the frame.
    for (auto [bounds, covers] : {std::pair{CGRect{0, 0, 600, 500}, true},
                                  {CGRect{-0.5, 0, 601, 500}, false},
                                  {CGRect{102, 100, 400, 300}, false},
                                  {CGRect{101, 100, 399, 300}, false}}) {
        // In these cases the sheet may grow by up to 200 pt and still cover, while a centre 2 pt
        // off or a smaller size does not.
        desktop.moveWindow(sheet, bounds);
        EXPECT_EQ(isDialogShowing(window, app, frame), covers) << NSStringFromRect(bounds);
    }
}

TEST_F(WindowList, SpacesShownAndHoldingAWindow) {
    // Adds a display with two Spaces; `there` is its second Space, which is not the one shown.
    uint32_t second = desktop.addDisplay({.frame = {1440, 0, 1920, 1080}, .spaces = 2});
    uint64_t here = desktop.currentSpace(display), there = desktop.spaces(second)[1];
    EXPECT_EQ(shownSpaces(), (std::set<int64_t>{int64_t(here), int64_t(desktop.currentSpace(second))}));

    uint32_t window = open();
    EXPECT_EQ(windowSpaces(window), std::vector<int64_t>{int64_t(here)});
    // The window is out of view when none of its Spaces is shown; an empty shown set puts it out
    // of view too.
    EXPECT_FALSE(isOutOfView(window, shownSpaces()));
    desktop.moveToSpaces(window, {there});
    EXPECT_TRUE(isOutOfView(window, shownSpaces()));
    EXPECT_TRUE(isOutOfView(window, {}));
    desktop.switchSpace(second, there);
    EXPECT_FALSE(isOutOfView(window, shownSpaces()));
    desktop.moveToSpaces(window, {});  // the server tells no Space: in view
    // A window the server places in no Space counts as in view, even with nothing shown.
    EXPECT_FALSE(isOutOfView(window, {}));
}

TEST_F(WindowList, MalformedSpaceAnswersTellNothing) {
    CFTypeRef current = CFTypeRef::Dictionary{{"ManagedSpaceID", 4}};
    desktop.answerWindowServer(
        "CGSCopyManagedDisplaySpaces",
        CFTypeRef::Array{
            CFTypeRef::Dictionary{{"Current Space", current}}, CFTypeRef::Dictionary{{"Current Space", "4"}},
            CFTypeRef::Dictionary{{"Spaces", CFTypeRef::Array{}}},
            CFTypeRef::Dictionary{{"Current Space", CFTypeRef::Dictionary{{"ManagedSpaceID", 2.5}}}}});
    // Only the first entry counts: its Current Space is a dictionary with an integer
    // ManagedSpaceID. A string Current Space, an entry without one and a fractional ID are each
    // skipped.
    EXPECT_EQ(shownSpaces(), (std::set<int64_t>{4}));
    // A top-level item that is not a dictionary spoils the whole answer.
    desktop.answerWindowServer("CGSCopyManagedDisplaySpaces", CFTypeRef::Array{current, "x"});
    EXPECT_TRUE(shownSpaces().empty());
    desktop.answerWindowServer("CGSCopyManagedDisplaySpaces", nullptr);
    EXPECT_TRUE(shownSpaces().empty());

    uint32_t window = open();
    // A list holding a string gives no Spaces, and a window with none still counts as in view.
    desktop.answerWindowServer("CGSCopySpacesForWindows", CFTypeRef::Array{1, "2"});
    EXPECT_TRUE(windowSpaces(window).empty());
    EXPECT_FALSE(isOutOfView(window, {}));
    desktop.answerWindowServer("CGSCopySpacesForWindows", CFTypeRef::Dictionary{});
    EXPECT_TRUE(windowSpaces(window).empty());
}

TEST_F(PlaceTest, AWillingWindowTakesTwoWritesAndTwoReads) {
    EXPECT_EQ(placeWindow({}), target);
    EXPECT_EQ(script(window), (Strings{"write AXPosition {100, 100}", "write AXSize {800, 600}",
                                       "read AXSize", "read AXPosition"}));
    EXPECT_EQ(desktop.frame(window), target);
    // A clamping application: the frame it reports is where it put the window.
    EXPECT_EQ(placeWindow({.originBounds = CGRect{0, 200, 1440, 700}}), (CGRect{100, 200, 800, 600}));
    // A late application reads back its old frame: the old size reads as off, so it is
    // centred, and all three writes land, the centring one last.
    EXPECT_EQ(placeWindow({.writeDelay = 0.2}), (CGRect{0, 25, 400, 300}));
    EXPECT_EQ(desktop.writes(window).size(), 3u);
    advance(0.2);
    // The centring position was computed from the stale 400×300 read: 500 - 200 and 400 - 150.
    // Once the delayed writes land, the 800×600 window sits at (300, 250).
    EXPECT_EQ(desktop.frame(window), (CGRect{300, 250, 800, 600}));
}

TEST_F(PlaceTest, AWindowKeepingItsSizeIsCentredAtWholePoints) {
    // The window is held at 401×301, so the size reads as off and the position is rewritten
    // centred and rounded.
    EXPECT_EQ(placeWindow({.minSize = CGSize{401, 301}, .maxSize = CGSize{401, 301}}),
              (CGRect{300, 250, 401, 301}));
    EXPECT_EQ(script(window), (Strings{"write AXPosition {100, 100}", "write AXSize {800, 600}",
                                       "read AXSize", "write AXPosition {300, 250}", "read AXPosition"}));
    // 500 - 200.5 and 400 - 150.5 round half away from zero.
    EXPECT_EQ(placeWindow({.keepsSize = true}), (CGRect{300, 250, 400, 300}));
    // Exactly 2 pt off fits; 2.5 pt off is centred at rounded(500 - 398.75).
    EXPECT_EQ(placeWindow({.maxSize = CGSize{798, 602}}), (CGRect{100, 100, 798, 600}));
    // 798 wide is within 2 pt of 800, so no centring write follows: four calls in all.
    EXPECT_EQ(script(window).size(), 4u);
    EXPECT_EQ(placeWindow({.maxSize = CGSize{797.5, 600}}), (CGRect{101, 100, 797.5, 600}));
    // The third write is the one that centres the window.
    EXPECT_EQ(desktop.writes(window).size(), 3u);
}

TEST_F(PlaceTest, AnUnreadableSizeWritesThePositionTwice) {
    window = open({.frame = {0, 25, 400, 300}});
    desktop.clearTrail();
    // Only the first size read fails.
    desktop.failCalls({.window = window, .kind = AXCallKind::copyAttribute, .name = "AXSize"});
    EXPECT_EQ(ax::place(elementOf(window), target, false), target);
    // After the failed read, the position is written again and then both values are read; the
    // second size read succeeds, so the target is returned.
    EXPECT_EQ(script(window),
              (Strings{"write AXPosition {100, 100}", "write AXSize {800, 600}", "read AXSize",
                       "write AXPosition {100, 100}", "read AXPosition", "read AXSize"}));

    desktop.failCalls({.window = window, .kind = AXCallKind::copyAttribute, .name = "AXSize", .times = -1});
    // A size that never reads back gives no result.
    EXPECT_EQ(ax::place(elementOf(window), target, false), std::nullopt);
    desktop.failCalls({.window = window, .kind = AXCallKind::copyAttribute, .name = "AXPosition"});
    // A failed position read gives no result, with no retry for the position.
    EXPECT_EQ(ax::place(elementOf(window), target, false), std::nullopt);
}

TEST_F(PlaceTest, SizeFirstWritesTheSizeAgainAndCentresOnTheSecondRead) {
    // The size is written and read first, then position and size are written again. The second
    // read shows the enforced 900×700, so the window is centred at 500 - 450 and 400 - 350.
    EXPECT_EQ(placeWindow({.minSize = CGSize{900, 700}}, true), (CGRect{50, 50, 900, 700}));
    EXPECT_EQ(script(window), (Strings{"write AXSize {800, 600}", "read AXSize",
                                       "write AXPosition {100, 100}", "write AXSize {800, 600}",
                                       "read AXSize", "write AXPosition {50, 50}", "read AXPosition"}));
    // The first read still sees the old size; the second write's read sees the new one.
    EXPECT_EQ(placeWindow({.staleReads = 1}, true), target);
    // This time the second read sees 800×600, so no centring write is made.
    EXPECT_EQ(script(window),
              (Strings{"write AXSize {800, 600}", "read AXSize", "write AXPosition {100, 100}",
                       "write AXSize {800, 600}", "read AXSize", "read AXPosition"}));
}

TEST_F(PlaceTest, AHungApplicationCostsItsOwnQueueTheTimeoutOfEveryCall) {
    auto windowHandle = handle(open({.frame = {0, 25, 400, 300}}));
    desktop.setHung(app, true);
    double start = platform.dispatch.now(), mainRanAt = 0;
    std::optional<CGRect> result = target;
    // place runs on the window's own queue, not on main.
    windowHandle->queue.async([&] { result = ax::place(windowHandle->element, target, false); });
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.1, [&] { mainRanAt = CACurrentMediaTime(); });
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(result, std::nullopt);
    // Position, size, size read, position again, position and size reads: six calls of 0.5 s.
    EXPECT_NEAR(platform.dispatch.freeAt(windowHandle->queue.dispatchQueue()) - start, 3.0, 1e-9);
    // The main queue's 0.1 s block still ran on time, so the hang held only the window's queue.
    EXPECT_NEAR(mainRanAt - start, 0.1, 1e-9);
    for (const AXCall& call : desktop.trail()) {
        EXPECT_EQ(call.result, AXError::cannotComplete);
        // Every call failed with cannotComplete and ran on the window's queue.
        EXPECT_EQ(call.queue, windowHandle->queue.label());
    }
}
