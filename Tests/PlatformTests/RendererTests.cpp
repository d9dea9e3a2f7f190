#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

constexpr CGColor ringColor{1, 0, 0, 1};

// One 800 × 600 display with a window at (100, 100), 300 × 200 (top-left coordinates).
ScreenScene sampleScene() {
    ScreenScene scene;
    scene.displays = {{1, "Display", {0, 0, 800, 600}, {0, 24, 800, 576}}};
    scene.windows = {{7, "Inbox", "Mail", {100, 100, 300, 200}, true}};
    return scene;
}

std::shared_ptr<NSPanel> overlay(CGRect frame, int level = NSWindowLevel::floating) {
    auto panel = NSPanel::make(frame, NSWindowStyleMask::nonactivatingPanel);
    panel->isOpaque = false;
    panel->backgroundColor = NSColor::clearColor();
    panel->hasShadow = false;
    panel->setLevel(level);
    panel->contentView()->setWantsLayer(true);
    return panel;
}

class Disc : public NSView {
public:
    using NSView::NSView;
    void draw(CGRect) override {
        NSColor::srgb(0, 0, 1).setFill();
        NSBezierPath::ovalInRect(bounds()).fill();
    }
};

}  // namespace

TEST(Renderer, RingOverAWindowAndTileBelowIt) {
    TestPlatform platform;
    auto panel = overlay({0, 0, 800, 600});
    auto ring = CALayer::make();
    ring->setBorderWidth(3);
    ring->setCornerRadius(14);
    ring->setBorderColor(ringColor);
    // The window's rectangle in the panel's bottom-left coordinates, grown by 2.
    ring->setFrame(CGRect{100, 600 - 300, 300, 200}.insetBy(-2, -2));
    panel->contentView()->layer()->addSublayer(ring);
    panel->orderFrontRegardless();
    // A tile just above the desktop, where the window covers it.
    auto tile = overlay({50, 250, 100, 100}, CGWindowLevelForKey(CGWindowLevelKey::desktopIcon) + 1);
    tile->contentView()->layer()->setBackgroundColor(CGColor{0, 1, 0, 1});
    tile->orderFrontRegardless();

    auto image = ScreenRenderer::render(sampleScene());
    ASSERT_EQ(image->width(), 800);
    ASSERT_EQ(image->height(), 600);
    expectColor(*image, 99, 200, ringColor);                             // on the ring's left edge
    expectColor(*image, 250, 299, ringColor);                            // on its bottom edge
    expectColor(*image, 250, 200, ScreenRenderer::windowColor("Mail"));  // inside: the window, not the ring
    expectColor(*image, 120, 280, ScreenRenderer::windowColor("Mail"));  // the tile is under the window
    expectColor(*image, 60, 320, {0, 1, 0, 1});                          // ... and shows beside it

    // Half way through a linear fade-in, the ring is drawn half transparent.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    ring->setOpacity(0);
    CATransaction::commit();
    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    ring->setOpacity(1);
    CATransaction::commit();
    auto halfway = ScreenRenderer::render(sampleScene(), 1, platform.dispatch.now() + 0.5);
    const CGColor blended = halfway->color(99, 200);
    EXPECT_NEAR(blended.red, 0.5 + 0.5 * image->color(80, 200).red, 0.1);
    EXPECT_LT(blended.green, 0.5);

    // Ordered out, or fully transparent: nothing of the panel shows.
    panel->orderOut();
    expectColor(*ScreenRenderer::render(sampleScene()), 250, 200, ScreenRenderer::windowColor("Mail"));
    EXPECT_GT(ScreenRenderer::render(sampleScene())->color(99, 200).blue, 0.3);  // wallpaper, not red
}

TEST(Renderer, ViewsLayersAndScale) {
    TestPlatform platform;
    auto container = stage(120, 60);
    auto disc = std::make_shared<Disc>(CGRect{0, 0, 60, 60});
    container->addSubview(disc);
    auto label = CATextLayer::make();
    label->string = std::string("WWWW");
    label->fontSize = 20;
    label->foregroundColor = CGColor{0, 0, 0, 1};
    label->setFrame({64, 0, 56, 60});
    container->layer()->addSublayer(label);

    auto image = ScreenRenderer::renderView(*container, 2);
    ASSERT_EQ(image->width(), 240);
    expectColor(*image, 60, 60, {0, 0, 1, 1});  // the disc's middle, at twice the size
    expectColor(*image, 4, 4, {1, 1, 1, 1});    // outside the disc
    // The text is drawn at the top of its layer: dark pixels there, none at the bottom.
    int darkTop = 0;
    int darkBottom = 0;
    for (int x = 128; x < 240; ++x) {
        for (int y = 0; y < 50; ++y) darkTop += image->color(x, y).red < 0.5;
        for (int y = 70; y < 120; ++y) darkBottom += image->color(x, y).red < 0.5;
    }
    EXPECT_GT(darkTop, 50);
    EXPECT_EQ(darkBottom, 0);

    // A hidden subview is not drawn.
    disc->setHidden(true);
    expectColor(*ScreenRenderer::renderView(*container, 2), 60, 60, {1, 1, 1, 1});
}

TEST(Renderer, WindowSnapshotsAndPNGFiles) {
    TestPlatform platform;
    ScreenScene::Window window{9, "Report.pdf", "Preview", {500, 500, 400, 300}, false};
    auto snapshot = ScreenRenderer::renderWindow(window, 0.5);
    EXPECT_EQ(snapshot->width(), 200);
    EXPECT_EQ(snapshot->height(), 150);
    expectColor(*snapshot, 100, 100, ScreenRenderer::windowColor("Preview"));
    EXPECT_LT(snapshot->color(100, 2).red, 0.97);  // the title bar

    const auto path = std::filesystem::temp_directory_path() / "corvalen-renderer-test.png";
    ASSERT_TRUE(ScreenRenderer::writePNG(*snapshot, path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);
    EXPECT_FALSE(ScreenRenderer::writePNG(*snapshot, "/nonexistent-folder/x.png"));
    // No display: a blank one-pixel picture rather than a failure.
    EXPECT_EQ(ScreenRenderer::render(ScreenScene{})->width(), 1);
}

TEST(Renderer, ImagesByNameAndByHandler) {
    TestPlatform platform;
    auto icon = NSImage(CGSize{64, 64}, "Notes").cgImage();
    ASSERT_EQ(icon->width(), 64);
    EXPECT_EQ(icon->color(32, 32).alpha, 1);  // a tile coloured after the name
    EXPECT_EQ(icon->color(0, 0).alpha, 0);    // with rounded corners
    EXPECT_NE(icon->color(6, 32), NSImage(CGSize{64, 64}, "Mail").cgImage()->color(6, 32));

    // A template drawn by a handler in flipped coordinates: its top-left quarter filled,
    // painted in the image view's tint.
    auto glyph = std::make_shared<NSImage>(CGSize{16, 16}, true, [](CGRect) {
        NSColor::blackColor().setFill();
        NSBezierPath::rect({0, 0, 8, 8}).fill();
        return true;
    });
    glyph->setTemplate(true);
    auto view = NSImageView::make(glyph);
    view->setFrame({0, 0, 16, 16});
    view->contentTintColor = NSColor::srgb(1, 0, 0);
    auto drawn = ScreenRenderer::renderView(*view);
    expectColor(*drawn, 2, 2, {1, 0, 0, 1});
    EXPECT_EQ(drawn->color(12, 12).alpha, 0);
}

// Each symbol the application names is a shape of its kind, the right way up in flipped
// and unflipped drawing alike: a point of each is painted and one is left clear (points
// of the symbol's square, y down). A name without a shape shows as a hollow square.
TEST(Renderer, SystemSymbolsAreShapesOfTheirKind) {
    TestPlatform platform;
    struct Shape {
        std::string name;
        CGPoint painted;
        CGPoint clear;
    };
    const std::vector<Shape> shapes{
        {"circle", {0.5, 0.1}, {0.5, 0.5}},
        {"checkmark.circle.fill", {0.5, 0.25}, {0.44, 0.66}},  // the check is cut out
        {"magnifyingglass", {0.8, 0.8}, {0.42, 0.42}},
        {"arrow.uturn.backward", {0.8, 0.7}, {0.5, 0.7}},
        {"plus.rectangle.on.rectangle", {0.4, 0.61}, {0.2, 0.5}},
        {"slider.horizontal.3", {0.32, 0.5}, {0.5, 0.375}},
        {"hand.raised.fingers.spread.fill", {0.5, 0.7}, {0.1, 0.1}},
        {"no.such.symbol", {0.15, 0.5}, {0.5, 0.5}},
    };
    constexpr double side = 40;
    for (const Shape& shape : shapes) {
        auto image = NSImage::systemSymbol(shape.name, std::nullopt);
        image->setSize({side, side});
        auto view = NSImageView::make(image);
        view->setFrame({0, 0, side, side});
        for (const CGImageRef& drawn : {image->cgImage(), ScreenRenderer::renderView(*view)}) {
            const auto alphaAt = [&](CGPoint point) {
                return drawn->color(static_cast<int>(point.x * side), static_cast<int>(point.y * side)).alpha;
            };
            EXPECT_GT(alphaAt(shape.painted), 0.5) << shape.name;
            EXPECT_LT(alphaAt(shape.clear), 0.1) << shape.name;
        }
    }
}

// A title of one letter under 50,000 accents fits any title bar: of its accents only
// those that could reach into the window are laid out, and it looks as a title with a
// dozen does (the rest would stand far above the window). In a picture 2000 points tall
// the accents stacked to its top show, as 700 of them do.
TEST(Renderer, AHugeTitleDrawsAsItsVisibleStart) {
    TestPlatform platform;
    const auto underAccents = [](int count) {
        std::string text = "Report a";
        for (int accent = 0; accent < count; ++accent) text += "\u0301";
        return text;
    };
    const auto snapshot = [](std::string title) {
        return ScreenRenderer::renderWindow({9, std::move(title), "Preview", {0, 0, 400, 300}, true})
            ->pixels();
    };
    EXPECT_EQ(snapshot(underAccents(50'000)), snapshot(underAccents(12)));
    EXPECT_NE(snapshot(underAccents(12)), snapshot(underAccents(0)));
    const auto tall = [](const std::string& text) {
        return NSImage({120, 2000}, false,
                       [&](CGRect) {
                           drawString(text, {4, 4}, {.font = NSFont::systemFont(13)});
                           return true;
                       })
            .cgImage()
            ->pixels();
    };
    EXPECT_EQ(tall(underAccents(50'000)), tall(underAccents(700)));
    EXPECT_NE(tall(underAccents(700)), tall(underAccents(300)));
}

// The Dock is drawn where its items are pressed: each item's icon in its application's
// colour, a dot under the ones whose application runs, and nothing once it quits.
TEST(Renderer, TheDockWithItsRunningApplications) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({.frame = {0, 0, 800, 600}});
    const AppSpec mailApp{
        .bundleID = "com.apple.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"};
    const AppSpec notesApp{
        .bundleID = "com.apple.Notes", .name = "Notes", .bundlePath = "/Applications/Notes.app"};
    const int32_t mailProcess = desktop.launch(mailApp);
    desktop.install(notesApp);
    const int32_t dock =
        desktop.launchDock({DockItemSpec{.name = "Mail", .bundlePath = *mailApp.bundlePath},
                            DockItemSpec{.name = "Notes", .bundlePath = *notesApp.bundlePath}});
    const CGRect mail = *desktop.dockItemFrame("Mail");
    const CGRect notes = *desktop.dockItemFrame("Notes");
    // The icon's left middle, clear of its initial, in the application's colour.
    const auto showsIcon = [](const CGImage& image, CGRect item, const std::string& name) {
        const CGColor seen = image.color(item.minX() + 10, item.midY()), own = nameColor(name);
        return std::abs(seen.red - own.red) + std::abs(seen.green - own.green) +
                   std::abs(seen.blue - own.blue) <
               0.03;
    };
    const auto dotShows = [](const CGImage& image, CGRect item) {
        return image.color(item.midX(), item.maxY() - 1).red < 0.3;
    };

    auto image = ScreenRenderer::render(sceneOf(desktop));
    EXPECT_TRUE(showsIcon(*image, mail, "Mail"));
    EXPECT_TRUE(showsIcon(*image, notes, "Notes"));
    EXPECT_NE(nameColor("Mail"), nameColor("Notes"));
    EXPECT_TRUE(dotShows(*image, mail));
    EXPECT_FALSE(dotShows(*image, notes));

    // Notes starts, Mail quits: the dots follow.
    desktop.launch(notesApp);
    desktop.quit(mailProcess);
    image = ScreenRenderer::render(sceneOf(desktop));
    EXPECT_FALSE(dotShows(*image, mail));
    EXPECT_TRUE(dotShows(*image, notes));

    // Along the left edge the dot stands between the item and the display's edge.
    desktop.setDockOrientation("left");
    const CGRect leftNotes = *desktop.dockItemFrame("Notes");
    image = ScreenRenderer::render(sceneOf(desktop));
    EXPECT_LT(image->color(leftNotes.minX() + 1, leftNotes.midY()).red, 0.3);
    EXPECT_TRUE(showsIcon(*image, leftNotes, "Notes"));

    desktop.quit(dock);
    EXPECT_FALSE(sceneOf(desktop).dock);
    EXPECT_FALSE(showsIcon(*ScreenRenderer::render(sceneOf(desktop)), leftNotes, "Notes"));
}

// A material lets through only the colour of what lies behind it: text under Summon's
// or the Cheat Sheet's panel cannot be read, yet red behind warms the panel where blue
// cools it. An inactive material is its fill alone.
TEST(Renderer, MaterialsBlurWhatLiesBehindThemBeyondReading) {
    TestPlatform platform;
    ScreenScene screen;
    screen.displays = {{1, "Display", {0, 0, 800, 600}, {0, 24, 800, 576}}};
    // Behind, from the top (200 on the screen): white with black text, then red beside blue.
    auto page = NSPanel::make({100, 100, 600, 300}, NSWindowStyleMask::nonactivatingPanel);
    page->setLevel(NSWindowLevel::normal);
    page->contentView()->setWantsLayer(true);
    page->contentView()->layer()->setBackgroundColor(CGColor{1, 1, 1, 1});
    for (auto [frame, colour] : {std::pair{CGRect{0, 0, 300, 180}, CGColor{1, 0, 0, 1}},
                                 std::pair{CGRect{300, 0, 300, 180}, CGColor{0, 0, 1, 1}}}) {
        auto band = NSView::make(frame);
        band->setWantsLayer(true);
        band->layer()->setBackgroundColor(colour);
        page->contentView()->addSubview(band);
    }
    auto text = NSTextField::labelWithString("Calendar");
    text->font = NSFont::systemFont(40, NSFontWeight::bold);
    text->textColor = NSColor::srgb(0, 0, 0);
    text->setFrame({200, 210, 200, 60});
    page->contentView()->addSubview(text);
    page->orderFront();
    auto material = NSVisualEffectView::make();
    material->material = NSVisualEffectMaterial::popover;
    material->state = NSVisualEffectState::active;
    auto panel = NSPanel::make({150, 110, 500, 280}, NSWindowStyleMask::nonactivatingPanel);
    panel->isOpaque = false;
    panel->backgroundColor = NSColor::clearColor();
    panel->hasShadow = false;
    panel->setLevel(NSWindowLevel::modalPanel);
    panel->setContentView(material);
    panel->orderFront();

    // The sharpest step in brightness where the text lies (230 to 290 on the screen),
    // between pixels two apart: strokes of text make steps, a blur only slopes.
    const auto sharpest = [](const CGImage& image) {
        const auto light = [&](int x, int y) {
            const CGColor seen = image.color(x, y);
            return (seen.red + seen.green + seen.blue) / 3;
        };
        double step = 0;
        for (int y = 230; y < 290; ++y)
            for (int x = 300; x < 500; ++x)
                step = std::max(
                    {step, std::abs(light(x + 2, y) - light(x, y)), std::abs(light(x, y + 2) - light(x, y))});
        return step;
    };
    auto blurred = ScreenRenderer::render(screen);
    EXPECT_LT(sharpest(*blurred), 0.01);
    const CGColor overRed = blurred->color(250, 440), overBlue = blurred->color(550, 440);
    EXPECT_GT(overRed.red - overRed.blue, 0.05);
    EXPECT_GT(overBlue.blue - overBlue.red, 0.05);

    material->state = NSVisualEffectState::inactive;
    EXPECT_GT(sharpest(*ScreenRenderer::render(screen)), 0.05);
    panel->orderOut();
    EXPECT_GT(sharpest(*ScreenRenderer::render(screen)), 0.5);
}
