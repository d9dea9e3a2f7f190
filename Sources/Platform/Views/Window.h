#pragma once

// The application's own windows and panels. Each has a frame in the bottom-left
// screen space, a content view, a level, and a place in the window order while it
// is visible. The window server knows where each visible one takes the mouse (its
// frame, level and order), so that the user's presses find it from any thread.
// Windows of other applications are not these: they belong to the simulated desktop.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Views/AnimationContext.h"
#include "Platform/Views/View.h"

namespace corvalen {

struct NSWindowStyleMask {
    static constexpr unsigned borderless = 0;
    static constexpr unsigned titled = 1 << 0;
    static constexpr unsigned closable = 1 << 1;
    static constexpr unsigned miniaturizable = 1 << 2;
    static constexpr unsigned resizable = 1 << 3;
    static constexpr unsigned nonactivatingPanel = 1 << 7;
    static constexpr unsigned fullScreen = 1 << 14;  // set while the window is full screen
    static constexpr unsigned fullSizeContentView = 1 << 15;
};

enum class NSBackingStoreType { retained = 0, nonretained = 1, buffered = 2 };

struct NSWindowLevel {
    static constexpr int normal = 0;
    static constexpr int floating = 3;
    static constexpr int modalPanel = 8;
    static constexpr int dock = 20;  // the Dock's own, which the renderer draws there
    static constexpr int mainMenu = 24;
    static constexpr int statusBar = 25;
    static constexpr int popUpMenu = 101;
    static constexpr int screenSaver = 1000;
};

// Keys of the window server's levels, as far as the application asks for them.
enum class CGWindowLevelKey { desktop = 2, normal = 4, floating = 5, desktopIcon = 18 };
int CGWindowLevelForKey(CGWindowLevelKey key);

struct NSWindowCollectionBehavior {
    static constexpr unsigned canJoinAllSpaces = 1 << 0;
    static constexpr unsigned moveToActiveSpace = 1 << 1;
    static constexpr unsigned managed = 1 << 2;
    static constexpr unsigned transient = 1 << 3;
    static constexpr unsigned stationary = 1 << 4;
    static constexpr unsigned participatesInCycle = 1 << 5;
    static constexpr unsigned ignoresCycle = 1 << 6;
    static constexpr unsigned fullScreenPrimary = 1 << 7;
    static constexpr unsigned fullScreenAuxiliary = 1 << 8;
};

enum class NSWindowAnimationBehavior {
    defaultBehavior = 0,
    none = 2,
    documentWindow = 3,
    utilityWindow = 4,
    alertPanel = 5,
};

enum class NSWindowTitleVisibility { visible = 0, hidden = 1 };

class NSWindow;

// What a window tells its delegate. The delegate is held weakly.
class NSWindowDelegate {
public:
    virtual ~NSWindowDelegate() = default;
    virtual void windowDidBecomeKey(NSWindow&) {}
    virtual void windowDidResignKey(NSWindow&) {}
    virtual void windowWillClose(NSWindow&) {}
};

class WindowAnimator;
class NSTextView;

class NSWindow : public NSResponder, public std::enable_shared_from_this<NSWindow> {
public:
    // Height of a titled window's title bar.
    static constexpr double titleBarHeight = 28;

    NSWindow(CGRect contentRect, unsigned styleMask, NSBackingStoreType backing, bool defer);
    static std::shared_ptr<NSWindow> make(CGRect contentRect, unsigned styleMask,
                                          NSBackingStoreType backing = NSBackingStoreType::buffered,
                                          bool defer = false) {
        return std::make_shared<NSWindow>(contentRect, styleMask, backing, defer);
    }
    NSWindow(const NSWindow&) = delete;
    NSWindow& operator=(const NSWindow&) = delete;
    virtual ~NSWindow();

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame, bool display);
    // Animated, the frame is shown moving there over `animationResizeTime`, with the
    // ease-in-ease-out curve; the frame itself changes at once.
    void setFrame(CGRect frame, bool display, bool animate);
    // 0.2 s for every 150 points by which the frame's diagonal changes.
    double animationResizeTime(CGRect newFrame) const;
    // Centres the window horizontally on its screen's visible frame (else the main
    // screen's), a third of the free height below its top.
    void center();
    // The screen that holds the largest part of the window, if any.
    std::optional<NSScreen> screen() const;
    CGRect contentRect() const { return contentRectForFrameRect(frame_); }
    CGRect contentRectForFrameRect(CGRect frame) const;
    CGRect frameRectForContentRect(CGRect content) const;

    const ViewRef& contentView() const { return contentView_; }
    // The view fills the content area and follows its size.
    void setContentView(ViewRef view);

    // The layout step of the window's display cycle: places the content view's
    // subtree (View.h). The window runs it itself whenever it is ordered in, redrawn
    // by `setFrame(frame, true)`, drawn by the renderer or reached by a click.
    void layoutIfNeeded();

    unsigned styleMask() const { return styleMask_; }
    NSBackingStoreType backingType() const { return backing_; }
    bool isDeferred() const { return deferred_; }
    std::string title;
    NSWindowTitleVisibility titleVisibility = NSWindowTitleVisibility::visible;
    // The title bar takes the content's look: no bar of its own is drawn, only its
    // buttons (and its title unless hidden).
    bool titlebarAppearsTransparent = false;
    // Kept for the platform: drags of the application's windows are not modelled.
    bool isMovableByWindowBackground = false;
    std::optional<CGSize> minSize = std::nullopt;
    unsigned collectionBehavior = 0;
    bool isOpaque = true;
    NSColor backgroundColor = NSColor::windowBackgroundColor();
    bool hasShadow = true;
    bool isReleasedWhenClosed = true;
    bool hidesOnDeactivate = false;
    NSWindowAnimationBehavior animationBehavior = NSWindowAnimationBehavior::defaultBehavior;
    std::optional<NSAppearance> appearance = std::nullopt;
    std::weak_ptr<NSWindowDelegate> delegate;

    // The window server's number of the window, unique in the process, from 1.
    int windowNumber() const { return number_; }
    int level() const { return level_; }
    void setLevel(int level);
    // A window that ignores the mouse lets presses through to what lies under it.
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool ignores);

    double alphaValue() const { return alphaValue_; }
    void setAlphaValue(double alpha);
    // Changes `alphaValue` and the frame within the current animation group.
    WindowAnimator animator();
    double presentedAlphaValue(double time) const;
    CGRect presentedFrame(double time) const;
    std::shared_ptr<const CABasicAnimation> animation(const std::string& key) const;

    // Ordering. A visible window stands in the window order: above every window of a
    // lower level and, within its level, above those ordered front before it.
    bool isVisible() const { return isVisible_; }
    void orderFront();
    void orderFrontRegardless();
    void orderOut();
    void makeKeyAndOrderFront();
    void close();

    // What the title bar's buttons do (Views/WindowButton.h), as the user's click on them
    // does. A window without a close button stays; one that closes while key hands key
    // status to the application's frontmost other window that can take it, while the
    // application is active.
    void performClose(NSObject* sender);
    // A window without a minimize button stays. A minimized window is out of the window
    // order until it is ordered front again.
    void performMiniaturize(NSObject* sender);
    void miniaturize(NSObject* sender);
    bool isMiniaturized() const { return isMiniaturized_; }
    // Full screen fills the window's screen and back, for a window that can be resized
    // (or says it is a full-screen one) unless it is only an auxiliary to one.
    void toggleFullScreen(NSObject* sender);

    // Key status: the one window that takes typing. Titled windows can take it;
    // borderless ones only when a subclass says so.
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    bool isKeyWindow() const;
    void makeKey();
    // Gives up key status, as when another application becomes active.
    void resignKey();
    static NSWindow* keyWindow();

    // The visible windows of the application, front to back.
    static std::vector<NSWindow*> orderedWindows();
    // Every window of the application, visible or not, oldest first (the
    // application object's window list).
    static std::vector<NSWindow*> allWindows();

    // Keys. The first responder takes the window's key events (sendEvent); none means
    // the window itself. Only views of the window can be first responder. While a text
    // field is edited, its first responder is the window's field editor, which
    // makeFirstResponder(field) puts in the field's place. A key-down with Command held
    // goes to the key equivalents of the window's views first; one that no responder
    // takes reaches the window last, which offers it to them too, so that Return
    // presses the default button.
    NSResponder* firstResponder() const;
    bool makeFirstResponder(NSResponder* responder);
    // The one text view the window's text fields are edited in; made on the first
    // request that allows it, none before.
    NSTextView* fieldEditor(bool createFlag, const NSView* object);
    void sendEvent(const NSEvent& event);
    void keyDown(const NSEvent& event) override;
    // Whether a view of the window took the key as its key equivalent.
    bool performKeyEquivalent(const NSEvent& event);

private:
    friend class WindowAnimator;
    CGRect frame_;
    unsigned styleMask_;
    NSBackingStoreType backing_;
    bool deferred_;
    ViewRef contentView_;
    int number_;
    int level_ = NSWindowLevel::normal;
    bool ignoresMouseEvents_ = false;
    double alphaValue_ = 1;
    bool isVisible_ = false;
    bool isMiniaturized_ = false;
    CGRect frameBeforeFullScreen_ = {};
    AnimatedProperties animations_;
    std::weak_ptr<NSView> firstResponder_;
    std::shared_ptr<NSTextView> fieldEditor_;
};

class NSPanel : public NSWindow {
public:
    using NSWindow::NSWindow;
    static std::shared_ptr<NSPanel> make(CGRect contentRect, unsigned styleMask,
                                         NSBackingStoreType backing = NSBackingStoreType::buffered,
                                         bool defer = false) {
        return std::make_shared<NSPanel>(contentRect, styleMask, backing, defer);
    }

    bool becomesKeyOnlyIfNeeded = false;
    bool isFloatingPanel = false;
};

class WindowAnimator {
public:
    explicit WindowAnimator(NSWindow& window) : window_(window) {}
    void setAlphaValue(double alpha);
    void setFrame(CGRect frame, bool display);

private:
    NSWindow& window_;
};

}  // namespace corvalen
