#pragma once

// The practice desktop of the first-run guide: drawn windows of made-up applications
// on a wallpaper under a thin menu strip. While the guide's practice step is the key
// window, every hotkey comes here instead of the tiler, and the desk runs the real
// layout engine over its fake windows in three practice Workspaces, so that each
// shortcut behaves as it will on real windows without touching one of them, nor any
// file or setting. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenCore/CheatSheetSearch.h"
#include "CorvalenCore/KeyAction.h"
#include "CorvalenCore/Layout.h"
#include "CorvalenWM/FakeWindow.h"
#include "CorvalenWM/PracticeOverlays.h"
#include "Platform/Graphics/Transform3D.h"
#include "Platform/Layers/TextLayer.h"
#include "Platform/Views/View.h"

namespace corvalen {

class Playground : public NSView {
public:
    using Kind = PlaygroundKind;

    struct FakeApp {
        std::string name;
        NSColor tint;
        Kind kind;
        // Its icon's colour in the practice Summon.
        NSColor icon;
    };

    static constexpr double menuHeight = 22;
    static constexpr CGFloat gap = 6;
    static constexpr int spaceCount = 3;
    static constexpr int maxColumns = 3;
    static constexpr CGFloat focusTolerance = 24;
    static constexpr double edgeStep = 0.05;
    static constexpr double sizeStep = 0.08;
    static constexpr uint32_t firstOpenedID = 10;
    static constexpr double moveDuration = 0.32;
    // Windows of another Workspace slide this far left as they fade.
    static constexpr double awaySlide = -40;
    static constexpr double haloOutset = 3;

    // The nine made-up applications; the first five are the starting windows.
    static const std::vector<FakeApp>& catalog();
    // How a Shelf card lies: turned about its left edge and shrunk.
    static const CATransform3D& shelfTilt();

    static std::shared_ptr<Playground> make(CGRect frame);
    explicit Playground(CGRect frame);

    std::shared_ptr<CALayer> world = CALayer::make();
    std::shared_ptr<CALayer> menuBar = CALayer::make();
    std::shared_ptr<CATextLayer> menuTitle = CATextLayer::make();
    std::vector<std::shared_ptr<CATextLayer>> workspaceDots;
    std::shared_ptr<CALayer> halo = CALayer::make();
    // Every window made since the last reset; closed and hidden ones stay.
    std::map<uint32_t, std::shared_ptr<FakeWindow>> windows;
    std::map<uint32_t, std::string> windowApp;
    std::vector<Layout> workspaces;
    int current = 0;
    std::optional<uint32_t> focused = std::nullopt;
    uint32_t nextID = firstOpenedID;
    std::shared_ptr<FakeSummon> summon = FakeSummon::make();
    std::shared_ptr<FakeCheatSheet> cheatSheet = FakeCheatSheet::make();
    std::function<std::vector<CheatEntry>()> cheatEntries = [] { return std::vector<CheatEntry>(); };

    // Model (Playground.cpp) ------------------------------------------------------

    // The starting desk: Notes | Browser | Terminal over Finder, Music alone on the
    // second Workspace, the third empty; Browser focused.
    void reset();
    void perform(const KeyAction& action);
    void switchTo(int index, std::optional<uint32_t> focusing);
    void openWindow(const FakeApp& app, const std::optional<std::string>& title);
    // Moves the focused window, taken out of `layout` (the working copy of the shown
    // Workspace), to another Workspace.
    void send(int index, bool follow, Layout& layout);
    // The shown Workspace's frames, top-down in the practice area.
    WindowFrames visibleFrames() const;
    std::shared_ptr<FakeWindow> makeWindow(uint32_t id, const FakeApp& app,
                                           const std::optional<std::string>& title);
    // Whether the window is in some practice Workspace: closed and hidden windows are not.
    bool isLive(uint32_t id) const;
    void closeOverlays();
    void open(NSView& overlay);
    bool acceptsFirstResponder() const override;

    // Drawing (PlaygroundDrawing.cpp) -------------------------------------------------

    // Below the menu strip, top-down.
    CGRect practiceArea() const;
    // A top-down rectangle in the view's (and its layers') bottom-up coordinates.
    CGRect toLayer(CGRect topDown) const;
    void layout() override;
    void apply(bool animated);
    void layoutOverlays();

    // Keys and the practice Summon (PlaygroundKeys.cpp) -------------------------------

    void keyDown(const NSEvent& event) override;
    void type(const std::string& text);
    // "return", "shift-return", "delete", "escape", "down" or "up".
    void press(const std::string& key);
    void refreshSummon();
    void refreshCheatSheet();
    void runSummon(bool newWindow);

private:
    void buildLayers();
    void focusToward(Direction direction);
    // Runs one action on the working copy of the shown Workspace.
    void change(const KeyAction& action, Layout& layout);
};

}  // namespace corvalen
