#pragma once

// The fixture of the tiler's tests: a tiler on the simulated desktop, under the
// deterministic executor, with in-memory user defaults and a recorded log.
//
//     struct MyTest : TilerFixture {};
//     TEST_F(MyTest, ...) {
//         addDisplay({0, 0, 1920, 1080});                // global top-left coordinates
//         int32_t mail = launch("com.apple.mail");
//         uint32_t inbox = open(mail, {100, 100, 800, 600});
//         store("currentSpace", 1);                      // defaults before the tiler exists
//         make();                                        // Tiler::make()
//         start();                                       // tiling on: every window scanned and laid out
//         tiler->relayout(true);
//         settle();                                      // lets the animator finish (1 s)
//         EXPECT_EQ(frameOf(inbox), ...);                // what the user sees
//     }
//
// `start()` is Tiler::start() (subscriptions, tracking, the first scan and layout) and
// then `settle()`, which lets the moves finish. From then on the ghost timer checks every
// 2 s, and the desktop's notices (launches, quits, activations, Space and screen changes)
// and the user's presses reach the tiler. Animations move the clock only through
// `settle()` (advance): a running frame timer keeps runUntilIdle from returning.
// `track(pid)` puts a handle into `apps` without an observer or a scan.
//
// The time-back ledger's shared instance is made afresh for every test, in the test's
// own home folder.
//
// Reading back: `frameOf` (the window as the desktop has it), `tileOf` (where the tiler
// wants it), `spaceOf`, `isParked` (at the parking spot), `ringFrame` (the focus ring's
// window rectangle), `stored`/`storedJSON` (user defaults), `calls`/`callCount`
// (Accessibility calls on one window since a time, leaving out the reads of its number
// that every focus notice makes), `callTimes` and `scans` (when calls to one application
// were made), `logged`/`timesLogged`/`loggedStarting` (the "tiler" log lines).
//
// Since the real start the tiler hears the desktop: a test that must keep a window's
// focus changes from the tiler detaches its application (`tiler->detach(handle)`), and an
// application launched to stay untracked is launched with an accessory policy.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvalenWM/Tiler.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Views/AccessibilityDisplay.h"
#include "TestSupport.h"

namespace corvalen::testing_support {

struct TilerFixture : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<Tiler> tiler;

    TilerFixture() { TimeBackLedger::resetShared(); }
    ~TilerFixture() override {
        AccessibilityDisplay::setShouldReduceMotion(false);
        Tiler::resetBootTime();
        TimeBackLedger::resetShared();
    }

    // A display with this frame in global top-left coordinates (the first display's top
    // left is the origin); the first one added is the main display. With `visibleHeight`
    // its visible area runs from its bottom edge (no Dock) to that height.
    uint32_t addDisplay(CGRect frame, std::string name = "Display",
                        std::optional<CGFloat> visibleHeight = {}) {
        if (!firstHeight) firstHeight = frame.height();
        CGRect bottomLeft{frame.minX(), *firstHeight - frame.maxY(), frame.width(), frame.height()};
        std::optional<CGRect> visible;
        if (visibleHeight)
            visible = CGRect{bottomLeft.minX(), bottomLeft.minY(), frame.width(), *visibleHeight};
        return desktop.addDisplay({.name = std::move(name), .frame = bottomLeft, .visibleFrame = visible});
    }
    int32_t launch(std::string bundleID, std::string name = "App") {
        return desktop.launch({.bundleID = std::move(bundleID), .name = std::move(name)});
    }
    uint32_t open(int32_t pid, CGRect frame, WindowSpec window = {}) {
        window.frame = frame;
        return desktop.openWindow(pid, window);
    }
    void store(const std::string& key, const CFTypeRef& value) { UserDefaults::standard().set(value, key); }

    Tiler& make() {
        tiler = Tiler::make();
        return *tiler;
    }
    void start() {
        if (!tiler) make();
        tiler->start();
        settle();
    }
    std::shared_ptr<AppHandle> track(int32_t pid) {
        auto running = NSRunningApplication::withProcessIdentifier(pid);
        auto handle = std::make_shared<AppHandle>(pid, running ? running->bundleIdentifier() : std::nullopt);
        tiler->apps[pid] = handle;
        return handle;
    }
    void scan(int32_t pid) {
        tiler->scheduleScan(tiler->apps.at(pid), {0});
        settle();
    }
    void settle(double seconds = 1.0) { platform.dispatch.advance(seconds); }
    double now() const { return CACurrentMediaTime(); }

    // Puts the windows into Workspace `space` on the display, column by column, taking
    // them out of every other layout first.
    void arrange(int space, const std::string& display, const std::vector<std::vector<uint32_t>>& columns) {
        Layout layout;
        for (const auto& column : columns) {
            for (uint32_t id : column) tiler->removeFromLayouts(id);
            layout.columns.emplace_back(column);
        }
        tiler->storeLayout(space, display, std::move(layout));
    }
    const Display& displayAt(size_t index) const { return tiler->displays.at(index); }
    // The tiler's idea of the display, or the desktop's before there is a tiler.
    std::string uuid(size_t display = 0) const {
        return tiler ? displayAt(display).uuid : Display::current().at(display).uuid;
    }
    // Arranges the Workspace, lays out and lets the moves finish.
    void show(int space, const std::vector<std::vector<uint32_t>>& columns, size_t display = 0) {
        arrange(space, uuid(display), columns);
        tiler->relayout(false);
        settle();
    }
    CGRect tileOf(uint32_t id) const { return tiler->visibleFrames().at(id); }
    std::optional<int> spaceOf(uint32_t id) const {
        auto where = tiler->place(id);
        return where ? std::optional(where->space) : std::nullopt;
    }

    CGRect frameOf(uint32_t window) const { return desktop.frame(window); }
    bool isParked(uint32_t window) const {
        return frameOf(window).origin == Display::hidingSpot(Display::current());
    }
    // The window rectangle the focus ring stands around, none while it is not shown.
    std::optional<CGRect> ringFrame() const {
        auto shownOn = tiler->ring->shownOn();
        if (!shownOn) return std::nullopt;
        for (const Display& display : Display::current()) {
            if (display.id != *shownOn) continue;
            CGRect layer = tiler->ring->panels().at(display.id).ring->frame();
            double outset = FocusRing::outset;
            return CGRect{display.frame.minX() + layer.minX() + outset,
                          display.frame.minY() + display.frame.height() - layer.maxY() + outset,
                          layer.width() - 2 * outset, layer.height() - 2 * outset};
        }
        return std::nullopt;
    }
    CFTypeRef stored(const std::string& key) const { return UserDefaults::standard().object(key); }
    nlohmann::json storedJSON(const std::string& key) const {
        return nlohmann::json::parse(UserDefaults::standard().string(key).value_or("null"), nullptr, false);
    }
    // The names of the Accessibility calls on one window (or, with 0, on anything) made
    // at or after `since`: "read AXPosition", "write AXSize", "AXRaise". Reads of a
    // window's number are left out: every focus notice makes one.
    std::vector<std::string> calls(uint32_t window, double since = 0) const {
        std::vector<std::string> names;
        for (const AXCall& call : desktop.trail()) {
            if (call.time < since || (window != 0 && call.window != window) ||
                call.kind == AXCallKind::getWindow)
                continue;
            switch (call.kind) {
                case AXCallKind::copyAttribute: names.push_back("read " + call.name); break;
                case AXCallKind::setAttribute: names.push_back("write " + call.name); break;
                default: names.push_back(call.name); break;
            }
        }
        return names;
    }
    // When the calls of a kind (named `name`, unless empty) on process `pid`'s elements
    // (0: the system-wide element) were made, in seconds after `since`.
    std::vector<double> callTimes(int32_t pid, AXCallKind kind, std::string_view name, double since) const {
        std::vector<double> times;
        for (const AXCall& call : desktop.trail())
            if (call.pid == pid && call.kind == kind && call.time >= since &&
                (name.empty() || call.name == name))
                times.push_back(call.time - since);
        return times;
    }
    // When the application's window list was read (its scans), after `since`.
    std::vector<double> scans(int32_t pid, double since) const {
        return callTimes(pid, AXCallKind::copyAttribute, "AXWindows", since);
    }
    std::vector<std::string> logged() const { return platform.log.messages("tiler"); }
    long timesLogged(const std::string& line) const { return std::ranges::count(logged(), line); }
    bool loggedStarting(const std::string& start) const {
        return std::ranges::any_of(logged(),
                                   [&](const std::string& line) { return line.starts_with(start); });
    }
    long callCount(uint32_t window, const std::string& call, double since = 0) const {
        return std::ranges::count(calls(window, since), call);
    }

    // A menu, or an item of one; `opensAfter` makes its press open a window that late.
    struct Item {
        std::string title;
        std::vector<Item> submenu = {};
        bool enabled = true;
        std::string key = {};
        std::optional<double> opensAfter = std::nullopt;
    };
    // Menus in the bar's order; answers the part of every menu and item, depth first.
    std::vector<uint64_t> menuBar(int32_t pid, const std::vector<Item>& menus) {
        std::vector<uint64_t> parts;
        addItems(pid, desktop.addElement(pid, {.role = "AXMenuBar"}), "AXMenuBarItem", menus, parts);
        return parts;
    }
    // A File menu whose New Window item opens a window `after` seconds after its press.
    void newWindowItem(int32_t pid, double after) {
        menuBar(pid, {{"File", {{.title = "New Window", .opensAfter = after}}}});
    }

private:
    void addItems(int32_t pid, uint64_t parent, const char* role, const std::vector<Item>& items,
                  std::vector<uint64_t>& parts) {
        for (const Item& item : items) {
            uint64_t part = desktop.addElement(
                pid, {.parent = parent,
                      .role = role,
                      .enabled = item.enabled,
                      .opensWindow = item.opensAfter ? std::optional(WindowSpec{}) : std::nullopt,
                      .opensWindowAfter = item.opensAfter.value_or(0)});
            parts.push_back(part);
            desktop.setElementAttribute(part, "AXTitle", item.title);
            if (!item.key.empty()) desktop.setElementAttribute(part, "AXMenuItemCmdChar", item.key);
            if (!item.submenu.empty())
                addItems(pid, desktop.addElement(pid, {.parent = part, .role = "AXMenu"}), "AXMenuItem",
                         item.submenu, parts);
        }
    }

    std::optional<CGFloat> firstHeight;
};

// Two windows of one application, tiled side by side on one 1920 x 1080 display.
struct TwoTiledWindows : TilerFixture {
    uint32_t display = addDisplay({0, 0, 1920, 1080});
    int32_t app = launch("com.example.editor");
    uint32_t a = open(app, {100, 100, 800, 600});
    uint32_t b = open(app, {300, 200, 800, 600});

    void SetUp() override { start(); }
};

}  // namespace corvalen::testing_support
