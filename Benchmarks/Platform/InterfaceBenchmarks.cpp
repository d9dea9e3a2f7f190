/*
 * Times the interface toolkit's pieces: text measurement and middle truncation, constraint layout
 * of a Workspace badge, sampling an animated layer mid-transaction, and rendering a two-display
 * screen, alone or under overlay panels, a Cheat Sheet panel or a huge title, plus a snapshot of
 * one window. twoDisplays gives each screen-render benchmark its own scene value, and badgeRow
 * builds the stack used by the badge layout and the rendered badge. The screen-render benchmarks
 * build a TestPlatform first and hold their panels in locals for the whole timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Controls/TestPlatform.h"
#include "Platform/Graphics/TextMetrics.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/Window.h"

using namespace corvalen;

namespace {

const std::string notice = "Mail reopened in Workspace 3, where it was \u00B7 Esc keeps it here";

// An outer stack of the title and a row of `dots` views, each pinned to 20 × 20; with 9 dots the
// row's views take 9 × 20 + 8 × 6 = 228 points along its axis.
std::shared_ptr<NSStackView> badgeRow(int dots) {
    auto title = NSTextField::labelWithString("Workspace 3");
    title->font = NSFont::systemFont(14, NSFontWeight::semibold);
    auto row = NSStackView::make();
    row->spacing = 6;
    for (int index = 0; index < dots; ++index) {
        auto dot = NSView::make();
        NSLayoutConstraint::activate({dot->widthAnchor().constraintEqualToConstant(20),
                                      dot->heightAnchor().constraintEqualToConstant(20)});
        row->addArrangedSubview(dot);
    }
    auto outer = NSStackView::make({title, row});
    outer->spacing = 14;
    return outer;
}

// Two displays and four other applications' windows.
ScreenScene twoDisplays() {
    ScreenScene scene;
    // Each display is an id, a name, its frame and a second rectangle 24 points shorter (982 − 24
    // = 958); the second display starts at x = 1512, where the first ends.
    scene.displays = {{1, "Built-in", {0, 0, 1512, 982}, {0, 24, 1512, 958}},
                      {2, "Studio", {1512, 0, 1280, 800}, {1512, 24, 1280, 776}}};
    // Window 4 begins at x = 1520, on the second display; only window 1 has its last field set to
    // true.
    scene.windows = {{1, "Start Page", "Safari", {8, 32, 748, 942}, true},
                     {2, "Inbox", "Mail", {764, 32, 740, 467}, false},
                     {3, "Notes", "Notes", {764, 507, 740, 467}, false},
                     {4, "zsh", "Terminal", {1520, 32, 1264, 760}, false}};
    return scene;
}

}  // namespace

static void TextWidthOfANotice(benchmark::State& state) {
    const NSFont font = NSFont::systemFont(12.5, NSFontWeight::medium);
    for (auto _ : state) benchmark::DoNotOptimize(TextMetrics::width(notice, font));
}
BENCHMARK(TextWidthOfANotice);

static void TruncateALongNoticeInTheMiddle(benchmark::State& state) {
    const NSFont font = NSFont::systemFont(12.5, NSFontWeight::medium);
    std::string text;
    // Six copies, each followed by a space, fitted to 680 points with text cut from the middle.
    for (int repeat = 0; repeat < 6; ++repeat) text += notice + " ";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TextMetrics::truncated(text, font, 680, NSLineBreakMode::byTruncatingMiddle));
}
BENCHMARK(TruncateALongNoticeInTheMiddle);

static void LayOutABadgeOfNineWorkspaces(benchmark::State& state) {
    TestPlatform platform;
    auto background = NSVisualEffectView::make({0, 0, 400, 44});
    auto row = badgeRow(9);
    background->addSubview(row);
    // The row is centred in the 400 × 44 background by two constraints; its frame is read after
    // each pass so the layout's result is used.
    NSLayoutConstraint::activate({row->centerXAnchor().constraint(background->centerXAnchor()),
                                  row->centerYAnchor().constraint(background->centerYAnchor())});
    for (auto _ : state) {
        background->layoutSubtreeIfNeeded();
        benchmark::DoNotOptimize(row->frame());
    }
}
BENCHMARK(LayOutABadgeOfNineWorkspaces);

static void PresentationOfAnAnimatedLayer(benchmark::State& state) {
    TestPlatform platform;
    auto ring = CALayer::make();
    CATransaction::begin();
    CATransaction::setAnimationDuration(0.2);
    CATransaction::setAnimationTimingFunction(CAMediaTimingFunction(0.215, 0.61, 0.355, 1.0));
    ring->setFrame({100, 100, 300, 200});
    ring->setOpacity(0.5);
    CATransaction::commit();
    // Half the transaction's 0.2-second duration, so presentation() samples the frame and opacity
    // changes mid-flight.
    const double halfway = platform.dispatch.now() + 0.1;
    for (auto _ : state) benchmark::DoNotOptimize(ring->presentation(halfway));
}
BENCHMARK(PresentationOfAnAnimatedLayer);

// Two displays, four other windows and three panels (a ring, a badge, a notice).
static void RenderATwoDisplayScreen(benchmark::State& state) {
    TestPlatform platform;
    const ScreenScene scene = twoDisplays();
    auto ringPanel = NSPanel::make({0, 0, 1512, 982}, NSWindowStyleMask::nonactivatingPanel);
    ringPanel->backgroundColor = NSColor::clearColor();
    ringPanel->isOpaque = false;
    ringPanel->contentView()->setWantsLayer(true);
    auto ring = CALayer::make();
    ring->setBorderWidth(3);
    ring->setCornerRadius(14);
    // The ring is window 1's size grown by 2 points each side: 748 + 4 = 752 wide, 942 + 4 = 946
    // high.
    ring->setFrame({6, 6, 752, 946});
    ringPanel->contentView()->layer()->addSublayer(ring);
    ringPanel->orderFrontRegardless();
    auto badge = NSPanel::make({600, 900, 300, 44}, NSWindowStyleMask::nonactivatingPanel);
    auto background = NSVisualEffectView::make();
    badge->setContentView(background);
    background->addSubview(badgeRow(5));
    badge->orderFrontRegardless();
    // This local panel named notice hides the namespace-level string for the rest of the function.
    auto notice = NSPanel::make({500, 60, 500, 34}, NSWindowStyleMask::nonactivatingPanel);
    auto label = NSTextField::labelWithString("Mail reopened in Workspace 3, where it was");
    notice->contentView()->addSubview(label);
    // An 18-point margin each side and 8 above and below: 18 + 464 + 18 = 500, 8 + 18 + 8 = 34.
    label->setFrame({18, 8, 464, 18});
    notice->orderFrontRegardless();
    // Arg(50) and Arg(100) become 0.5 and 1.0 as render's second argument.
    for (auto _ : state) benchmark::DoNotOptimize(ScreenRenderer::render(scene, state.range(0) / 100.0));
}
BENCHMARK(RenderATwoDisplayScreen)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// The same screen under a Cheat Sheet: a 620 × 660 panel of material, which blurs the
// windows behind it, holding forty lines of text; as `scripts/run` draws it.
static void RenderACheatSheetOverTheScreen(benchmark::State& state) {
    TestPlatform platform;
    const ScreenScene scene = twoDisplays();
    auto panel = NSPanel::make({446, 161, 620, 660}, NSWindowStyleMask::nonactivatingPanel);
    panel->isOpaque = false;
    panel->backgroundColor = NSColor::clearColor();
    panel->setLevel(NSWindowLevel::modalPanel);
    auto material = NSVisualEffectView::make();
    material->material = NSVisualEffectMaterial::popover;
    material->setWantsLayer(true);
    material->layer()->setCornerRadius(18);
    // With masksToBounds, the layer clips its content to the 18-point rounded corners.
    material->layer()->setMasksToBounds(true);
    panel->setContentView(material);
    for (int line = 0; line < 40; ++line) {
        auto label = NSTextField::labelWithString("Move the window left (stacks, then passes)");
        // Lines sit 16 points apart from y = 640 down to 640 − 16 × 39 = 16, inside the 660
        // height, and end at x = 210 + 380 = 590, inside the 620 width.
        label->setFrame({210, 640 - 16.0 * line, 380, 16});
        material->addSubview(label);
    }
    panel->orderFrontRegardless();
    for (auto _ : state) benchmark::DoNotOptimize(ScreenRenderer::render(scene, 0.5));
}
BENCHMARK(RenderACheatSheetOverTheScreen)->Unit(benchmark::kMillisecond);

// The screen with a window titled by 100 KB of text: plain letters (0), or one letter
// under 50,000 combining accents (1), which all fit the title bar's width.
static void RenderAScreenWithAHugeTitle(benchmark::State& state) {
    TestPlatform platform;
    ScreenScene scene = twoDisplays();
    std::string title = "a";
    // Both titles hold 100,001 bytes: one 'a' plus 100,000 x's, or plus 50,000 accents of two
    // bytes each in UTF-8.
    if (state.range(0) == 0)
        title.append(100'000, 'x');
    else
        for (int accent = 0; accent < 50'000; ++accent) title += "\u0301";
    // The scene is this function's own value, so retitling window 1 touches no other benchmark.
    scene.windows.front().title = title;
    for (auto _ : state) benchmark::DoNotOptimize(ScreenRenderer::render(scene, 0.5));
}
BENCHMARK(RenderAScreenWithAHugeTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void SnapshotOfOneWindow(benchmark::State& state) {
    ScreenScene::Window window{7, "Report.pdf", "Preview", {0, 0, 1040, 700}, false};
    for (auto _ : state) benchmark::DoNotOptimize(ScreenRenderer::renderWindow(window, 0.5));
}
BENCHMARK(SnapshotOfOneWindow)->Unit(benchmark::kMicrosecond);
