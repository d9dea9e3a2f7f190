#pragma once

// The first-run guide: one window that walks a new user through a welcome, the
// Accessibility permission, a practice desk on which their real hotkeys move pretend
// windows while a checklist ticks itself off, and a finishing page with three
// settings. Every hotkey is offered to the guide first; while its practice step is the
// key window, the guide takes window actions away from the tiler and the panels.
//
// Main thread only. The hotkey tap's state is read under its lock, one short copy at
// a time; the guide never writes it (the shortcut editor owns the key capture).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvalenCore/KeyAction.h"
#include "CorvalenWM/GuideViews.h"
#include "CorvalenWM/HotkeyTap.h"
#include "CorvalenWM/Playground.h"
#include "CorvalenWM/Tiler.h"
#include "Platform/Dispatch/Timer.h"
#include "Platform/Views/Button.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/Window.h"

namespace corvalen {

class Onboarding final : public NSObject,
                         public NSWindowDelegate,
                         public std::enable_shared_from_this<Onboarding> {
public:
    enum class Step { welcome = 0, access = 1, practice = 2, finish = 3 };

    static constexpr double trustPollInterval = 0.5;
    static constexpr double swapDuration = 0.28;
    // The stage's distance from the window's sides.
    static constexpr double stageInset = 40;
    static constexpr const char* doneKey = "onboardingDone";

    static std::optional<Step> stepFromRawValue(int rawValue);
    static CGSize size(Step step);

    static std::shared_ptr<Onboarding> make(std::shared_ptr<HotkeyTap> tap, std::shared_ptr<Tiler> tiler);

    std::function<void()> onRequestAccess = nullptr;
    std::function<void()> onCustomize = nullptr;
    std::function<void()> onClose = nullptr;
    const std::shared_ptr<HotkeyTap> tap;
    const std::shared_ptr<Tiler> tiler;
    std::shared_ptr<NSWindow> window = nullptr;
    const std::shared_ptr<NSView> stage = NSView::make();
    const std::shared_ptr<NSStackView> dots = NSStackView::make();
    const std::shared_ptr<NSButton> back = NSButton::make("Back");
    const std::shared_ptr<NSButton> next = NSButton::make("Continue");
    Step step = Step::welcome;
    std::optional<Timer> trustTimer = std::nullopt;
    std::map<std::string, std::shared_ptr<PracticeRow>> practiceRows;
    std::set<std::string> practiced;
    std::shared_ptr<Playground> playground = nullptr;
    const std::shared_ptr<NSTextField> previewStatus = NSTextField::labelWithString("");

    // Brings the guide up at `step`, centred unless it is already showing.
    void show(Step step);
    // Ticks the practice row of a hotkey action while the practice step shows.
    void noted(const KeyAction& action);
    // The practice step is the key window: window actions go to the practice desk.
    bool capturesWindowActions() const;

    void goNext();
    void goBack();
    void requestAccess();
    void resetPlayground();
    void customizeShortcuts();
    void allowPreviews();
    void windowWillClose(NSWindow& closing) override;
    ActionMethod actionMethod(std::string_view selector) override;

    ~Onboarding() override;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    Onboarding(Token, std::shared_ptr<HotkeyTap> hotkeys, std::shared_ptr<Tiler> owner);

private:
    void makeWindow();
    void go(Step step, bool animated);
    void swap(const ViewRef& page, bool animated);
    void updateFooter();
    void resizeWindow(CGSize size, bool animated);
    // Where the window may lie: its screen's visible frame, else the main screen's, else its own frame.
    CGRect boundingArea() const;
    void stopTrustPoll();

    // Pages (OnboardingPages.cpp).
    ViewRef page(ViewRef top, const std::string& title, const std::string& body, ViewRef content);
    ViewRef welcomeView();
    ViewRef accessView();
    ViewRef practiceView();
    ViewRef finishView();
    static std::shared_ptr<NSImageView> symbol(const std::string& name);
    static ViewRef toggleRow(const std::string& title, bool on, std::function<void(bool)> change);
    // The finishing page's words for the Cheat Sheet's shortcut.
    std::string cheatSheetKeys() const;
    // What the checklist leaves to the practice desk of the stage the practice step will have.
    double practiceDeskWidth() const;

    // The practice desk's size, set anew on each visit.
    std::vector<ConstraintRef> deskSize_;
};

}  // namespace corvalen
