/*
 * Checks how typed keys and untargeted actions travel through the test desktop: into a
 * non-activating panel's field editor past a local monitor, along a chain of plain views to a
 * default button, and from menu items down to the first responder, the application and its
 * delegate. Small recorder types append strings to a shared Strings log, and each test compares
 * that log with the exact sequence it expects. The KeysTest fixture launches three applications,
 * puts Mail in front and installs a global key monitor. That monitor's log shows which keystrokes
 * went to another application, and TearDown removes it.
 */
#include "TestSupport.h"

#include <cstdio>

#include "Platform/AppKit/StatusBar.h"
#include "Platform/Controls/MenuBar.h"
#include "Platform/Graphics/Unicode.h"
#include "Platform/Views/Button.h"
#include "Platform/Views/TextView.h"

using namespace corvalen;
using corvalen::platform_testing::KeyPanel;
using corvalen::platform_testing::Strings;

namespace {

// Virtual key codes passed to desktop.keyDown; the tests use them only through these names.
constexpr uint16_t returnKey = 36, deleteKey = 51, escapeKey = 53, keypadEnter = 76, leftArrow = 123,
                   downArrow = 125, f1Key = 122;
// Modifier masks combined with | when sending keys, and compared after masking, so (flags & (shift
// | command)) == shift means Shift is held and Command is not.
constexpr uint64_t shift = NSEventModifierFlags::shift, option = NSEventModifierFlags::option,
                   control = NSEventModifierFlags::control, command = NSEventModifierFlags::command;

// Writes down what the field tells its delegate; takes the commands it is told to.
struct FieldListener : NSTextFieldDelegate {
    Strings heard;
    // Selectors for which control() reports the command as handled; any other selector is still
    // logged, but control() returns false for it.
    std::set<std::string, std::less<>> taken = {"moveDown:",
                                                "moveUp:",
                                                "insertNewline:",
                                                "insertLineBreak:",
                                                "insertNewlineIgnoringFieldEditor:",
                                                "cancelOperation:"};

    void controlTextDidChange(NSTextField& field) override {
        heard.push_back("changed " + field.stringValue());
    }
    void controlTextDidEndEditing(NSTextField&) override { heard.push_back("ended"); }
    // Logs every selector before deciding, so the log shows commands the delegate declines as well
    // as those it takes.
    bool control(NSTextField&, NSTextView&, std::string_view selector) override {
        heard.push_back(std::string(selector));
        return taken.contains(selector);
    }
    // Returns the log and leaves it empty, so each check sees only what arrived since the previous
    // take.
    Strings take() { return std::exchange(heard, {}); }
};

// Records only losing key status, so a test can see that the panel resigned exactly once.
struct WindowListener : NSWindowDelegate {
    Strings heard;
    void windowDidResignKey(NSWindow&) override { heard.push_back("resigned key"); }
};

// Writes down the keys it takes, as "name characters", and passes the others on.
class KeyView : public NSView {
public:
    // takes decides whether the view accepts first responder; passing lists key codes handed on to
    // NSView::keyDown instead of logged. heard is a reference, so the log must outlive the view.
    KeyView(std::string called, Strings& log, bool takes, std::set<uint16_t> passing = {})
        : name(std::move(called)), heard(log), takesKeys(takes), passes(std::move(passing)) {}
    bool acceptsFirstResponder() const override { return takesKeys; }
    void keyDown(const NSEvent& event) override {
        // In the second test outer passes only Return while desk passes Escape and Return, so
        // Escape stops at outer and Return goes past both to the default button.
        if (passes.contains(event.keyCode())) return NSView::keyDown(event);
        std::u32string characters = decodeUTF8(event.characters());
        std::string shown;
        // ASCII characters are logged as they are, others as U+ and hex, so the left arrow's
        // character shows as "U+F702".
        for (char32_t c : characters) shown += c < 0x80 ? std::string(1, char(c)) : "U+" + hex(c);
        // The " fn" suffix marks events carrying the function flag; the arrow and F1 keys both
        // carry it in the second test.
        heard.push_back(name + " " + shown +
                        (event.modifierFlags() & NSEventModifierFlags::function ? " fn" : ""));
    }
    void keyUp(const NSEvent& event) override {
        heard.push_back(name + " up " + std::to_string(event.keyCode()));
    }

private:
    // Zero-padded upper-case hex of at least four digits; 16 bytes hold any 32-bit value with its
    // terminator.
    static std::string hex(char32_t c) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", unsigned(c));
        return text;
    }
    std::string name;
    Strings& heard;
    bool takesKeys;
    std::set<uint16_t> passes;
};

// Writes down the actions it is sent, after its own name.
struct ActionTaker : NSObject {
    ActionTaker(Strings& log, std::string called) : heard(log), name(std::move(called)) {}
    // Answers only three selectors and defers every other one to NSObject.
    ActionMethod actionMethod(std::string_view selector) override {
        if (selector == "next:" || selector == "copy:" || selector == "orderFrontHelp:")
            return [this, action = std::string(selector)](NSObject*) { heard.push_back(name + action); };
        return NSObject::actionMethod(selector);
    }
    Strings& heard;
    std::string name;
};

struct KeysTest : ::testing::Test {
    TestPlatform platform;
    Desktop desktop;
    uint32_t display = desktop.addDisplay({.frame = {0, 0, 1440, 900}});
    // Launched as an accessory; the third test switches it to regular.
    int32_t own = desktop.launch({.name = "Corvalen", .policy = NSApplicationActivationPolicy::accessory});
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    int32_t safari = desktop.launch({.bundleID = "com.apple.Safari", .name = "Safari"});
    Strings monitored;
    std::optional<EventMonitor> global;

    // Marks own as this process and brings Mail to the front, so this application starts inactive,
    // which the first test asserts.
    void SetUp() override {
        desktop.setOwnProcess(own);
        desktop.activate(mail);
        // Hears key-downs that reach other applications; an empty monitored log shows that a
        // keystroke stayed in this application.
        global = NSEvent::addGlobalMonitorForEvents(NSEventMask::keyDown, [this](const NSEvent& event) {
            monitored.push_back("global " + event.characters());
        });
    }
    void TearDown() override { NSEvent::removeMonitor(*global); }
    // Runs queued work until none is left, so delivered events are handled before the checks that
    // follow.
    void settle() { platform.dispatch.runUntilIdle(); }
};

}  // namespace

// Summon's way with keys: a non-activating panel takes them while Mail stays in front,
// its local monitor first, then the field editor, whose commands go to the delegate.
TEST_F(KeysTest, AKeyPanelsFieldIsTypedIntoWhileAnotherApplicationIsInFront) {
    // Non-activating, so the panel can become key while Mail stays the active application.
    auto panel = std::make_shared<KeyPanel>(CGRect{400, 476, 640, 56}, NSWindowStyleMask::nonactivatingPanel,
                                            NSBackingStoreType::buffered, false);
    auto panelListener = std::make_shared<WindowListener>();
    panel->delegate = panelListener;
    auto field = NSTextField::make("old");
    auto listener = std::make_shared<FieldListener>();
    field->delegate = listener;
    panel->contentView()->addSubview(field);
    Strings seenByMonitor;
    // Sees each key-down before the field editor: returning nullopt swallows the event, returning
    // it lets it go on.
    auto local = NSEvent::addLocalMonitorForEvents(
        NSEventMask::keyDown, [&](const NSEvent& event) -> std::optional<NSEvent> {
            auto current = NSApplication::shared().currentEvent();
            seenByMonitor.push_back(std::to_string(event.keyCode()) +
                                    (event.window() == panel.get() ? " in panel" : "") +
                                    (current && current->keyCode() == event.keyCode() ? " current" : ""));
            // Shift+Command+Return masks to shift | command, not shift, so only Shift+Return and
            // Shift+Enter without Command are swallowed.
            const bool shiftReturn = (event.keyCode() == returnKey || event.keyCode() == keypadEnter) &&
                                     (event.modifierFlags() & (shift | command)) == shift;
            if (shiftReturn) return std::nullopt;
            return event;
        });

    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(panel->makeFirstResponder(field.get()));
    // The window's first responder becomes the field's editor rather than the field, with the old
    // text "old" fully selected.
    NSTextView* editor = field->currentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(panel->firstResponder(), editor);
    EXPECT_EQ(editor->selectedRange(), (NSRange{0, 3}));
    // Cleared only after the selection check, so typing starts from an empty field.
    field->setStringValue("");
    EXPECT_FALSE(NSApplication::shared().isActive());

    desktop.type("Maps");
    settle();
    EXPECT_EQ(field->stringValue(), "Maps");
    EXPECT_EQ(listener->take(), (Strings{"changed M", "changed Ma", "changed Map", "changed Maps"}));
    desktop.keyDown(deleteKey);
    desktop.keyDown(leftArrow);
    desktop.type("x");
    desktop.type("Cafe\u0301");  // the accent has no key: it comes as from an input method
    desktop.keyDown(deleteKey);  // a whole character: e and its accent
    settle();
    EXPECT_EQ(field->stringValue(), "MaxCafp");
    EXPECT_EQ(editor->selectedRange(), (NSRange{6, 0}));

    listener->take();
    desktop.keyDown(downArrow);
    desktop.keyDown(returnKey);
    desktop.keyDown(returnKey, option);
    desktop.keyDown(keypadEnter, control);
    desktop.keyDown(escapeKey);
    desktop.keyDown(returnKey, shift);            // the monitor takes it
    desktop.keyDown(returnKey, shift | command);  // passed on, but no command
    desktop.keyDown(0, command);                  // nor text
    settle();
    // Escape arrives as cancelOperation:; the swallowed Shift+Return and the two Command keys add
    // no selector.
    EXPECT_EQ(listener->take(), (Strings{"moveDown:", "insertNewline:", "insertNewlineIgnoringFieldEditor:",
                                         "insertLineBreak:", "cancelOperation:"}));
    EXPECT_EQ(field->stringValue(), "MaxCafp");
    // The monitor sees the panel as the event's window and the application's current event as that
    // same key.
    EXPECT_EQ(seenByMonitor.back(), "0 in panel current");
    // Thirteen key-downs while typing, the accent among them, plus the eight that follow; the
    // monitor logs Shift+Return before swallowing it.
    EXPECT_EQ(seenByMonitor.size(), 21u);
    EXPECT_TRUE(monitored.empty());  // Mail heard none of it

    // Another application coming forward takes key status; keys then go to Mail.
    desktop.activate(safari);
    settle();
    EXPECT_EQ(panelListener->heard, Strings{"resigned key"});
    EXPECT_FALSE(panel->isKeyWindow());
    desktop.type("q");
    settle();
    EXPECT_EQ(field->stringValue(), "MaxCafp");
    // Once the panel has lost key status, the keystroke reaches Mail, where the global monitor
    // hears it.
    EXPECT_EQ(monitored, Strings{"global q"});
    // The monitor holds references to locals of this test, so it is removed before they go.
    NSEvent::removeMonitor(*local);
}

// The guide's practice desk: a plain view that is first responder in the active
// application's key window gets the keys, with the platform's characters; what it
// leaves goes up to its superview, and Return on to the window's default button. A
// click elsewhere takes key status.
TEST_F(KeysTest, APlainFirstResponderGetsFunctionKeyCharactersAndPassesTheRestUp) {
    Strings heard;
    auto window = NSWindow::make({100, 100, 800, 500}, NSWindowStyleMask::titled);
    // outer refuses first responder and passes Return up; desk is the only view that accepts; shy
    // refuses.
    auto outer = std::make_shared<KeyView>("outer", heard, false, std::set<uint16_t>{returnKey});
    auto desk = std::make_shared<KeyView>("desk", heard, true, std::set<uint16_t>{escapeKey, returnKey});
    auto shy = std::make_shared<KeyView>("shy", heard, false);
    auto guide = std::make_shared<ActionTaker>(heard, "");
    auto next = NSButton::make("Continue", guide, "next:");
    // A plain carriage-return key equivalent makes this the button that Return reaches after the
    // views pass it on.
    next->keyEquivalent = "\r";
    window->contentView()->addSubview(outer);
    window->contentView()->addSubview(next);
    outer->addSubview(desk);
    outer->addSubview(shy);
    // Unlike the first test, keys reach a plain window only while this application is active.
    NSApplication::shared().activateIgnoringOtherApps(true);
    EXPECT_TRUE(NSApplication::shared().isActive());
    window->makeKeyAndOrderFront();
    // shy refuses, so the call fails and leaves the window with no first responder.
    EXPECT_FALSE(window->makeFirstResponder(shy.get()));
    EXPECT_EQ(window->firstResponder(), nullptr);
    ASSERT_TRUE(window->makeFirstResponder(desk.get()));

    desktop.keyDown(leftArrow);
    desktop.keyDown(f1Key);
    desktop.keyDown(0, shift);
    desktop.keyUp(0, shift);
    desktop.keyDown(escapeKey);           // the desk leaves it to its superview
    desktop.keyDown(returnKey);           // and this to the default button
    desktop.keyDown(returnKey, command);  // no key equivalent takes it
    settle();
    EXPECT_EQ(heard,
              (Strings{"desk U+F702 fn", "desk U+F704 fn", "desk A", "desk up 0", "outer \x1b", "next:"}));

    heard.clear();
    desk->removeFromSuperview();  // a first responder that left the window takes nothing
    EXPECT_EQ(window->firstResponder(), nullptr);
    desktop.type("z");
    settle();
    // z reached no view here and, since monitored is empty, no other application either.
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(monitored.empty());

    desktop.mouseDown({1200, 50});  // outside the system's windows
    settle();
    EXPECT_FALSE(window->isKeyWindow());
}

// Actions without a target: the key window's responders first, then the application
// ("terminate:" from a Quit item) and its delegate.
TEST_F(KeysTest, ActionsWithoutATargetReachTheFirstResponderThenTheApplicationAndItsDelegate) {
    // Joins the application callbacks with ActionTaker, so lifecycle events and actions share one
    // log, the actions prefixed with "delegate ".
    struct Delegate : NSApplicationDelegate, ActionTaker {
        using ActionTaker::ActionTaker;
        void applicationDidFinishLaunching(const NSNotification&) override { heard.push_back("launched"); }
        void applicationWillTerminate(const NSNotification&) override { heard.push_back("will terminate"); }
    };
    Strings heard;
    auto delegate = std::make_shared<Delegate>(heard, "delegate ");
    NSApplication::shared().setDelegate(delegate);
    // The new policy is what the running application reports through NSRunningApplication.
    EXPECT_TRUE(NSApplication::shared().setActivationPolicy(NSApplicationActivationPolicy::regular));
    EXPECT_EQ(NSRunningApplication::withProcessIdentifier(own)->activationPolicy(),
              NSApplicationActivationPolicy::regular);
    // This call produces the log's first entry, "launched".
    NSApplication::shared().run();
    auto item = NSStatusBar::system().statusItem(NSVariableStatusItemLength);
    item->menu = NSMenu::make();
    // Each item is made from the selector string alone, with no target, so choosing it sends the
    // action through untargeted lookup.
    for (const char* action : {"copy:", "orderFrontHelp:", "terminate:"})
        item->menu->addItem(NSMenuItem::make(action, action));

    auto window = NSWindow::make({100, 100, 400, 300}, NSWindowStyleMask::titled);
    struct Copier : NSView, ActionTaker {
        explicit Copier(Strings& log) : ActionTaker(log, "view ") {}
        bool acceptsFirstResponder() const override { return true; }
        // Copier inherits actionMethod from both NSView and ActionTaker; this override picks
        // ActionTaker's so the view answers its three selectors.
        ActionMethod actionMethod(std::string_view selector) override {
            return ActionTaker::actionMethod(selector);
        }
    };
    auto copier = std::make_shared<Copier>(heard);
    window->contentView()->addSubview(copier);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(copier.get());

    EXPECT_TRUE(MenuBar::choose("copy:"));
    EXPECT_TRUE(MenuBar::choose("orderFrontHelp:"));  // the first responder takes it before the delegate
    // With no first responder, the same action falls through to the delegate.
    window->makeFirstResponder(nullptr);
    EXPECT_TRUE(MenuBar::choose("orderFrontHelp:"));
    // terminate: is answered by the application: the delegate hears "will terminate" and the
    // application stops running.
    EXPECT_TRUE(MenuBar::choose("terminate:"));
    EXPECT_EQ(heard,
              (Strings{"launched", "view copy:", "view orderFrontHelp:", "delegate orderFrontHelp:",
                       "will terminate"}));
    EXPECT_FALSE(NSApplication::shared().isRunning());
    NSStatusBar::system().removeStatusItem(*item);
}

