#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvalenWM/HotkeyTap.h"
#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Desktop/Keyboard.h"
#include "Platform/Dispatch/DispatchQueue.h"

using namespace corvalen;

namespace {

using Actions = std::vector<KeyAction>;
using Side = Layout::Handle::Side;
using Drag = ArrangementDragEvent;

constexpr uint64_t command = 0x100000 | 0x8;  // the left Command key
constexpr uint64_t shift = 0x20000, option = 0x80000;
constexpr uint16_t leftArrow = 123, rightArrow = 124, space = 49, resizeKey = 15, letterA = 0;
const KeyAction focusLeft = KeyAction::focus(Direction::left),
                focusRight = KeyAction::focus(Direction::right);
const KeyAction resizeOn = KeyAction::resizeMode(true), resizeOff = KeyAction::resizeMode(false);
const KeyAction resizeLeft = KeyAction::resizeAlong(Direction::left);

// The hotkey tap on the simulated desktop, enabled, with Mail in front: what it hands
// to the main queue, and what it passed on or swallowed.
struct HotkeyTapTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    Actions actions;
    std::vector<Drag> drags;
    std::shared_ptr<HotkeyTap> tap =
        HotkeyTap::make([this](const KeyAction& action) { actions.push_back(action); });
    size_t seen = 0;

    void SetUp() override {
        desktop.addDisplay({.frame = {0, 0, 1440, 900}});
        desktop.activate(mail);
        tap->onArrangementDrag = [this](const Drag& event) { drags.push_back(event); };
        ASSERT_TRUE(tap->start());
        setEnabled(true);
    }
    void setEnabled(bool on) {
        tap->state.withLock([on](HotkeyTap::State& state) { state.enabled = on; });
    }
    // The tap has seen everything the user did so far, and the main queue has run.
    void settle() { platform.dispatch.runUntilIdle(); }
    void press(uint16_t code, uint64_t flags = 0) {
        desktop.keyDown(code, flags);
        desktop.keyUp(code, flags);
        settle();
    }
    // What became of each event since the last look: "+" passed ("+o" with Option), "-"
    // swallowed.
    std::string fates() {
        std::string marks;
        auto events = desktop.tappedEvents();
        for (size_t i = seen; i < events.size(); ++i)
            marks += !events[i].passed ? "-" : (events[i].flags & option) ? "+o" : "+";
        seen = events.size();
        return marks;
    }
    Actions taken() { return std::exchange(actions, {}); }
};

}  // namespace

// A shortcut's key-down and key-up are swallowed and its action handed over, every
// auto-repeat too; other keys pass. A key-down passed while tiling was off has its
// key-up passed; a swallowed one's key-up is swallowed while off, when the shortcut
// editor still captures keys. A tap timed out comes back while the main thread is busy.
TEST_F(HotkeyTapTest, ShortcutsAreSwallowedWithTheirKeyUpsAndEverythingElsePasses) {
    press(leftArrow, command);
    press(letterA);
    desktop.keyDown(rightArrow, command);
    desktop.keyDown(rightArrow, command, true);
    settle();
    EXPECT_EQ(taken(), (Actions{focusLeft, focusRight, focusRight}));
    EXPECT_EQ(fates(), "--++--");

    setEnabled(false);
    desktop.keyDown(leftArrow, command);
    settle();
    setEnabled(true);
    desktop.keyUp(leftArrow, command);
    settle();
    setEnabled(false);
    desktop.keyUp(rightArrow, command);
    settle();
    std::vector<int64_t> learned;
    tap->state.withLock([&learned](HotkeyTap::State& state) {
        state.learner = [&learned](int64_t code, CGEventFlags) { learned.push_back(code); };
    });
    press(letterA, option);
    EXPECT_EQ(fates(), "++---");
    EXPECT_EQ(learned, std::vector<int64_t>{letterA});
    EXPECT_TRUE(taken().empty());

    tap->state.withLock([](HotkeyTap::State& state) { state = {.enabled = true}; });
    DispatchQueue::main().async([] { spendTime(5); });
    platform.dispatch.advance(0.1);
    desktop.disableEventTap(0);
    platform.dispatch.advance(0.1);
    desktop.keyDown(leftArrow, command);
    platform.dispatch.advance(0.1);
    EXPECT_TRUE(desktop.isEventTapEnabled(0));
    EXPECT_EQ(fates(), "-");
    settle();
    EXPECT_EQ(taken(), Actions{focusLeft});
}

// Left Command with the key that types a digit on the keyboard switches to that
// Workspace, with Shift too sends the window there: every one of the nine.
TEST_F(HotkeyTapTest, EachDigitKeyGoesToItsWorkspace) {
    tap->state.withLock([](HotkeyTap::State& state) { state.spaces = 9; });
    Actions expected;
    for (int space = 0; space < 9; ++space) {
        const auto digit = desktop::keyTyping(static_cast<char32_t>(U'1' + space));
        ASSERT_TRUE(digit && !digit->shift) << space;
        press(digit->keyCode, command);
        press(digit->keyCode, command | shift);
        expected.insert(expected.end(), {KeyAction::switchSpace(space), KeyAction::sendToSpace(space)});
    }
    EXPECT_EQ(taken(), expected);
    EXPECT_EQ(fates(), std::string(36, '-'));
}

// The lone-Shift chord: Shift held by itself as Space goes down means Summon; Shift
// let go before Space, or Space with Shift and Option, is no chord.
TEST_F(HotkeyTapTest, ShiftHeldAloneThenSpaceSummons) {
    desktop.flagsChanged(shift);
    press(space, shift);
    desktop.flagsChanged(0);
    desktop.flagsChanged(shift);
    desktop.flagsChanged(0);
    press(space);
    desktop.flagsChanged(shift | option);
    press(space, shift | option);
    EXPECT_EQ(taken(), Actions{KeyAction::launcher()});
    EXPECT_EQ(fates(),
              "+--"
              "+++"
              "++"
              "+o+o+o");
}

// Resize mode: each resize key keeps it 5 s longer; a key once it lapsed is ordinary
// and ends nothing. Option with the equals key grows; Command with an arrow ends the
// mode and then focuses; Escape only ends it; the shortcut pressed again ends it once
// without turning it on; a letter ends it and passes.
TEST_F(HotkeyTapTest, ResizeModeLastsFiveSecondsFromTheLastResizeKey) {
    const double start = CACurrentMediaTime();
    auto at = [&](double offset) { platform.dispatch.advance(start + offset - CACurrentMediaTime()); };
    press(resizeKey, command | shift);
    at(4.9);
    press(leftArrow);
    at(9.899);
    press(leftArrow);  // the mode now lasts to 14.899
    at(14.9);
    press(leftArrow);
    EXPECT_EQ(taken(), (Actions{resizeOn, resizeLeft, resizeLeft}));
    EXPECT_EQ(fates(), "------++");

    for (auto [code, flags] : std::vector<std::pair<uint16_t, uint64_t>>{{resizeKey, command | shift},
                                                                         {24, option},
                                                                         {leftArrow, command},
                                                                         {resizeKey, command | shift},
                                                                         {53, 0},
                                                                         {resizeKey, command | shift},
                                                                         {resizeKey, command | shift},
                                                                         {leftArrow, 0},
                                                                         {resizeKey, command | shift},
                                                                         {letterA, 0}})
        press(code, flags);
    EXPECT_EQ(taken(), (Actions{resizeOn, KeyAction::grow(), resizeOff, focusLeft, resizeOn, resizeOff,
                                resizeOn, resizeOff, resizeOn, resizeOff}));
    EXPECT_EQ(fates(), "--------------++--++");
}

// A centred window at (100, 100, 400, 300): a press just outside stretches (Option on
// the press, its drags and the release); one just inside waits for the window's size to
// change by more than 1.0, and gives up 40 away. A modifier, or tiling off, starts none.
TEST_F(HotkeyTapTest, DragsAtACentredWindowsBorderStretchItAboutItsCentre) {
    uint32_t w = desktop.openWindow(mail, {.frame = {100, 100, 400, 300}});
    tap->state.withLock([w](HotkeyTap::State& state) { state.centered = {{w, {100, 100, 400, 300}}}; });
    // From `from` through the points, the application giving its window each width.
    auto drag = [&](CGPoint from, std::vector<std::pair<CGPoint, CGFloat>> steps, uint64_t flags = 0) {
        desktop.mouseDown(from, MouseButton::left, flags);
        settle();
        for (auto [point, width] : steps) {
            desktop.moveWindow(w, {100, 100, width, 300});
            desktop.mouseDragged(point);
            settle();
        }
        desktop.mouseUp(steps.back().first);
        settle();
        desktop.moveWindow(w, {100, 100, 400, 300});
        return fates();
    };
    EXPECT_EQ(drag({95, 200}, {{{90, 200}, 400}}), "+o+o+o");
    EXPECT_EQ(drag({105, 200}, {{{104, 200}, 401}, {{103, 200}, 401.01}}),
              "++"
              "+o+o");
    EXPECT_EQ(drag({105, 200}, {{{145, 200}, 400}, {{145.01, 200}, 400}, {{146, 200}, 420}}), "+++++");
    EXPECT_EQ(drag({105, 200}, {{{145, 200}, 400}, {{146, 200}, 420}}),
              "++"
              "+o+o");
    EXPECT_EQ(drag({95, 200}, {{{90, 200}, 400}}, command), "+++");
    setEnabled(false);
    EXPECT_EQ(drag({95, 200}, {{{90, 200}, 400}}), "+++");
}

// An arrangement's corner or outer edge grabbed: the press, drags and release go to
// the tiler in order and no application sees them. A press whose release never came
// is forgotten by the next press, which sends no end of its own. Without a receiver no
// drag starts.
TEST_F(HotkeyTapTest, ArrangementDragsAreSwallowedAndReportedInOrder) {
    tap->state.withLock([](HotkeyTap::State& state) {
        state.arranged = {{.id = 7, .frame = {100, 100, 400, 300}, .outerLeft = true}};
    });
    desktop.mouseDown({99, 200});
    desktop.mouseDragged({120, 200});
    desktop.mouseUp({150, 200});
    desktop.mouseDown({99, 396});
    desktop.mouseDown({300, 250});
    desktop.mouseUp({300, 250});
    settle();
    EXPECT_EQ(drags, (std::vector<Drag>{Drag::began(7, {Side::low, std::nullopt}), Drag::moved({120, 200}),
                                        Drag::ended({150, 200}), Drag::began(7, {Side::low, Side::high})}));
    EXPECT_EQ(fates(),
              "---"
              "-"
              "++");

    tap->onArrangementDrag = nullptr;  // the tap's lane runs on this thread here
    desktop.mouseDown({99, 200});
    desktop.mouseUp({99, 200});
    settle();
    EXPECT_EQ(fates(), "++");
}

// Corners of every window, outer edges only where flagged; minimum edges inclusive,
// maximum edges exclusive; a corner two windows share is the first one's.
TEST(HotkeyTapHandles, CornersAndOuterEdgesAreHitHalfOpen) {
    std::vector<ArrangedWindow> windows{{.id = 1, .frame = {100, 100, 400, 300}, .outerLeft = true},
                                        {.id = 2, .frame = {500, 100, 400, 300}, .outerRight = true}};
    auto hit = [&](CGPoint point) { return HotkeyTap::arrangementHandle(point, windows); };
    using Hit = HotkeyTap::Hit;
    EXPECT_EQ(hit({93, 93}), (Hit{1, {Side::low, Side::low}}));
    EXPECT_EQ(hit({105, 105}), std::nullopt);
    EXPECT_EQ(hit({506.9, 95}), (Hit{1, {Side::high, Side::low}}));
    EXPECT_EQ(hit({99, 200}), (Hit{1, {Side::low, std::nullopt}}));
    EXPECT_EQ(hit({103, 200}), std::nullopt);
    EXPECT_EQ(hit({99, 396}), (Hit{1, {Side::low, Side::high}}));
    EXPECT_EQ(hit({503, 200}), std::nullopt);  // inner edges are no handles
    EXPECT_EQ(hit({903, 200}), (Hit{2, {Side::high, std::nullopt}}));
}
