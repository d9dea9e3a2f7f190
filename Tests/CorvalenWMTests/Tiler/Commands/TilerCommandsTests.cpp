/*
 * Tests the tiler's keyboard commands (move, focus, resize, send, close, hide and spotlight)
 * against the simulated desktop of TilerFixture. Each test adds displays and application windows,
 * turns tiling on with start(), lays windows out with show() or arrange(), then runs a command
 * directly or through perform() or run() with a KeyAction. It lets the fixture's clock run with
 * settle() before checking columns, frames, the notice line, the log and the accessibility trail.
 * The TilerCommands helpers wrap the usual setup and reads, and text() renders columns the way the
 * tiler's log writes them.
 */
#include <algorithm>
#include <tuple>

#include "CorvalenCore/Keymap.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Columns = std::vector<std::vector<uint32_t>>;
using Ids = std::vector<uint32_t>;

// Fixture that adds shorthand for opening one application's windows and for reading back layouts
// and the notice line; it holds no state beyond TilerFixture's.
struct TilerCommands : TilerFixture {
    // `count` windows of a new application, then tiling on.
    Ids started(int count, const std::string& bundleID = "com.example.app") {
        int32_t app = launch(bundleID);
        Ids ids;
        // Each window starts 10 points right of the last, so the third sits at x 120 and no two
        // frames are the same.
        for (int i = 0; i < count; ++i) ids.push_back(open(app, {100.0 + 10 * i, 100, 500, 400}));
        // Tiling starts only once all count windows exist, and the returned ids follow their
        // opening order.
        start();
        return ids;
    }
    // Reads the window ids, column by column, of the layout for the given space on the display at
    // that index; with no layout there the result is empty.
    Columns columns(int space, size_t display = 0) const {
        Columns result;
        if (const Layout* layout = tiler->layoutAt(space, uuid(display)))
            for (const Column& column : layout->columns) result.push_back(column.windows);
        return result;
    }
    // The one-line notice while it is up.
    std::optional<std::string> notice() const {
        const auto& panel = tiler->quietLine.panel();
        // A panel not yet made, a hidden one and one faded to alpha 0 all count as no notice,
        // which lets tests check that a notice has timed out.
        if (!panel || !panel->isVisible() || panel->alphaValue() == 0) return std::nullopt;
        return tiler->quietLine.label()->stringValue();
    }
};

// Renders columns as nested bracket lists, so {{4}, {5, 6}} gives "[[4], [5, 6]]", the form the
// move log uses.
std::string text(const Columns& columns) {
    std::string result = "[";
    for (const Ids& column : columns) {
        // While result is still the lone "[", the first column opens with no separator; every
        // later one gets ", [".
        result += result.size() > 1 ? ", [" : "[";
        // An id right after "[" needs no comma, so an empty column stays "[]".
        for (uint32_t id : column) result += (result.back() == '[' ? "" : ", ") + std::to_string(id);
        result += "]";
    }
    return result + "]";
}

}  // namespace

TEST_F(TilerCommands, MoveAsksTheFrontApplicationAndPutsTheWindowsOnTheirNewTiles) {
    addDisplay({0, 0, 1920, 1080});
    int32_t first = launch("com.example.a"), second = launch("com.example.b"),
            third = launch("com.example.c");
    uint32_t a = open(first, {0, 40, 600, 500}), b = open(second, {50, 40, 600, 500}),
             c = open(third, {100, 40, 600, 500});
    start();
    show(0, {{a}, {b}, {c}});
    tiler->setFocusedID(a);  // the tiler's idea lags behind: the user is in c
    desktop.activate(third);
    // Trail entries before this time belong to setup, so the search below sees only calls the
    // command made.
    double at = now();

    tiler->perform(KeyAction::move(Direction::left));
    // The ring is checked 0.05 s in, before the full settle, against c's target.
    settle(0.05);
    EXPECT_EQ(ringFrame(), tiler->windows.at(c)->target);
    settle();
    auto trail = desktop.trail();
    // The move must read the focused window from the front application instead of trusting the
    // tiler's stale focus, and that read has to run on the third application's own queue.
    auto asked = std::find_if(trail.begin(), trail.end(), [&](const AXCall& call) {
        return call.time >= at && call.name == "AXFocusedWindow";
    });
    ASSERT_NE(asked, trail.end());
    EXPECT_EQ(asked->queue, tiler->apps.at(third)->queue.label());
    // c, the real focus, went left into b's column below b, while a stays alone.
    EXPECT_EQ(columns(0), (Columns{{a}, {b, c}}));
    // Every window has to end exactly on the frame that the new layout computes for it on the
    // display's visible area.
    WindowFrames tiles = tiler->layoutAt(0, uuid())->frames(displayAt(0).visible, 8, tiler->limits);
    for (uint32_t id : {a, b, c}) EXPECT_EQ(frameOf(id), tiles.at(id)) << id;
    // The log line names the window and its application, then shows the columns before and after
    // in text()'s form.
    EXPECT_TRUE(loggedStarting("move left: window " + std::to_string(c) + " (com.example.c) " +
                               text({{a}, {b}, {c}}) + " -> " + text({{a}, {b, c}})));
    EXPECT_TRUE(loggedStarting("move(left) handled in "));
}

TEST_F(TilerCommands, ANumberlessFocusClearsTheFocusAndAHungApplicationHoldsOnlyItsOwnQueue) {
    addDisplay({0, 0, 1440, 900});
    addDisplay({1440, 0, 1920, 1080});
    int32_t odd = launch("com.example.odd"), other = launch("com.example.other");
    // reportedNumber 0 makes this application's focused window read back as number 0.
    open(odd, {300, 300, 400, 300}, {.reportedNumber = 0});
    uint32_t o = open(other, {1500, 100, 600, 400});
    Ids ids = started(2, "com.example.editor");
    show(0, {{ids[0]}, {ids[1]}});
    // o sits alone on the second display, in the same space.
    show(0, {{o}}, 1);

    // The front application's focused window reads as number 0: no window has focus.
    tiler->setFocusedID(ids[1]);
    desktop.activate(odd);
    tiler->perform(KeyAction::move(Direction::left));
    settle(0.1);
    // The command found no usable focus, so the tiler's focus is cleared and the layout stays as
    // it was.
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
    EXPECT_EQ(columns(0), (Columns{{ids[0]}, {ids[1]}}));

    // The editor stops answering while a window of the other display is on its way. The
    // command runs when the read times out, from no focus: a lone window has nothing left of it.
    show(0, {{ids[0]}});
    tiler->setFocusedID(ids[0]);
    desktop.activate(tiler->windows.at(ids[0])->app()->pid);
    // From here on, every read of the editor hangs, so the focused-window read for the coming
    // command has to time out.
    desktop.setHung(tiler->windows.at(ids[0])->app()->pid, true);
    CGRect tile = tiler->windows.at(o)->target.value();
    // o is pushed off its tile and its target is dropped, so relayout(true) must move it back
    // while the editor is still hung.
    desktop.moveWindow(o, {1600, 300, 500, 300});
    tiler->windows.at(o)->frame = frameOf(o);
    tiler->windows.at(o)->target.reset();
    tiler->relayout(true);
    tiler->perform(KeyAction::focus(Direction::left));
    settle(0.3);
    // 0.3 s in, o is back on its tile: the hung editor does not hold up the other application's
    // window.
    EXPECT_EQ(frameOf(o), tile);
    settle(0.19);
    // The command is not yet handled at 0.49 s but is by 0.51 s, so the focused-window read gives
    // up after about half a second.
    EXPECT_FALSE(loggedStarting("focus(left) handled in "));
    settle(0.02);
    EXPECT_TRUE(loggedStarting("focus(left) handled in "));
    EXPECT_EQ(tiler->focusedID(), std::nullopt);

    tiler->perform(KeyAction::switchSpace(1));  // never waits
    EXPECT_TRUE(loggedStarting("switchSpace(1) handled in "));
}

TEST_F(TilerCommands, DirectionalSearchStartsMidDisplayAndACrossingKeepsItsHorizontalPlace) {
    uint32_t lower = addDisplay({0, 0, 1440, 900});
    addDisplay({0, -900, 1440, 900}, "Above");
    // The lower display's visible frame is cut to 875 points high.
    desktop.setVisibleFrame(lower, CGRect{0, 0, 1440, 875});
    Ids ids = started(5);
    uint32_t p = ids[0], q = ids[1], r = ids[2], x = ids[3], y = ids[4];
    tiler->setFocusedID(std::nullopt);
    // With no focus, the search starts from a 2x2 square centred at (720, 462.5): 720 is half of
    // 1440, and 462.5 is 900 minus half of 875.
    EXPECT_EQ(tiler->focusedFrame({}), (CGRect{719, 461.5, 2, 2}));

    show(0, {{p}, {q}, {r}}, 1);
    show(0, {{x}, {y}});
    tiler->setFocusedID(x);
    // x's target spans x 100 to 500, so its middle, 300, falls under p's column, the leftmost of
    // the three on the display above.
    tiler->windows.at(x)->target = CGRect{100, 50, 400, 300};
    tiler->move(Direction::up);
    tiler->setFocusedID(y);
    tiler->windows.at(y)->target.reset();  // counts as centred
    // y has no target and counts as centred at x 720, which lands it in q's middle column.
    tiler->move(Direction::up);
    EXPECT_EQ(columns(0, 1), (Columns{{p, x}, {q, y}, {r}}));
    // Moving both windows up emptied the lower display's layout, and that layout is removed rather
    // than kept empty.
    EXPECT_EQ(tiler->layoutAt(0, uuid()), nullptr);

    // y was stacked below q, so the first move up puts it above q and the second finds nothing
    // higher.
    tiler->move(Direction::up);
    tiler->move(Direction::up);  // nothing lies above: the ring only
    EXPECT_EQ(columns(0, 1), (Columns{{p, x}, {y, q}, {r}}));
    EXPECT_EQ(ringFrame(), tiler->visibleFrames().at(y));
}

TEST_F(TilerCommands, ResizeSaysWhatStopsAPushAndItsModeLastsFiveSecondsForATiledWindow) {
    addDisplay({0, 0, 1440, 900});
    Ids ids = started(3);
    uint32_t a = ids[0], b = ids[1], loose = ids[2];
    // a and b share one column, so a already spans the display's full width.
    show(0, {{a, b}});
    tiler->removeFromLayouts(loose);
    tiler->userFloating.insert(loose);  // else the ghost check tiles it again
    tiler->setFocusedID(a);
    tiler->resize(Direction::right);
    EXPECT_EQ(notice(), "Resize: it already has the full width here");

    show(0, {{a}, {b}});
    Layout before = *tiler->layoutAt(0, uuid());
    // With a's maximum width capped at its present width, the push right has no room to grow it.
    tiler->limits[a] = SizeLimits{.maxWidth = tiler->visibleFrames().at(a).width()};
    tiler->resize(Direction::right);
    EXPECT_EQ(notice(), "Resize: it won't go any further that way");
    // A refused push leaves the layout exactly as it was.
    EXPECT_EQ(*tiler->layoutAt(0, uuid()), before);

    tiler->run(KeyAction::resizeMode(true));
    // Three seconds pass in resize mode before the first arrow.
    settle(3);
    tiler->run(KeyAction::resizeAlong(Direction::left));
    EXPECT_EQ(notice(), "Resize:  the arrows push the window's edges   ↩  done");
    // Pushing left lowered the weight of a's column.
    EXPECT_LT(tiler->layoutAt(0, uuid())->columns[0].weight, before.columns[0].weight);
    settle(4.9);
    EXPECT_EQ(tiler->resizingWindow, a);
    EXPECT_EQ(ringFrame(), tiler->visibleFrames().at(a));  // held all along
    settle(0.11);
    // The mode ends 5 s after the last arrow: the arrow came at 3 s, the mode is still on at 7.9 s
    // and gone at 8.01 s, and the notice goes with it.
    EXPECT_EQ(tiler->resizingWindow, std::nullopt);
    EXPECT_FALSE(notice());
    settle(0.3);
    // The ring is gone within 0.3 s after the mode ends.
    EXPECT_EQ(ringFrame(), std::nullopt);

    // A floating window, and one of another Workspace, cannot be resized here.
    show(1, {{b}});
    for (uint32_t id : {loose, b}) {
        // Six seconds let any earlier resize mode and notice expire before each try.
        settle(6);
        tiler->setFocusedID(id);
        tiler->run(KeyAction::resizeMode(true));
        EXPECT_EQ(tiler->resizingWindow, std::nullopt);
        EXPECT_EQ(notice(), "Resize: focus a tiled window first");
        settle(2.49);
        EXPECT_TRUE(notice());
        settle(0.02);
        // The refusal notice stays up for about 2.5 s: it is still shown at 2.49 s and gone by
        // 2.51 s.
        EXPECT_FALSE(notice());
    }
}

TEST_F(TilerCommands, SendFillsTheColumnsTheDisplayAllowsAndDropsTheLayoutItEmptied) {
    addDisplay({0, 0, 2560, 1440});
    // The second display is 1599 points wide, and here its layout keeps a single column.
    addDisplay({2560, 0, 1599, 900});
    Ids ids = started(8);
    show(1, {{ids[0], ids[1]}, {ids[2], ids[3]}});
    show(1, {{ids[4]}}, 1);
    show(0, {{ids[5]}, {ids[6]}});
    show(0, {{ids[7]}}, 1);
    for (uint32_t id : {ids[5], ids[6], ids[7]}) {
        tiler->setFocusedID(id);
        // Each send moves the focused window to space 1, on the display it already occupies.
        tiler->send(1, std::nullopt, false);
    }
    // ids[5] and ids[6] share one new third column instead of taking one each, and ids[7] joins
    // ids[4]'s only column on the narrow display.
    EXPECT_EQ(columns(1), (Columns{{ids[0], ids[1]}, {ids[2], ids[3]}, {ids[5], ids[6]}}));
    EXPECT_EQ(columns(1, 1), (Columns{{ids[4], ids[7]}}));
    // Both windows left space 0's first display, so its layout is removed.
    EXPECT_EQ(tiler->layoutAt(0, uuid()), nullptr);
    EXPECT_EQ(tiler->badge.title()->stringValue(), "Moved to Workspace 2");
    EXPECT_EQ(tiler->focusedID(), std::nullopt);  // nothing is left to focus here

    tiler->currentSpace = 1;
    tiler->setFocusedID(ids[0]);
    tiler->run(KeyAction::sendToSpace(3));  // no such Workspace
    tiler->run(KeyAction::sendToSpace(0));
    EXPECT_EQ(columns(0), (Columns{{ids[0]}}));
    // Sending back records ids[0] as space 0's last focused window and keeps it focused.
    EXPECT_EQ(tiler->lastFocused.at(0), ids[0]);
    EXPECT_EQ(tiler->focusedID(), ids[0]);
}

TEST_F(TilerCommands, ClosePressesTheFrontApplicationsWindowUnlessTheTilersFocusIsItsOwn) {
    addDisplay({0, 0, 1920, 1080});
    int32_t mail = launch("com.example.mail");
    uint32_t m0 = open(mail, {300, 100, 500, 400}), m1 = open(mail, {310, 100, 500, 400});
    Ids e = started(3, "com.example.editor");
    int32_t editor = tiler->windows.at(e[0])->app()->pid;
    int32_t panel = desktop.launch({.bundleID = "com.example.panel",
                                    .name = "Panel",
                                    .policy = NSApplicationActivationPolicy::accessory});
    show(0, {{e[0], e[1]}, {m0}, {e[2]}});
    show(1, {{m1}});

    // Sets the tiler's focus and the front application, runs the close, and returns the windows
    // whose close button was pressed since the call.
    auto close = [&](uint32_t focused, int32_t front) {
        tiler->setFocusedID(focused);
        desktop.activate(front);
        double at = now();
        tiler->closeFocused();
        settle(0.05);
        Ids pressed;
        for (const AXCall& call : desktop.trail())
            if (call.time >= at && call.name == "AXPress" && call.element.ends_with(" AXCloseButton"))
                pressed.push_back(call.window);
        return pressed;
    };
    desktop.focus(m0);
    // Mail is in front with m0 holding the system focus, while the tiler holds e[0] of another
    // application, so Mail's own window is closed.
    EXPECT_EQ(close(e[0], mail), Ids{m0});
    desktop.focus(e[1]);
    // With the editor in front, the tiler's focus e[0] belongs to it, so e[0] is closed even
    // though the system focus is e[1].
    EXPECT_EQ(close(e[0], editor), Ids{e[0]});
    // The accessory panel is not tracked, so the tiler's focus e[2] is the one closed.
    EXPECT_EQ(close(e[2], panel), Ids{e[2]});
    EXPECT_EQ(close(m1, panel), Ids{});  // not shown here
    // The log records the front application, whether it is tracked and the tiler's focus.
    EXPECT_TRUE(loggedStarting("close: front com.example.panel (tracked: false), CorvalenWM focus " +
                               std::to_string(m1)));
}

// Notes' only window is tiled in Workspace 1 while the user works in Workspace 2; asked
// for a new window that never comes, Notes stays in front with that parked window as its
// focused one. The close key leaves it open; back in Workspace 1 the key closes it.
TEST_F(TilerCommands, CloseNeverPressesAWindowTheUserCannotSee) {
    addDisplay({0, 0, 1440, 900});
    int32_t notes = launch("com.apple.Notes", "Notes");
    uint32_t note = open(notes, {100, 100, 500, 400});
    Ids mine = started(1, "com.example.editor");
    show(0, {{note}});
    arrange(1, uuid(), {{mine[0]}});
    tiler->switchSpace(1, mine[0]);
    tiler->activate(mine[0]);
    settle();
    std::vector<bool> told;
    // The reply says whether a New Window item was pressed.
    tiler->openNewWindow(notes, [&told](bool pressed) { told.push_back(pressed); });
    settle();
    ASSERT_EQ(told, std::vector{false});  // Notes has no New Window item
    ASSERT_EQ(desktop.frontmost(), notes);
    ASSERT_EQ(desktop.focusedWindow(notes), note);
    ASSERT_TRUE(tiler->currentSpace == 1 && isParked(note));

    auto closes = [&] {
        double at = now();
        tiler->run(KeyAction::close());
        // 1.5 s lets the close finish reading the focus before the trail is inspected.
        settle(1.5);
        Ids pressed;
        for (const AXCall& call : desktop.trail())
            if (call.time >= at && call.name == "AXPress" && call.element.ends_with(" AXCloseButton"))
                pressed.push_back(call.window);
        return pressed;
    };
    EXPECT_EQ(closes(), Ids{});
    EXPECT_TRUE(desktop.window(note) && isParked(note));
    // The refusal is logged exactly once.
    EXPECT_EQ(timesLogged("close: window " + std::to_string(note) + " is out of sight; left open"), 1);
    tiler->switchSpace(0, note);
    tiler->activate(note);
    settle();
    // Once note's space is current and note is active, the same key presses its close button.
    EXPECT_EQ(closes(), Ids{note});
    EXPECT_FALSE(desktop.window(note));
}

TEST_F(TilerCommands, HideParksTheWindowAndNamesTheKeyThatBringsItBack) {
    addDisplay({0, 0, 1440, 900});
    int32_t notes = desktop.launch(
        {.bundleID = "com.apple.Notes", .name = "Notes", .bundlePath = "/Applications/Notes.app"});
    uint32_t a = open(notes, {100, 100, 500, 400}), b = open(notes, {150, 100, 500, 400});
    uint32_t loose = open(desktop.launch({.name = "tool"}), {200, 150, 300, 200});
    int32_t finder = launch("com.apple.finder", "Finder");
    // Finder's desktop window is what takes the focus when the last window is hidden.
    uint32_t desktopWindow = open(finder, {0, 0, 1440, 900}, WindowSpec::desktop({0, 0, 1440, 900}));
    start();
    show(0, {{a}, {b}});
    // loose is taken out of the layout, so it floats.
    tiler->removeFromLayouts(loose);

    tiler->setFocusedID(a);
    tiler->run(KeyAction::hide());
    EXPECT_EQ(notice(), "Notes is hidden · Summon (⇧ Space) brings it back");
    // Focus passes to b, the layout's remaining window, and a leaves the columns for the stashed
    // set.
    EXPECT_EQ(tiler->focusedID(), b);
    EXPECT_TRUE(tiler->stashed.contains(a));
    EXPECT_EQ(columns(0), (Columns{{b}}));
    EXPECT_TRUE(loggedStarting("hid window " + std::to_string(a)));
    settle();
    // The window is parked only after the settle.
    EXPECT_TRUE(isParked(a));

    // A floating window of an application without a bundle identifier hides too.
    tiler->setFocusedID(loose);
    tiler->hideFocused();
    // Without a bundle identifier, the notice says "The window" in place of an application name.
    EXPECT_EQ(notice(), "The window is hidden · Summon (⇧ Space) brings it back");

    // The user's own Summon key; the last window leaves the desktop focused.
    Keymap keymap;
    // Overriding the Summon binding with option set makes the notice show ⌥ in place of ⇧, since
    // the key text is read from the keymap at each hide.
    keymap.overrides[Command::summon] = {.key = KeyBinding::Key::code(49), .option = true};
    tiler->summonKeyName = [keymap] { return shortcutText(keymap, Command::summon, {}); };
    tiler->setFocusedID(b);
    tiler->hideFocused();
    EXPECT_EQ(notice(), "Notes is hidden · Summon (⌥ Space) brings it back");
    // b was the last tiled window, so the tiler keeps no focus, and the desktop window and Finder
    // take the system focus.
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
    std::vector<FocusCall> calls = desktop.focusCalls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [&](const FocusCall& call) { return call.window == desktopWindow; }));
    EXPECT_EQ(desktop.frontmost(), finder);
}

// A window hidden while it floats comes back floating where the user last dragged it, and
// focused, and stays there past the next scans while the tiles keep their frames; with
// its display unplugged meanwhile, it comes back in the middle of the one left. A tiled
// window comes back tiled.
TEST_F(TilerCommands, AWindowHiddenWhileFloatingComesBackFloatingWhereItStood) {
    addDisplay({0, 0, 1440, 900});
    uint32_t second = addDisplay({1440, 0, 1280, 800});
    Ids ids = started(3);
    uint32_t a = ids[0], b = ids[1], loose = ids[2];
    int32_t app = tiler->windows.at(a)->app()->pid;
    show(0, {{a}, {b}, {loose}});
    // loose now floats by itself, leaving a and b tiled.
    tiler->toggleFloating(loose);
    settle();
    // Drags loose from a point 100 in and 10 down from its top-left corner by the given offset,
    // and returns where it ended.
    auto dragTitle = [&](CGPoint by) {
        CGRect at = frameOf(loose);
        desktop.mouseDown({at.minX() + 100, at.minY() + 10});
        desktop.mouseDragged({at.minX() + 100 + by.x, at.minY() + 10 + by.y});
        desktop.mouseUp({at.minX() + 100 + by.x, at.minY() + 10 + by.y});
        settle(0.1);
        return frameOf(loose);
    };
    const CGRect dragged = dragTitle({-150, 120});
    const CGRect tileA = frameOf(a), tileB = frameOf(b);
    tiler->setFocusedID(loose);
    tiler->run(KeyAction::hide());
    settle();
    EXPECT_TRUE(isParked(loose));
    EXPECT_TRUE(tiler->goToWindow(loose));
    settle(0.3);
    EXPECT_EQ(frameOf(loose), dragged);
    // It returns to the dragged frame, ringed and focused, and still counts as floating.
    EXPECT_EQ(ringFrame(), dragged);
    EXPECT_EQ(tiler->focusedFloats(), true);
    EXPECT_EQ(desktop.focusedWindow(app), loose);
    scan(app);
    settle(3);
    EXPECT_EQ(std::tuple(frameOf(loose), frameOf(a), frameOf(b)), std::tuple(dragged, tileA, tileB));
    // After a scan and three seconds nothing has moved, and place() returns false for loose.
    EXPECT_FALSE(tiler->place(loose));

    const CGRect across = dragTitle({1000, 0});  // mostly on the second display
    // Most of loose now lies on the second display, which is unplugged while the window is hidden.
    EXPECT_GT(across.midX(), 1440);
    tiler->setFocusedID(loose);
    tiler->run(KeyAction::hide());
    settle(0.1);
    desktop.removeDisplay(second);
    settle(2);
    EXPECT_TRUE(tiler->goToWindow(loose));
    settle();
    const CGRect visible = Display::current().front().visible;
    EXPECT_EQ(frameOf(loose).size, across.size);
    EXPECT_NEAR(frameOf(loose).midX(), visible.midX(), 1);
    // With its display gone, it returns at the same size, centred on the remaining display's
    // visible frame to within a point.
    EXPECT_NEAR(frameOf(loose).midY(), visible.midY(), 1);

    tiler->setFocusedID(a);
    tiler->run(KeyAction::hide());
    settle();
    EXPECT_TRUE(tiler->goToWindow(a));
    settle();
    // A hidden tiled window returns into the layout and takes the focus.
    EXPECT_TRUE(tiler->place(a));
    EXPECT_EQ(tiler->focusedID(), a);
}

TEST_F(TilerCommands, FocusModeTakesTheFirstArrowAndALoneWindowOnlyRings) {
    addDisplay({0, 0, 1440, 900});
    Ids ids = started(3);
    show(0, {{ids[0]}, {ids[1]}});
    show(1, {{ids[2]}});
    tiler->setFocusedID(ids[0]);
    tiler->run(KeyAction::spotlight());
    // Spotlight is set on the focused window, and the other tile is parked.
    EXPECT_EQ(tiler->layoutAt(0, uuid())->spotlight, ids[0]);
    settle();
    EXPECT_TRUE(isParked(ids[1]));  // on the Shelf
    tiler->run(KeyAction::spotlight());
    // A second spotlight press turns it off.
    EXPECT_EQ(tiler->layoutAt(0, uuid())->spotlight, std::nullopt);
    tiler->run(KeyAction::spotlight());
    tiler->run(KeyAction::focus(Direction::right));
    // With spotlight on, the first arrow only ends spotlight and keeps ids[0] focused; the next
    // arrow moves the focus to ids[1].
    EXPECT_EQ(tiler->focusedID(), ids[0]);
    EXPECT_EQ(tiler->layoutAt(0, uuid())->spotlight, std::nullopt);
    EXPECT_TRUE(loggedStarting("focus(right) handled in "));
    tiler->run(KeyAction::focus(Direction::right));
    EXPECT_EQ(tiler->focusedID(), ids[1]);

    tiler->switchSpace(1, std::nullopt);
    settle();
    tiler->setFocusedID(ids[2]);
    tiler->run(KeyAction::spotlight());
    // A window alone in its layout gets no spotlight; the command only rings it.
    EXPECT_EQ(tiler->layoutAt(1, uuid())->spotlight, std::nullopt);
    EXPECT_EQ(ringFrame(), tiler->visibleFrames().at(ids[2]));
}
