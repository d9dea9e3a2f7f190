/*
 * Tests the tiler's keyboard commands (move, focus, resize mode, send to a Workspace, close and
 * hide) against the simulated desktop of TilerFixture. Each test adds displays, launches
 * applications and opens windows, calls start(), then lays the windows out with `show` and drives
 * the tiler through perform, run or the command methods directly. The helpers in TilerCommands
 * read back the resulting columns, the one-line notice, the log and the close-button presses in
 * the desktop's call trail, and the tests compare these with exact expected values.
 */
#include <algorithm>

#include "CorvalenCore/Keymap.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Columns = std::vector<std::vector<uint32_t>>;

struct TilerCommands : TilerFixture {
    Columns columns(int space, const std::string& uuid) const {
        Columns result;
        // A space and display with no stored layout gives an empty result rather than failing;
        // tests that need to tell "no layout" apart check layoutAt for nullptr instead.
        if (const Layout* layout = tiler->layoutAt(space, uuid))
            for (const Column& column : layout->columns) result.push_back(column.windows);
        return result;
    }
    // Puts the layouts on screen and lets them settle.
    void show(int space, const std::string& uuid, const Columns& layout) {
        // The layout is arranged first so that relayout(false) places the windows from it; settle
        // then lets those writes land before any frame is checked.
        arrange(space, uuid, layout);
        tiler->relayout(false);
        settle();
    }
    // The one-line notice while it is up.
    std::optional<std::string> notice() const {
        const auto& panel = tiler->quietLine.panel();
        // A panel that is still present but hidden or faded to alpha 0 counts as gone, so the
        // timing tests see the notice end exactly when it stops showing.
        if (!panel || !panel->isVisible() || panel->alphaValue() == 0) return std::nullopt;
        return tiler->quietLine.label()->stringValue();
    }
    bool wasLogged(const std::string& start) const {
        auto lines = logged();
        // Matches by prefix because lines such as "move(left) handled in " go on with a duration
        // that differs between runs.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    }
    // The windows whose close buttons were pressed since then.
    std::vector<uint32_t> closed(double since) const {
        std::vector<uint32_t> pressed;
        for (const AXCall& call : desktop.trail())
            if (call.time >= since && call.name == "AXPress" && call.element.ends_with(" AXCloseButton"))
                pressed.push_back(call.window);
        return pressed;
    }
};

// Turns a window number into the text used when building expected log lines.
std::string text(uint32_t id) { return std::to_string(id); }

}  // namespace

TEST_F(TilerCommands, MoveAsksTheFrontApplicationAndPutsTheWindowsOnTheirNewTiles) {
    addDisplay({0, 0, 1920, 1080});
    int32_t first = launch("com.example.a"), second = launch("com.example.b"), third = launch("com.example.c");
    uint32_t a = open(first, {0, 40, 600, 500}), b = open(second, {50, 40, 600, 500}),
             c = open(third, {100, 40, 600, 500});
    start();
    const Display display = displayAt(0);
    show(0, display.uuid, {{a}, {b}, {c}});
    // The mismatch is deliberate: the command must act on c, the frontmost application's focused
    // window, not on the tiler's stale focus a.
    tiler->setFocusedID(a);  // the tiler's idea lags behind: the user is in c
    desktop.activate(third);
    double at = now();

    tiler->perform(KeyAction::move(Direction::left));
    settle(0.05);
    // After only 0.05 s the focus ring already stands on c's new target, before the windows have
    // settled.
    EXPECT_EQ(ringFrame(), tiler->windows.at(c)->target);
    settle();
    auto trail = desktop.trail();
    auto asked = std::find_if(trail.begin(), trail.end(),
                              [&](const AXCall& call) { return call.time >= at && call.name == "AXFocusedWindow"; });
    ASSERT_NE(asked, trail.end());
    // The focused-window read must go through the front application's own queue, so a slow
    // application delays only itself.
    EXPECT_EQ(asked->queue, tiler->apps.at(third)->queue.label());
    EXPECT_EQ(columns(0, display.uuid), (Columns{{a}, {b, c}}));
    // Expected tiles come from the stored layout with an 8 pt gap and the tiler's size limits, the
    // same inputs the tiler uses.
    WindowFrames tiles = tiler->layoutAt(0, display.uuid)->frames(display.visible, 8, tiler->limits);
    for (uint32_t id : {a, b, c}) EXPECT_EQ(frameOf(id), tiles.at(id)) << id;
    EXPECT_TRUE(wasLogged("move left: window " + text(c) + " (com.example.c) [[" + text(a) + "], [" + text(b) +
                          "], [" + text(c) + "]] -> [[" + text(a) + "], [" + text(b) + ", " + text(c) + "]]"));
    EXPECT_TRUE(wasLogged("move(left) handled in "));
}

TEST_F(TilerCommands, ANumberlessFocusClearsTheFocusAndAHungApplicationHoldsOnlyItsOwnQueue) {
    addDisplay({0, 0, 1440, 900});
    addDisplay({1440, 0, 1920, 1080});
    int32_t editor = launch("com.example.editor"), odd = launch("com.example.odd"), other = launch("com.example.other");
    uint32_t a = open(editor, {100, 100, 600, 400}), b = open(editor, {200, 100, 600, 400});
    // This window reports number 0, which the tiler cannot treat as a real window.
    open(odd, {300, 300, 400, 300}, {.reportedNumber = 0});
    uint32_t o = open(other, {1500, 100, 600, 400});
    start();
    const std::string main = displayAt(0).uuid;
    show(0, main, {{a}, {b}});
    show(0, displayAt(1).uuid, {{o}});

    // The front application's focused window reads as number 0: no window has focus.
    tiler->setFocusedID(b);
    desktop.activate(odd);
    tiler->perform(KeyAction::move(Direction::left));
    // The command is still logged as handled, but with focus cleared there is no window to move,
    // so the layout stays [[a], [b]].
    settle(0.1);
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
    EXPECT_EQ(columns(0, main), (Columns{{a}, {b}}));
    EXPECT_FALSE(wasLogged("move left"));
    EXPECT_TRUE(wasLogged("move(left) handled in "));

    // The editor stops answering while a window of the other display is on its way. The
    // command runs when the read times out, from no focus: a alone has nothing to its left.
    show(1, main, {{b}});
    show(0, main, {{a}});
    tiler->setFocusedID(a);
    desktop.activate(editor);
    desktop.setHung(editor, true);
    CGRect tile = tiler->windows.at(o)->target.value();
    // o is moved off its tile and its target reset so that relayout(true) has to put it back while
    // the editor is hung.
    desktop.moveWindow(o, {1600, 300, 500, 300});
    tiler->windows.at(o)->frame = frameOf(o);
    tiler->windows.at(o)->target.reset();
    tiler->relayout(true);
    tiler->perform(KeyAction::focus(Direction::left));
    settle(0.3);
    // o is back on its tile at 0.3 s, before the hung editor's read has timed out, so the hang
    // does not block placements for other applications.
    EXPECT_EQ(frameOf(o), tile);
    // The focus command is not handled by 0.49 s but is by 0.51 s, so it runs when the
    // focused-window read times out, at about 0.5 s.
    settle(0.19);
    EXPECT_FALSE(wasLogged("focus(left) handled in "));
    settle(0.02);
    EXPECT_TRUE(wasLogged("focus(left) handled in "));
    EXPECT_EQ(tiler->focusedID(), std::nullopt);

    // A Workspace key never waits for the application.
    tiler->perform(KeyAction::switchSpace(1));
    // Checked with no settle: the Workspace switch is handled at once even though the editor is
    // still hung.
    EXPECT_TRUE(wasLogged("switchSpace(1) handled in "));
}

TEST_F(TilerCommands, DirectionalSearchStartsMidDisplayAndACrossingKeepsItsHorizontalPlace) {
    uint32_t lower = addDisplay({0, 0, 1440, 900});
    addDisplay({0, -900, 1440, 900}, "Above");
    desktop.setVisibleFrame(lower, CGRect{0, 0, 1440, 875});
    int32_t app = launch("com.example.app");
    std::vector<uint32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(open(app, {100.0 + 10 * i, 100, 500, 400}));
    uint32_t p = ids[0], q = ids[1], r = ids[2], x = ids[3], y = ids[4];
    start();
    tiler->setFocusedID(std::nullopt);
    // With no focus the search starts from a 2 x 2 square centred at (720, 462.5), the middle of
    // the lower display's visible area.
    EXPECT_EQ(tiler->focusedFrame({}), (CGRect{719, 461.5, 2, 2}));

    const std::string below = displayAt(0).uuid, above = displayAt(1).uuid;
    show(0, above, {{p}, {q}, {r}});
    show(0, below, {{x}, {y}});
    tiler->setFocusedID(x);
    // x's target spans 100 to 500 horizontally, so its centre at 300 lands it in the upper
    // display's first column, under p.
    tiler->windows.at(x)->target = CGRect{100, 50, 400, 300};
    tiler->move(Direction::up);
    EXPECT_EQ(columns(0, above), (Columns{{p, x}, {q}, {r}}));
    tiler->setFocusedID(y);
    // With no target y is taken as centred, which puts it in the middle column with q.
    tiler->windows.at(y)->target.reset();  // counts as centred
    tiler->move(Direction::up);
    EXPECT_EQ(columns(0, above), (Columns{{p, x}, {q, y}, {r}}));
    // Moving y out emptied the lower display's layout, so that layout is dropped.
    EXPECT_EQ(tiler->layoutAt(0, below), nullptr);
    EXPECT_TRUE(wasLogged("move up: window " + text(y) + " (com.example.app) [[" + text(y) + "]] -> [[" + text(p) +
                          ", " + text(x) + "], [" + text(q) + ", " + text(y) + "], [" + text(r) + "]]"));

    // Nothing lies above the upper display: the ring only.
    tiler->move(Direction::up);
    tiler->move(Direction::up);
    EXPECT_EQ(columns(0, above), (Columns{{p, x}, {y, q}, {r}}));
    EXPECT_EQ(ringFrame(), tiler->visibleFrames().at(y));
}

TEST_F(TilerCommands, EdgePushesSayWhatStopsThem) {
    addDisplay({0, 0, 1440, 900});
    int32_t app = launch("com.example.app");
    uint32_t a = open(app, {100, 100, 500, 400}), b = open(app, {150, 100, 500, 400});
    start();
    const std::string uuid = displayAt(0).uuid;
    show(0, uuid, {{a, b}});
    tiler->setFocusedID(a);
    // a and b share one column, so a already spans the full width and the push right is refused
    // with an explanation.
    tiler->resize(Direction::right);
    EXPECT_EQ(notice(), "Resize: it already has the full width here");

    show(0, uuid, {{a}, {b}});
    Layout before = *tiler->layoutAt(0, uuid);
    // Capping a's width at its current tile makes any further push right impossible, so the layout
    // must stay as before.
    tiler->limits[a] = SizeLimits{.maxWidth = tiler->visibleFrames().at(a).width()};
    tiler->resize(Direction::right);
    EXPECT_EQ(notice(), "Resize: it won't go any further that way");
    EXPECT_EQ(*tiler->layoutAt(0, uuid), before);

    tiler->resize(Direction::left);
    EXPECT_EQ(notice(), "Resize:  the arrows push the window's edges   ↩  done");
    // Pushing the left edge in shrinks a's column weight and opens resize mode, whose notice lasts
    // between 4.9 and 5.1 s.
    EXPECT_LT(tiler->layoutAt(0, uuid)->columns[0].weight, before.columns[0].weight);
    settle(4.9);
    EXPECT_TRUE(notice());
    settle(0.2);
    EXPECT_FALSE(notice());
}

TEST_F(TilerCommands, ResizeModeLastsFiveSecondsAfterTheLastKeyAndOnlyForATiledWindow) {
    addDisplay({0, 0, 1440, 900});
    int32_t app = launch("com.example.app");
    uint32_t a = open(app, {100, 100, 500, 400}), b = open(app, {150, 100, 500, 400}),
             floating = open(app, {200, 100, 500, 400});
    start();
    const std::string uuid = displayAt(0).uuid;
    show(0, uuid, {{a}, {b}});
    show(1, uuid, {{floating}});
    tiler->removeFromLayouts(floating);

    tiler->setFocusedID(a);
    tiler->run(KeyAction::resizeMode(true));
    EXPECT_EQ(tiler->resizingWindow, a);
    EXPECT_EQ(notice(), "Resize:  the arrows push the window's edges   ↩  done");
    // The key at 3 s restarts the five-second timer: the mode still holds at 7.9 s and has ended
    // by 8.01 s.
    settle(3);
    tiler->run(KeyAction::resizeAlong(Direction::right));
    settle(4.9);
    EXPECT_EQ(tiler->resizingWindow, a);
    EXPECT_EQ(ringFrame(), tiler->visibleFrames().at(a));  // held green all along
    settle(0.11);
    EXPECT_EQ(tiler->resizingWindow, std::nullopt);
    EXPECT_FALSE(notice());
    settle(0.3);
    // The ring goes 0.3 s after the mode ends, not at the same moment.
    EXPECT_EQ(ringFrame(), std::nullopt);

    // A key after the timeout still resizes, without the mode.
    Layout before = *tiler->layoutAt(0, uuid);
    tiler->run(KeyAction::resizeAlong(Direction::right));
    EXPECT_NE(*tiler->layoutAt(0, uuid), before);
    EXPECT_EQ(tiler->resizingWindow, std::nullopt);

    // A floating window, and one of another Workspace, cannot be resized here.
    arrange(1, uuid, {{b}});
    for (uint32_t id : {floating, b}) {
        // Six seconds let any earlier mode and notice expire before each attempt; the refusal
        // notice then lasts between 2.49 and 2.52 s.
        settle(6);
        tiler->setFocusedID(id);
        tiler->run(KeyAction::resizeMode(true));
        EXPECT_EQ(tiler->resizingWindow, std::nullopt);
        EXPECT_EQ(notice(), "Resize: focus a tiled window first");
        settle(2.49);
        EXPECT_TRUE(notice());
        settle(0.02);
        EXPECT_FALSE(notice());
    }
}

TEST_F(TilerCommands, SendFillsTheColumnsTheDisplayAllowsAndDropsTheLayoutItEmptied) {
    addDisplay({0, 0, 2560, 1440});
    addDisplay({2560, 0, 1599, 900});
    int32_t app = launch("com.example.app");
    std::vector<uint32_t> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(open(app, {100.0 + 10 * i, 100, 500, 400}));
    start();
    const std::string wide = displayAt(0).uuid, narrow = displayAt(1).uuid;
    show(1, wide, {{ids[0], ids[1]}, {ids[2], ids[3]}});
    show(1, narrow, {{ids[4]}});
    show(0, wide, {{ids[5]}, {ids[6]}});
    show(0, narrow, {{ids[7]}});

    auto send = [&](uint32_t id) {
        tiler->setFocusedID(id);
        tiler->send(1, std::nullopt, false);
    };
    send(ids[5]);
    send(ids[6]);
    send(ids[7]);
    // The wide display takes a third column, and ids[6] stacks into it under ids[5], while the
    // narrow display keeps a single column, so ids[7] joins ids[4].
    EXPECT_EQ(columns(1, wide), (Columns{{ids[0], ids[1]}, {ids[2], ids[3]}, {ids[5], ids[6]}}));
    EXPECT_EQ(columns(1, narrow), (Columns{{ids[4], ids[7]}}));
    EXPECT_EQ(tiler->layoutAt(0, wide), nullptr);
    EXPECT_EQ(tiler->layoutAt(0, narrow), nullptr);
    // Workspaces are shown counting from 1, so index 1 reads as Workspace 2.
    EXPECT_EQ(tiler->badge.title()->stringValue(), "Moved to Workspace 2");
    settle();
    // Workspace 1 is not current, so the window sent there is parked off screen.
    EXPECT_TRUE(isParked(ids[7]));
    EXPECT_EQ(tiler->focusedID(), std::nullopt);  // nothing is left to focus here

    // To the Workspace it is in, or one that does not exist: nothing.
    tiler->currentSpace = 1;
    tiler->relayout(false);
    Columns before = columns(1, wide);
    tiler->setFocusedID(ids[0]);
    tiler->run(KeyAction::sendToSpace(1));
    // Sending to the current Workspace, or to index 3, changes no layout.
    tiler->run(KeyAction::sendToSpace(3));
    EXPECT_EQ(columns(1, wide), before);
    tiler->run(KeyAction::sendToSpace(0));
    // Sending to Workspace 0 starts a new layout there with the window in a single column, and the
    // window is recorded as that Workspace's last focused one.
    EXPECT_EQ(columns(0, wide), (Columns{{ids[0]}}));
    EXPECT_EQ(tiler->lastFocused.at(0), ids[0]);
    EXPECT_EQ(tiler->focusedID(), ids[0]);
}

TEST_F(TilerCommands, ClosePressesTheFrontApplicationsWindowUnlessTheTilersFocusIsItsOwn) {
    addDisplay({0, 0, 1920, 1080});
    int32_t editor = launch("com.example.editor"), mail = launch("com.example.mail");
    std::vector<uint32_t> e, m;
    for (int i = 0; i < 3; ++i) e.push_back(open(editor, {100.0 + 10 * i, 100, 500, 400}));
    for (int i = 0; i < 2; ++i) m.push_back(open(mail, {300.0 + 10 * i, 100, 500, 400}));
    start();
    int32_t panel = desktop.launch({.bundleID = "com.example.panel", .name = "Panel"});
    const std::string uuid = displayAt(0).uuid;
    show(0, uuid, {{e[0], e[1]}, {m[0]}, {e[2]}});
    show(1, uuid, {{m[1]}});

    auto close = [&](uint32_t focused, int32_t front) {
        tiler->setFocusedID(focused);
        desktop.activate(front);
        double at = now();
        tiler->closeFocused();
        settle(0.05);
        return closed(at);
    };
    desktop.focus(m[0]);
    // The front application is mail, not the owner of the tiler's focus e[0], so mail's own
    // focused window m[0] is the one closed.
    EXPECT_EQ(close(e[0], mail), (std::vector<uint32_t>{m[0]}));
    desktop.focus(e[1]);
    // When the front application owns the tiler's focus, the tiler's choice e[0] wins over the
    // application's focused e[1].
    EXPECT_EQ(close(e[0], editor), (std::vector<uint32_t>{e[0]}));
    // An untracked front application leaves the choice to the tiler's focus.
    EXPECT_EQ(close(e[2], panel), (std::vector<uint32_t>{e[2]}));
    // m[1] lies on another Workspace, so nothing is pressed and only the log line records the
    // attempt.
    EXPECT_EQ(close(m[1], panel), (std::vector<uint32_t>{}));  // not shown here
    EXPECT_TRUE(wasLogged("close: front com.example.panel (tracked: false), CorvalenWM focus " + text(m[1])));
}

TEST_F(TilerCommands, HideParksTheWindowAndNamesTheKeyThatBringsItBack) {
    addDisplay({0, 0, 1440, 900});
    int32_t notes = desktop.launch({.bundleID = "com.apple.Notes", .name = "Notes", .bundlePath = "/Applications/Notes.app"});
    int32_t tool = desktop.launch({.name = "tool"});
    int32_t finder = launch("com.apple.finder", "Finder");
    uint32_t desktopWindow = open(finder, {0, 0, 1440, 900}, WindowSpec::desktop({0, 0, 1440, 900}));
    uint32_t a = open(notes, {100, 100, 500, 400}), b = open(notes, {150, 100, 500, 400}),
             loose = open(tool, {200, 150, 300, 200});
    start();
    const std::string uuid = displayAt(0).uuid;
    show(0, uuid, {{a}, {b}});
    tiler->removeFromLayouts(loose);

    tiler->setFocusedID(a);
    tiler->run(KeyAction::hide());
    EXPECT_EQ(notice(), "Notes is hidden · Summon (⇧ Space) brings it back");
    EXPECT_TRUE(wasLogged("hid window " + text(a)));
    // Focus moves to b, the one tiled window left, and a is stashed and removed from the columns.
    EXPECT_EQ(tiler->focusedID(), b);
    EXPECT_TRUE(tiler->stashed.contains(a));
    EXPECT_EQ(columns(0, uuid), (Columns{{b}}));
    settle();
    EXPECT_TRUE(isParked(a));
    tiler->setFocusedID(a);
    tiler->hideFocused();  // already hidden: not again
    auto lines = logged();
    // Counting exact lines shows the second hide of an already stashed window is not logged again.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "hid window " + text(a)), 1);

    // A floating window of an application without a bundle identifier hides too.
    settle(3);
    tiler->setFocusedID(loose);
    tiler->hideFocused();
    // Without a bundle identifier the notice cannot name the application, so it says "The window".
    EXPECT_EQ(notice(), "The window is hidden · Summon (⇧ Space) brings it back");
    settle();
    EXPECT_TRUE(isParked(loose));

    // The user's own Summon key, and the last window leaves the desktop focused.
    Keymap keymap;
    // Key code 49 with Option is what the notice shows as "⌥ Space", replacing the default "⇧
    // Space".
    keymap.overrides[Command::summon] = {.key = KeyBinding::Key::code(49), .option = true};
    tiler->summonKeyName = [keymap] { return shortcutText(keymap, Command::summon, {}); };
    tiler->setFocusedID(b);
    tiler->hideFocused();
    EXPECT_EQ(notice(), "Notes is hidden · Summon (⌥ Space) brings it back");
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
    std::vector<FocusCall> focusCalls = desktop.focusCalls();
    // With the last window hidden, Finder's desktop window is focused and Finder becomes
    // frontmost.
    EXPECT_TRUE(std::any_of(focusCalls.begin(), focusCalls.end(),
                            [&](const FocusCall& call) { return call.window == desktopWindow; }));
    EXPECT_EQ(desktop.frontmost(), finder);
}
