#include "TestSupport.h"

using namespace corvalen;

namespace {

struct Heard {
    std::string notification;
    AXUIElement element;
    void* refcon;
    bool onMain;
};

std::vector<Heard> heard;

void listen(const AXObserver&, const AXUIElement& element, const std::string& notification, void* refcon) {
    heard.push_back({notification, element, refcon, DispatchQueue::main().isCurrent()});
}

struct Observers : platform_testing::DesktopFixture {
    AXUIElement appElement = AXUIElementCreateApplication(app);
    std::optional<AXObserver> observer;
    int context = 0;

    void SetUp() override {
        heard.clear();
        ASSERT_EQ(AXObserverCreate(app, listen, &observer), AXError::success);
        RunLoop::main().add(AXObserverGetRunLoopSource(*observer), RunLoopMode::default_);
    }
    AXError add(const AXUIElement& element, const char* name) {
        return AXObserverAddNotification(*observer, element, name, &context);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const Heard& h : heard) names.push_back(h.notification);
        return names;
    }
};

}  // namespace

TEST_F(Observers, DeliverOnTheMainRunLoopWithTheRefcon) {
    ASSERT_EQ(add(appElement, "AXWindowCreated"), AXError::success);
    ASSERT_EQ(add(appElement, "AXFocusedWindowChanged"), AXError::success);
    EXPECT_EQ(add(appElement, "AXWindowCreated"), AXError::notificationAlreadyRegistered);
    uint32_t window = desktop.openWindow(app, {});
    EXPECT_TRUE(heard.empty());  // nothing runs until the main run loop turns
    platform.dispatch.runUntilIdle();
    ASSERT_EQ(names(), (std::vector<std::string>{"AXWindowCreated", "AXFocusedWindowChanged"}));
    EXPECT_EQ(heard[0].element, *desktop.windowElement(window));
    EXPECT_EQ(heard[0].refcon, &context);
    EXPECT_TRUE(heard[0].onMain);

    // What an application posts of its own is heard like the rest, until it quits.
    heard.clear();
    ASSERT_EQ(add(appElement, "AXExposeShowDesktop"), AXError::success);
    desktop.post(app, "AXExposeShowDesktop");
    desktop.post(app, "AXExposeExit");  // not registered
    platform.dispatch.runUntilIdle();
    ASSERT_EQ(names(), std::vector<std::string>{"AXExposeShowDesktop"});
    EXPECT_EQ(heard[0].element, appElement);
    desktop.quit(app);
    desktop.post(app, "AXExposeShowDesktop");
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Observers, WindowNotificationsFollowTheWindowsOwnRegistrations) {
    uint32_t kept = desktop.openWindow(app, {}), quiet = desktop.openWindow(app, {});
    for (const char* name : {"AXUIElementDestroyed", "AXWindowMoved", "AXWindowMiniaturized"})
        ASSERT_EQ(add(*desktop.windowElement(kept), name), AXError::success);
    desktop.moveWindow(kept, {1, 2, 300, 200});  // moved and resized; only moves are heard
    desktop.moveWindow(quiet, {5, 5, 100, 100});
    desktop.setMinimized(kept, true);
    desktop.closeWindow(kept);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(names(),
              (std::vector<std::string>{"AXWindowMoved", "AXWindowMiniaturized", "AXUIElementDestroyed"}));
    // A window closed without its notification says nothing.
    heard.clear();
    ASSERT_EQ(add(*desktop.windowElement(quiet), "AXUIElementDestroyed"), AXError::success);
    desktop.closeWindow(quiet, false);
    platform.dispatch.runUntilIdle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(add(*desktop.windowElement(quiet), "AXWindowMoved"), AXError::invalidUIElement);
}

TEST_F(Observers, StopWhenRemovedOrReleased) {
    ASSERT_EQ(add(appElement, "AXApplicationHidden"), AXError::success);
    ASSERT_EQ(add(appElement, "AXApplicationShown"), AXError::success);
    EXPECT_EQ(AXObserverRemoveNotification(*observer, appElement, "AXApplicationHidden"), AXError::success);
    EXPECT_EQ(AXObserverRemoveNotification(*observer, appElement, "AXApplicationHidden"),
              AXError::notificationNotRegistered);
    desktop.hide(app);
    desktop.unhide(app);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(names(), std::vector<std::string>{"AXApplicationShown"});
    heard.clear();
    desktop.hide(app);
    observer.reset();  // released before the run loop turns
    desktop.unhide(app);
    platform.dispatch.runUntilIdle();
    EXPECT_TRUE(heard.empty());
}

// Registrations refused while an application starts or hangs are the workspace, Dock
// overview and tiler intake tests'; failed creation is left here.
TEST_F(Observers, CreationFailsForAFailingOrMissingApplication) {
    desktop.failObserverCreation(app, true);
    std::optional<AXObserver> failed;
    EXPECT_EQ(AXObserverCreate(app, listen, &failed), AXError::failure);
    EXPECT_FALSE(failed);
    EXPECT_NE(AXObserverCreate(4242, listen, &failed), AXError::success);
}

namespace {

struct Calls : platform_testing::DesktopFixture {
    uint32_t window = desktop.openWindow(app, {.frame = {10, 30, 500, 400}});
    AXUIElement element = *desktop.windowElement(window);

    using Answer = std::pair<AXError, long>;  // and the milliseconds it took
    Answer timedRead() {
        const double asked = CACurrentMediaTime();
        CFTypeRef value;
        const AXError error = AXUIElementCopyAttributeValue(element, "AXTitle", &value);
        return Answer{error, std::lround((CACurrentMediaTime() - asked) * 1000)};
    }
};

}  // namespace

TEST_F(Calls, AreRecordedWithTimeQueueAndValue) {
    desktop.setLatency(app, 0.01);
    double start = CACurrentMediaTime();
    CFTypeRef value;
    EXPECT_EQ(AXUIElementCopyAttributeValue(element, "AXTitle", &value), AXError::success);
    EXPECT_EQ(AXUIElementSetAttributeValue(element, "AXPosition", AXValueCreate(CGPoint{50, 60})),
              AXError::success);
    EXPECT_EQ(AXUIElementPerformAction(element, "AXRaise"), AXError::success);
    EXPECT_EQ(AXUIElementPerformAction(element, "AXZoomAround"), AXError::actionUnsupported);
    std::vector<AXCall> trail = desktop.trail();
    ASSERT_EQ(trail.size(), 4u);
    EXPECT_DOUBLE_EQ(trail[0].time, start);
    EXPECT_DOUBLE_EQ(trail[1].time, start + 0.01);
    EXPECT_EQ(trail[1].kind, AXCallKind::setAttribute);
    EXPECT_EQ(trail[1].element, "window " + std::to_string(window));
    EXPECT_EQ(trail[1].point(), (CGPoint{50, 60}));
    EXPECT_EQ(trail[1].queue, DispatchQueue::main().label());
    EXPECT_EQ(trail[2].name, "AXRaise");
    EXPECT_EQ(desktop.frame(window), (CGRect{50, 60, 500, 400}));
    EXPECT_EQ(desktop.writes(window).size(), 1u);
    // A call made on another queue names that queue.
    DispatchQueue("com.quarnevillet.corvalen.window.7").async([&] {
        AXUIElementPerformAction(element, "AXRaise");
    });
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(desktop.trail().back().queue, "com.quarnevillet.corvalen.window.7");
}

// A late application's writes land on their own once their delay is over, whatever the
// clock read when they were made, with nothing reading the window meanwhile.
TEST_F(Calls, LateWritesLandOnTheirOwnWhenDue) {
    desktop.setQuirks(window, {.writeDelay = 0.2});
    CGPoint before = desktop.frame(window).origin;
    for (double wait : {0.1, 0.35, 0.7}) {
        platform.dispatch.advance(wait);
        const CGPoint to{before.x + 40, 60};
        ASSERT_EQ(AXUIElementSetAttributeValue(element, "AXPosition", AXValueCreate(to)), AXError::success);
        platform.dispatch.advance(0.19);
        EXPECT_EQ(desktop.frame(window).origin, before) << wait;
        platform.dispatch.advance(0.01);
        EXPECT_EQ(desktop.frame(window).origin, to) << wait;
        before = to;
    }
}

TEST_F(Calls, FailOnDemandAndThroughTimeouts) {
    desktop.failCalls({.pid = app, .name = "AXSize", .error = AXError::failure, .times = 2});
    CFTypeRef value;
    EXPECT_EQ(AXUIElementCopyAttributeValue(element, "AXSize", &value), AXError::failure);
    EXPECT_EQ(AXUIElementSetAttributeValue(element, "AXSize", AXValueCreate(CGSize{1, 1})), AXError::failure);
    EXPECT_EQ(desktop.frame(window).size, (CGSize{500, 400}));  // the failed write did nothing
    EXPECT_EQ(AXUIElementCopyAttributeValue(element, "AXSize", &value), AXError::success);

    // A call slower than the timeout gives up at the timeout.
    AXUIElementSetMessagingTimeout(element, 0.25);
    desktop.setLatency(app, 0.3);
    double start = CACurrentMediaTime();
    EXPECT_EQ(AXUIElementCopyAttributeValue(element, "AXTitle", &value), AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(CACurrentMediaTime() - start, 0.25);
    desktop.quit(app);
    EXPECT_EQ(AXUIElementCopyAttributeValue(AXUIElementCreateApplication(app), "AXTitle", &value),
              AXError::cannotComplete);
}

// A call to a hung application waits for the hang's end or the timeout, whichever comes
// first; the application then takes its usual time, within the same timeout.
TEST_F(Calls, ToAHungApplicationWaitUntilItAnswersOrTheirTimeout) {
    AXUIElementSetMessagingTimeout(element, 0.5);
    desktop.setLatency(app, 0.05);
    // Its end 1.2 s, 0.7 s and 0.2 s off, then past.
    desktop.hangFor(app, 1.2);
    EXPECT_EQ((std::vector{timedRead(), timedRead(), timedRead(), timedRead()}),
              (std::vector<Answer>{{AXError::cannotComplete, 500},
                                   {AXError::cannotComplete, 500},
                                   {AXError::success, 250},
                                   {AXError::success, 50}}));

    // Each queue waits on its own lane: an end 0.46 s off and the latency miss the timeout.
    desktop.hangFor(app, 0.46);
    std::vector<Answer> answers(2);
    for (int i : {0, 1})
        DispatchQueue("reader." + std::to_string(i)).asyncAfter(DispatchTime::now() + 0.1 * i, [&, i] {
            answers[i] = timedRead();
        });
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<Answer>{{AXError::cannotComplete, 500}, {AXError::success, 410}}));

    // With no end in sight, until it is ended.
    desktop.setHung(app, true);
    EXPECT_EQ(timedRead(), (Answer{AXError::cannotComplete, 500}));
    desktop.setHung(app, false);
    EXPECT_EQ(timedRead(), (Answer{AXError::success, 50}));
}

// A slow spell ends at its time for every queue, as a hang does: one busy since before the
// end with a single long task (a read of every window, say) takes the usual time again over
// the calls it makes after it, though nothing else ran meanwhile.
TEST_F(Calls, ToASlowApplicationTakeItsUsualTimeOnceItsSlowSpellEnds) {
    AXUIElementSetMessagingTimeout(element, 0.5);
    desktop.setLatency(app, 0.05);
    desktop.slowFor(app, 0.3, 1.0);
    std::vector<Answer> answers;
    DispatchQueue("reader").async([&] {
        for (int i = 0; i < 6; ++i) answers.push_back(timedRead());
    });
    platform.dispatch.runUntilIdle();
    // Asked 0, 0.3, 0.6 and 0.9 s in, then 1.2 and 1.25 s.
    const Answer slow{AXError::success, 300}, usual{AXError::success, 50};
    EXPECT_EQ(answers, (std::vector<Answer>{slow, slow, slow, slow, usual, usual}));
}

TEST_F(Calls, ReachPartsAndButtonsOfWindows) {
    bool settable = true;
    EXPECT_EQ(AXUIElementIsAttributeSettable(element, "AXSize", &settable), AXError::success);
    EXPECT_TRUE(settable);
    uint32_t fixed = desktop.openWindow(app, {.tabs = 3, .resizable = false});
    AXUIElement fixedElement = *desktop.windowElement(fixed);
    EXPECT_EQ(AXUIElementIsAttributeSettable(fixedElement, "AXSize", &settable), AXError::success);
    EXPECT_FALSE(settable);

    CFTypeRef children;
    ASSERT_EQ(AXUIElementCopyAttributeValue(fixedElement, "AXChildren", &children), AXError::success);
    ASSERT_EQ(children.array()->size(), 4u);  // close, minimize, zoom, the tab group
    auto group = AXUIElement::from(children.array()->back());
    CFTypeRef tabs;
    ASSERT_EQ(AXUIElementCopyAttributeValue(*group, "AXTabs", &tabs), AXError::success);
    EXPECT_EQ(tabs.array()->size(), 3u);

    CFTypeRef close;
    ASSERT_EQ(AXUIElementCopyAttributeValue(fixedElement, "AXCloseButton", &close), AXError::success);
    EXPECT_EQ(AXUIElementPerformAction(*AXUIElement::from(close), "AXPress"), AXError::success);
    EXPECT_FALSE(desktop.window(fixed));
    uint32_t windowID = 0;
    EXPECT_EQ(_AXUIElementGetWindow(element, &windowID), AXError::success);
    EXPECT_EQ(windowID, window);
    uint32_t silent = desktop.openWindow(app, {.reportsNumber = false});
    EXPECT_NE(_AXUIElementGetWindow(*desktop.windowElement(silent), &windowID), AXError::success);
}

TEST_F(Calls, TrustIsTheUsersToGive) {
    EXPECT_TRUE(AXIsProcessTrusted());
    desktop.setTrusted(false);
    EXPECT_FALSE(AXIsProcessTrustedWithOptions(false));
    EXPECT_FALSE(AXIsProcessTrustedWithOptions(true));
    EXPECT_EQ(desktop.trustPrompts(), 1);
}

TEST_F(Calls, OneApplicationsHitsAndPressesReachOnlyItsOwnEnabledParts) {
    int32_t dock = desktop.launch({.bundleID = "com.apple.dock", .name = "Dock"});
    uint64_t item = desktop.addElement(dock, {.role = "AXDockItem", .frame = CGRect{400, 835, 60, 60}});
    std::optional<AXUIElement> hit;
    EXPECT_EQ(AXUIElementCopyElementAtPosition(AXUIElementCreateApplication(app), 410, 850, &hit),
              AXError::noValue);
    ASSERT_EQ(AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), 410, 850, &hit),
              AXError::success);
    EXPECT_EQ(hit, desktop.partElement(item));
    uint64_t off = desktop.addElement(app, {.role = "AXMenuItem", .enabled = false});
    EXPECT_NE(AXUIElementPerformAction(*desktop.partElement(off), "AXPress"), AXError::success);
}
