#include "Platform/Views/WindowButton.h"
#include "TestSupport.h"

using namespace corvalen;
using corvalen::platform_testing::KeyPanel;

namespace {

// Writes down every event it hears, in its window's coordinates.
class Recorder : public NSView {
public:
    Recorder(std::string called, CGRect frame, std::vector<std::string>& log, bool takesFirstMouse = false)
        : NSView(frame), name(std::move(called)), heard(log), firstMouse(takesFirstMouse) {}

    bool acceptsFirstMouse(const NSEvent*) const override { return firstMouse; }
    void mouseDown(const NSEvent& event) override { note("down", event.locationInWindow()); }
    void mouseUp(const NSEvent& event) override { note("up", event.locationInWindow()); }
    unsigned draggingEntered(const NSDraggingInfo& info) override {
        note("entered", info.draggingLocation());
        return offer;
    }
    unsigned draggingUpdated(const NSDraggingInfo& info) override {
        note("updated", info.draggingLocation());
        return offer;
    }
    void draggingExited(const NSDraggingInfo*) override { heard.push_back(name + " exited"); }
    bool performDragOperation(const NSDraggingInfo&) override {
        heard.push_back(name + " perform");
        return true;
    }
    void concludeDragOperation(const NSDraggingInfo*) override { heard.push_back(name + " conclude"); }
    void draggingEnded(const NSDraggingInfo&) override { heard.push_back(name + " ended"); }

    unsigned offer = NSDragOperation::none;

private:
    void note(const std::string& what, CGPoint at) {
        heard.push_back(name + " " + what + " " + std::to_string(int(at.x)) + "," +
                        std::to_string(int(at.y)));
    }
    std::string name;
    std::vector<std::string>& heard;
    bool firstMouse;
};

struct PointerTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    std::vector<std::string> heard;
    std::shared_ptr<NSPanel> panel =
        NSPanel::make({100, 100, 200, 200}, NSWindowStyleMask::nonactivatingPanel);
    std::shared_ptr<Recorder> outer =
        std::make_shared<Recorder>("outer", CGRect{0, 0, 200, 200}, heard, true);
    std::shared_ptr<Recorder> inner = std::make_shared<Recorder>("inner", CGRect{50, 50, 50, 50}, heard);

    void SetUp() override {
        desktop.addDisplay({});
        panel->setContentView(outer);
        outer->addSubview(inner);
        outer->registerForDraggedTypes({"public.file-url"});
        inner->registerForDraggedTypes({"public.url", "public.file-url"});
        inner->registerForDraggedTypes({"public.url"});
        panel->orderFrontRegardless();
    }
};

}  // namespace

TEST_F(PointerTest, AClickGoesToTheDeepestViewOfTheFrontWindowThatTakesIt) {
    EXPECT_EQ(inner->registeredDraggedTypes(),
              (std::vector<NSPasteboardType>{"public.url", "public.file-url"}));
    EXPECT_EQ(Pointer::click({120, 120}), outer.get());
    EXPECT_EQ(Pointer::click({160, 160}), nullptr);  // inner refuses the first mouse while inactive
    // A label in a key panel takes the click, and leaves it to the view that holds it.
    auto label = NSTextField::labelWithString("Mail");
    label->setFrame({10, 150, 40, 20});
    outer->addSubview(label);
    auto keyPanel =
        std::make_shared<KeyPanel>(CGRect{100, 100, 200, 200}, NSWindowStyleMask::nonactivatingPanel,
                                   NSBackingStoreType::buffered, false);
    keyPanel->setContentView(outer);
    keyPanel->makeKeyAndOrderFront();
    EXPECT_EQ(Pointer::click({115, 255}), label.get());
    keyPanel->orderOut();
    panel->setContentView(outer);
    int32_t own = desktop.launch({.name = "Corvalen"});
    desktop.setOwnProcess(own);
    desktop.activate(own);
    EXPECT_EQ(Pointer::click({160, 160}), inner.get());
    inner->setHidden(true);
    EXPECT_EQ(Pointer::click({160, 160}), outer.get());
    EXPECT_EQ(Pointer::click({99, 120}), nullptr);  // outside every window
    auto cover = NSPanel::make({0, 0, 500, 500}, NSWindowStyleMask::borderless);
    cover->setIgnoresMouseEvents(true);
    cover->setLevel(NSWindowLevel::statusBar);
    cover->orderFrontRegardless();
    EXPECT_EQ(Pointer::windowAt({120, 120}), panel.get());  // a window ignoring the mouse lets it through
    EXPECT_EQ(heard, (std::vector<std::string>{"outer down 20,20", "outer up 20,20", "outer down 15,155",
                                               "outer up 15,155", "inner down 60,60", "inner up 60,60",
                                               "outer down 60,60", "outer up 60,60"}));
}

TEST_F(PointerTest, ADragVisitsTheViewsThatTakeItsTypesAndEndsOnce) {
    inner->offer = NSDragOperation::copy;
    {
        DragSession drag({"public.file-url"}, {120, 120});
        drag.moveTo({125, 120});
        drag.moveTo({160, 160});
        EXPECT_EQ(drag.destination(), inner.get());
        EXPECT_EQ(drag.operation(), NSDragOperation::copy);
        EXPECT_TRUE(drag.drop());
        drag.moveTo({120, 120});  // over: nothing more
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"outer entered 20,20", "outer updated 25,20", "outer exited",
                                               "inner entered 60,60", "inner perform", "inner conclude",
                                               "inner ended"}));
    heard.clear();
    {
        DragSession drag({"public.url"}, {120, 120});  // only inner takes it
        EXPECT_EQ(drag.destination(), nullptr);
        drag.moveTo({160, 160});
        drag.moveTo({400, 400});
        drag.moveTo({120, 120});
        DragSession unoffered({"public.file-url"}, {120, 120});
        EXPECT_FALSE(unoffered.drop());  // outer offered nothing: it hears the drag leave
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"inner entered 60,60", "inner exited", "outer entered 20,20",
                                               "outer exited", "outer ended"}));
}

// The user's presses on the simulated desktop (top-left points; the panel stands at 100
// to 300 across and 600 to 800 down) take the same road as Pointer::click.
TEST_F(PointerTest, TheUsersPressesReachTheWindowOnTopAndBringTheApplicationForwardUnlessAPanel) {
    const int32_t mail = desktop.launch({.name = "Mail"});
    const uint32_t inbox = desktop.openWindow(mail, {.frame = {400, 25, 600, 600}, .title = "Inbox"});
    desktop.activate(mail);
    const int32_t own = desktop.launch({.name = "Corvalen"});
    desktop.setOwnProcess(own);
    int seen = 0;
    auto monitor = NSEvent::addGlobalMonitorForEvents(~0ull, [&](const NSEvent&) { ++seen; });
    auto press = [&](CGPoint at) {
        desktop.mouseDown(at);
        desktop.mouseUp({at.x + 5, at.y});  // the release goes where the press went
        platform.dispatch.runUntilIdle();
    };

    press({120, 780});  // the non-activating panel takes it and leaves Mail in front
    press({160, 740});  // inner refuses the first mouse
    EXPECT_EQ(desktop.frontmost(), mail);

    // Just above the desktop: under Mail's window the press is Mail's, beside it the panel's.
    std::vector<std::string> lowHeard;
    auto low = NSPanel::make({350, 400, 200, 200}, NSWindowStyleMask::nonactivatingPanel);
    low->setLevel(CGWindowLevelForKey(CGWindowLevelKey::desktopIcon) + 1);
    low->setContentView(std::make_shared<Recorder>("low", CGRect{0, 0, 200, 200}, lowHeard, true));
    low->orderFrontRegardless();
    press({500, 400});
    press({375, 400});
    EXPECT_EQ(lowHeard, (std::vector<std::string>{"low down 25,100", "low up 30,100"}));
    EXPECT_EQ(desktop.focusedWindow(mail), inbox);

    // A titled window comes forward with its application and becomes key; the press
    // that did it reaches no view that refuses the first mouse, the next one does.
    std::vector<std::string> titledHeard;
    auto titled = NSWindow::make({1100, 300, 200, 200}, NSWindowStyleMask::titled);
    titled->setContentView(std::make_shared<Recorder>("titled", CGRect{0, 0, 200, 172}, titledHeard));
    titled->orderFront();
    press({1150, 500});
    EXPECT_EQ(desktop.frontmost(), own);
    EXPECT_TRUE(titled->isKeyWindow());
    EXPECT_TRUE(titledHeard.empty());
    press({1150, 500});
    EXPECT_EQ(titledHeard, (std::vector<std::string>{"titled down 50,100", "titled up 55,100"}));

    EXPECT_EQ(heard, (std::vector<std::string>{"outer down 20,20", "outer up 25,20"}));
    EXPECT_EQ(seen, 2);  // only the press on Mail's window reached the global monitors
    NSEvent::removeMonitor(*monitor);
}

// Once the desktop lets the title bar's buttons take the mouse, the user's click on those
// of the application's own titled window does what the window's style allows, without a
// view hearing it: close tells the delegate and hands key status to the next window,
// the green button takes a resizable window full screen and back.
TEST_F(PointerTest, TheTitleBarButtonsOfTheApplicationsWindowsTakeTheUsersClicks) {
    const int32_t own = desktop.launch({.name = "Corvalen"});
    desktop.setOwnProcess(own);
    desktop.activate(own);
    struct Closing : NSWindowDelegate {
        int closed = 0;
        void windowWillClose(NSWindow&) override { ++closed; }
    };
    auto closing = std::make_shared<Closing>();
    auto guide =
        NSWindow::make({300, 300, 300, 200}, NSWindowStyleMask::titled | NSWindowStyleMask::closable |
                                                 NSWindowStyleMask::miniaturizable);
    auto editor =
        NSWindow::make({700, 100, 400, 300}, NSWindowStyleMask::titled | NSWindowStyleMask::closable |
                                                 NSWindowStyleMask::resizable);
    editor->delegate = closing;
    editor->setContentView(std::make_shared<Recorder>("editor", CGRect{0, 0, 400, 300}, heard, true));
    guide->makeKeyAndOrderFront();
    editor->makeKeyAndOrderFront();
    const CGRect windowed = editor->frame();
    auto click = [&](NSWindowButton button, CGPoint off = {}, NSWindow* window = nullptr) {
        const CGRect frame = (window ? window : editor.get())->frame();
        const CGPoint centre = windowButtons::centre(button);
        const CGPoint at{frame.minX() + centre.x, 900 - frame.maxY() + centre.y};
        desktop.mouseDown(at);
        desktop.mouseUp({at.x + off.x, at.y + off.y});
        platform.dispatch.runUntilIdle();
    };

    click(NSWindowButton::closeButton);  // not yet: the press is the window's
    EXPECT_TRUE(editor->isVisible());
    desktop.configure({.titleBarButtons = true});
    click(NSWindowButton::miniaturizeButton);     // not miniaturizable
    click(NSWindowButton::closeButton, {20, 0});  // released beside it
    EXPECT_TRUE(editor->isVisible());
    click(NSWindowButton::zoomButton);
    EXPECT_EQ(editor->frame(), (CGRect{0, 0, 1440, 900}));
    click(NSWindowButton::zoomButton);
    EXPECT_EQ(editor->frame(), windowed);
    click(NSWindowButton::closeButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(closing->closed, 1);
    EXPECT_TRUE(guide->isKeyWindow());
    click(NSWindowButton::miniaturizeButton, {}, guide.get());
    EXPECT_TRUE(guide->isMiniaturized());
    EXPECT_FALSE(guide->isVisible());
    guide->makeKeyAndOrderFront();
    EXPECT_FALSE(guide->isMiniaturized());
    EXPECT_TRUE(heard.empty());
}
