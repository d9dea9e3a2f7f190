#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvalenWM/HotkeyTap.h"
#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Dispatch/DispatchQueue.h"

using namespace corvalen;

namespace {

using Strings = std::vector<std::string>;
using Side = Layout::Handle::Side;

constexpr uint64_t command = 0x100000 | 0x8;  // the left Command key
constexpr uint64_t shift = 0x20000, option = 0x80000;
constexpr uint16_t leftArrow = 123, rightArrow = 124, space = 49, resizeKey = 15, letterA = 0;

std::string describe(const KeyAction& action) {
    switch (action.kind()) {
        case KeyAction::Kind::focus: return "focus " + std::string(rawValue(*action.direction()));
        case KeyAction::Kind::move: return "move " + std::string(rawValue(*action.direction()));
        case KeyAction::Kind::resizeMode: return *action.isOn() ? "resize on" : "resize off";
        case KeyAction::Kind::resizeAlong: return "resize " + std::string(rawValue(*action.direction()));
        case KeyAction::Kind::switchSpace: return "workspace " + std::to_string(*action.space() + 1);
        case KeyAction::Kind::grow: return "grow";
        case KeyAction::Kind::shrink: return "shrink";
        case KeyAction::Kind::launcher: return "summon";
        default: return "other";
    }
}

std::string describe(const ArrangementDragEvent& event) {
    auto side = [](std::optional<Side> s) { return !s ? "none" : *s == Side::low ? "low" : "high"; };
    switch (event.kind()) {
        case ArrangementDragEvent::Kind::began:
            return "began " + std::to_string(event.window()) + " " + side(event.handle().horizontal) + "/" +
                   side(event.handle().vertical);
        case ArrangementDragEvent::Kind::moved: return "moved " + std::to_string(int(event.point().x));
        case ArrangementDragEvent::Kind::ended: return "ended " + std::to_string(int(event.point().x));
    }
    return {};
}

// The hotkey tap on the simulated desktop, enabled, with Mail in front: what it hands
// to the main queue, and what it passed on or swallowed.
struct HotkeyTapTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    Strings actions, drags;
    std::shared_ptr<HotkeyTap> tap =
        HotkeyTap::make([this](const KeyAction& action) { actions.push_back(describe(action)); });

    void SetUp() override {
        desktop.addDisplay({.frame = {0, 0, 1440, 900}});
        desktop.activate(mail);
        tap->onArrangementDrag = [this](const ArrangementDragEvent& event) { drags.push_back(describe(event)); };
        ASSERT_TRUE(tap->start());
        setEnabled(true);
    }
    void setEnabled(bool on) {
        tap->state.withLock([on](HotkeyTap::State& state) { state.enabled = on; });
    }
    void press(uint16_t code, uint64_t flags = 0) {
        desktop.keyDown(code, flags);
        desktop.keyUp(code, flags);
        platform.dispatch.runUntilIdle();
    }
    // The tap has seen everything the user did so far, and the main queue has run.
    void settle() { platform.dispatch.runUntilIdle(); }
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
    Strings taken() { return std::exchange(actions, {}); }

    size_t seen = 0;
};

}  // namespace

// A shortcut's key-down and key-up are swallowed and its action handed over, every
// auto-repeat too; other keys pass both ways. A key-down passed while tiling was off
// has its key-up passed; a swallowed one's key-up is swallowed even while off, when the
// shortcut editor still captures the next key.
TEST_F(HotkeyTapTest, ShortcutsAreSwallowedWithTheirKeyUpsAndEverythingElsePasses) {
    press(leftArrow, command);
    press(letterA);
    desktop.keyDown(rightArrow, command);
    desktop.keyDown(rightArrow, command, true);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(taken(), (Strings{"focus left", "focus right", "focus right"}));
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
    std::vector<std::pair<int64_t, CGEventFlags>> learned;
    tap->state.withLock([&learned](HotkeyTap::State& state) {
        state.learner = [&learned](int64_t code, CGEventFlags flags) { learned.emplace_back(code, flags); };
    });
    press(letterA, option);
    EXPECT_EQ(fates(), "++---");
    EXPECT_EQ(learned, (std::vector<std::pair<int64_t, CGEventFlags>>{{letterA, option}}));
    EXPECT_TRUE(taken().empty());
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
    EXPECT_EQ(taken(), (Strings{"summon"}));
    EXPECT_EQ(fates(), "+--" "+++" "++" "+o+o+o");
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
    EXPECT_EQ(taken(), (Strings{"resize on", "resize left", "resize left"}));
    EXPECT_EQ(fates(), "--" "--" "--" "++");

    press(resizeKey, command | shift);
    press(24, option);
    press(leftArrow, command);
    press(resizeKey, command | shift);
    press(53);
    press(resizeKey, command | shift);
    press(resizeKey, command | shift);
    press(leftArrow);
    press(resizeKey, command | shift);
    press(letterA);
    EXPECT_EQ(taken(), (Strings{"resize on", "grow", "resize off", "focus left", "resize on", "resize off",
                                "resize on", "resize off", "resize on", "resize off"}));
    EXPECT_EQ(fates(), "--" "--" "--" "--" "--" "--" "--" "++" "--" "++");
}

// The window server turns a slow tap off; the next disabling notice turns it on again
// from the hotkey thread while the main thread is still busy.
TEST_F(HotkeyTapTest, ATimedOutTapComesBackWhileTheMainThreadIsBlocked) {
    DispatchQueue::main().async([] { spendTime(5); });
    platform.dispatch.advance(0.1);
    desktop.disableEventTap(0);
    platform.dispatch.advance(0.1);
    EXPECT_TRUE(desktop.isEventTapEnabled(0));
    desktop.keyDown(leftArrow, command);
    platform.dispatch.advance(0.1);
    EXPECT_EQ(fates(), "-");
    EXPECT_TRUE(actions.empty());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(taken(), Strings{"focus left"});
}

// A centred window at (100, 100, 400, 300): a press just outside stretches (Option on
// the press, its drags and the release); one just inside waits for the window's size to
// change by more than 1.0, and gives up 40 away. A modifier, or tiling off, starts none.
TEST_F(HotkeyTapTest, DragsAtACentredWindowsBorderStretchItAboutItsCentre) {
    uint32_t w = desktop.openWindow(mail, {.frame = {100, 100, 400, 300}});
    tap->state.withLock([w](HotkeyTap::State& state) { state.centered = {{w, {100, 100, 400, 300}}}; });
    auto drag = [&](std::vector<CGPoint> points) {
        desktop.mouseDown(points.front());
        for (size_t i = 1; i + 1 < points.size(); ++i) desktop.mouseDragged(points[i]);
        desktop.mouseUp(points.back());
        platform.dispatch.runUntilIdle();
        return fates();
    };
    EXPECT_EQ(drag({{95, 200}, {90, 200}, {85, 200}}), "+o+o+o");

    // The application resizes its window as the pointer moves.
    auto dragResizing = [&](std::vector<std::pair<CGPoint, CGFloat>> steps) {
        desktop.mouseDown({105, 200});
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
    EXPECT_EQ(dragResizing({{{104, 200}, 401}, {{103, 200}, 401.01}}), "++" "+o+o");
    EXPECT_EQ(dragResizing({{{145, 200}, 400}, {{145.01, 200}, 400}, {{146, 200}, 420}}), "++++" "+");
    EXPECT_EQ(dragResizing({{{145, 200}, 400}, {{146, 200}, 420}}), "++" "+o+o");

    EXPECT_EQ(drag({{95, 200}, {90, 200}}), "+o+o");
    desktop.mouseDown({95, 200}, MouseButton::left, command);
    desktop.mouseUp({90, 200});
    settle();
    setEnabled(false);
    EXPECT_EQ(drag({{95, 200}, {90, 200}}), "++" "++");
}

// An arrangement's corner or outer edge grabbed: the press, drags and release go to
// the tiler in order and no application sees them. A press whose release never came
// is forgotten by the next press, which sends no end of its own.
TEST_F(HotkeyTapTest, ArrangementDragsAreSwallowedAndReportedInOrder) {
    tap->state.withLock([](HotkeyTap::State& state) {
        state.arranged = {{.id = 7, .frame = {100, 100, 400, 300}, .outerLeft = true}};
    });
    desktop.mouseDown({99, 200});
    desktop.mouseDragged({120, 200});
    desktop.mouseDragged({140, 200});
    desktop.mouseUp({150, 200});
    desktop.mouseDown({99, 396});
    desktop.mouseDown({300, 250});
    desktop.mouseUp({300, 250});
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(drags, (Strings{"began 7 low/none", "moved 120", "moved 140", "ended 150", "began 7 low/high"}));
    EXPECT_EQ(fates(), "----" "-" "++");

    tap->onArrangementDrag = nullptr;  // only here, on the same thread as the tap's lane
    desktop.mouseDown({99, 200});
    desktop.mouseUp({99, 200});
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(fates(), "++");
}

// Corners of every window, outer edges only where flagged; minimum edges inclusive,
// maximum edges exclusive.
TEST(HotkeyTapHandles, CornersAndOuterEdgesAreHitHalfOpen) {
    std::vector<ArrangedWindow> one{{.id = 1, .frame = {100, 100, 400, 300}, .outerLeft = true}};
    auto hit = [&](CGPoint point) -> std::optional<Layout::Handle> {
        auto found = HotkeyTap::arrangementHandle(point, one);
        if (found) {
            EXPECT_EQ(found->id, 1u);
        }
        return found ? std::optional(found->handle) : std::nullopt;
    };
    EXPECT_EQ(hit({93, 93}), (Layout::Handle{Side::low, Side::low}));
    EXPECT_EQ(hit({105, 105}), std::nullopt);
    EXPECT_EQ(hit({506.9, 95}), (Layout::Handle{Side::high, Side::low}));
    EXPECT_EQ(hit({99, 200}), (Layout::Handle{Side::low, std::nullopt}));
    EXPECT_EQ(hit({103, 200}), std::nullopt);
    EXPECT_EQ(hit({99, 396}), (Layout::Handle{Side::low, Side::high}));
    EXPECT_EQ(hit({503, 200}), std::nullopt);  // the right edge is inner

    one.push_back({.id = 2, .frame = {500, 100, 400, 300}, .outerRight = true});
    EXPECT_EQ(HotkeyTap::arrangementHandle({500, 100}, one)->id, 1u);  // a shared corner: the first
}
