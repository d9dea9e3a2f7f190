// Draws a sample simulated screen to a PNG: two displays, other applications'
// windows, and panels of every kind the interface stand-in offers (a ring layer
// around a window, capsules with effect views, stacks, labels and drawn dots, a
// tile just above the desktop, tilted cards with perspective, text and gradient
// layers). Usage: render-sample-screen [path.png] [scale]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Controls/TestPlatform.h"
#include "Platform/Graphics/Drawing.h"
#include "Platform/Layers/TextLayer.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "Platform/Views/ImageView.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/Window.h"
#include "Tools/PNGOutput.h"

using namespace corvalen;

namespace {

// Scene rectangles here are top-left, with y growing downward; this height of the built-in display
// is what bottomLeft flips against to reach the bottom-left coordinates the panels use.
constexpr double primaryHeight = 982;
// Each display has an id, a name, a full frame and a visible frame, in top-left coordinates. The
// built-in's visible area drops the top 24 points (982 − 24 = 958). The studio display sits to its
// right, 118 points higher, with the same 24-point strip removed.
const ScreenScene::Display builtIn{1, "Built-in Retina Display", {0, 0, 1512, 982}, {0, 24, 1512, 958}};
const ScreenScene::Display studio{2, "Studio Display", {1512, -118, 1280, 800}, {1512, -94, 1280, 776}};

// A numbered dot, drawn by the view itself.
class Dot : public NSView {
public:
    Dot(std::string number, bool active) : number_(std::move(number)), active_(active) {}
    // Fills the bounds as a circle, accent-coloured when active and faint white otherwise, then
    // centres the number: x takes half the text's measured width off the middle, and y lowers the
    // baseline by half the cap height and shifts it by the font's descender so the figures sit
    // centred.
    void draw(CGRect) override {
        (active_ ? NSColor::controlAccentColor() : NSColor::white(1, 0.08)).setFill();
        NSBezierPath::ovalInRect(bounds()).fill();
        const NSFont font = NSFont::systemFont(10, NSFontWeight::semibold);
        const double x = bounds().midX() - TextMetrics::width(number_, font) / 2;
        const double y = bounds().midY() - font.capHeight() / 2 + font.descender();
        drawString(number_, {x, y}, {.font = font, .foregroundColor = NSColor::white(1, active_ ? 1 : 0.55)});
    }

private:
    std::string number_;
    bool active_;
};

// Common base of every overlay: a nonactivating panel with a clear, shadowless background that
// lets clicks through and sits at the floating level above ordinary windows.
std::shared_ptr<NSPanel> overlayPanel(CGRect frame) {
    auto panel = NSPanel::make(frame, NSWindowStyleMask::nonactivatingPanel);
    panel->isOpaque = false;
    panel->backgroundColor = NSColor::clearColor();
    panel->hasShadow = false;
    panel->ignoresMouseEvents = true;
    panel->level = NSWindowLevel::floating;
    return panel;
}

// A corner radius of half the height turns the ends into semicircles, for example 22 for the
// 44-point badge. Masking clips the blurred material to that shape.
std::shared_ptr<NSVisualEffectView> capsule(double height) {
    auto background = NSVisualEffectView::make();
    background->material = NSVisualEffectMaterial::hudWindow;
    background->appearance = NSAppearance(NSAppearance::Name::darkAqua);
    background->setWantsLayer(true);
    background->layer()->setCornerRadius(height / 2);
    background->layer()->setMasksToBounds(true);
    return background;
}

// Flips a top-left rectangle against the built-in display's height. Safari's {8, 32, 748, 942}
// ends at y 974, so its bottom-left origin y is 982 − 974 = 8. The studio's visible frame ends at
// 682 and becomes {1512, 300, 1280, 776}.
CGRect bottomLeft(CGRect topLeft) {
    return {topLeft.minX(), primaryHeight - topLeft.maxY(), topLeft.width(), topLeft.height()};
}

// The panel spans the whole built-in display, whose origin is 0, 0, so the window's flipped frame
// serves unchanged as the layer's frame. The inset of −2 grows it 2 points on each side, so the
// 3-point border runs just outside the window's edge.
std::shared_ptr<NSPanel> ring(CGRect window) {
    auto panel = overlayPanel(bottomLeft(builtIn.frame));
    auto ringLayer = CALayer::make();
    ringLayer->setBorderWidth(3);
    ringLayer->setCornerRadius(14);
    ringLayer->setBorderColor(NSColor::controlAccentColor().cgColor());
    ringLayer->setFrame(bottomLeft(window).insetBy(-2, -2));
    panel->contentView()->setWantsLayer(true);
    panel->contentView()->layer()->addSublayer(ringLayer);
    panel->orderFrontRegardless();
    return panel;
}

// The 220-point width is only a starting size: the frame is set again once the row's fitting width
// is known.
std::shared_ptr<NSPanel> badge() {
    auto panel = overlayPanel({0, 0, 220, 44});
    auto background = capsule(44);
    panel->setContentView(background);
    auto title = NSTextField::labelWithString("Workspace 2");
    title->font = NSFont::systemFont(14, NSFontWeight::semibold);
    title->textColor = NSColor::whiteColor();
    auto dots = NSStackView::make();
    dots->spacing = 6;
    // Three 20-point dots, with the second marked active to match the title's Workspace 2.
    for (int number = 1; number <= 3; ++number) {
        auto dot = std::make_shared<Dot>(std::to_string(number), number == 2);
        NSLayoutConstraint::activate({dot->widthAnchor().constraintEqualToConstant(20),
                                      dot->heightAnchor().constraintEqualToConstant(20)});
        dots->addArrangedSubview(dot);
    }
    auto row = NSStackView::make({title, dots});
    row->spacing = 14;
    background->addSubview(row);
    NSLayoutConstraint::activate({row->centerXAnchor().constraint(background->centerXAnchor()),
                                  row->centerYAnchor().constraint(background->centerYAnchor())});
    // Twenty points of padding on each side of the fitted row.
    const double width = std::ceil(row->fittingSize().width) + 40;
    const CGRect visible = bottomLeft(builtIn.visible);
    // Centred on the visible area and kept 10 points under its top. The visible maxY is 958, so
    // the badge's origin y is 958 − 44 − 10 = 904.
    panel->setFrame({std::round(visible.midX() - width / 2), std::round(visible.maxY() - 44 - 10), width, 44}, true);
    // Lays the row out at the final frame, so the centring constraints hold before the picture is
    // drawn.
    background->layoutSubtreeIfNeeded();
    panel->orderFrontRegardless();
    return panel;
}

std::shared_ptr<NSPanel> notice(const std::string& text) {
    auto panel = overlayPanel({0, 0, 300, 34});
    auto background = capsule(34);
    panel->setContentView(background);
    auto label = NSTextField::labelWithString(text);
    label->font = NSFont::systemFont(12.5, NSFontWeight::medium);
    label->textColor = NSColor::white(1, 0.85);
    label->alignment = NSTextAlignment::center;
    label->lineBreakMode = NSLineBreakMode::byTruncatingMiddle;
    background->addSubview(label);
    NSLayoutConstraint::activate({label->centerXAnchor().constraint(background->centerXAnchor()),
                                  label->centerYAnchor().constraint(background->centerYAnchor()),
                                  label->leadingAnchor().constraintGreaterThanOrEqual(background->leadingAnchor(), 18)});
    // The label's width plus 18 points on each side, capped at 720. Beyond that cap a long notice
    // is cut in the middle rather than widening the capsule.
    const double width = std::min(std::ceil(label->intrinsicContentSize().width) + 36, 720.0);
    const CGRect visible = bottomLeft(builtIn.visible);
    // Placed 6 percent of the visible height above its bottom: 0.06 × 958 = 57.48, rounded to 57.
    panel->setFrame({std::round(visible.midX() - width / 2), std::round(visible.minY() + 0.06 * visible.height()),
                     width, 34},
                    true);
    background->layoutSubtreeIfNeeded();
    panel->orderFrontRegardless();
    return panel;
}

// Takes where in top-left coordinates. {1836, 180, 316, 300} lies on the studio display and flips
// to a bottom-left y of 982 − 480 = 502.
std::shared_ptr<NSPanel> tile(CGRect where, const std::string& name) {
    auto panel = overlayPanel(bottomLeft(where));
    // One level above the desktop-icon level, not floating like the other overlays, so the tile
    // sits just above the desktop.
    panel->level = CGWindowLevelForKey(CGWindowLevelKey::desktopIcon) + 1;
    auto background = NSVisualEffectView::make();
    background->material = NSVisualEffectMaterial::popover;
    background->setWantsLayer(true);
    background->layer()->setCornerRadius(16);
    background->layer()->setMasksToBounds(true);
    background->layer()->setBorderWidth(1);
    background->layer()->setBorderColor(CGColor::white(1, 0.16));
    panel->setContentView(background);
    auto icon = NSImageView::make(std::make_shared<NSImage>(CGSize{128, 128}, name));
    icon->imageScaling = NSImageScaling::scaleProportionallyUpOrDown;
    // A 96-point square icon. The height is tied to the width, and the 128-point image is scaled
    // down keeping its proportions.
    NSLayoutConstraint::activate({icon->widthAnchor().constraintEqualToConstant(96),
                                  icon->heightAnchor().constraint(icon->widthAnchor())});
    auto label = NSTextField::labelWithString(name);
    label->font = NSFont::systemFont(13, NSFontWeight::medium);
    label->textColor = NSColor::secondaryLabelColor();
    auto stack = NSStackView::make({icon, label});
    stack->orientation = NSUserInterfaceLayoutOrientation::vertical;
    stack->spacing = 10;
    background->addSubview(stack);
    NSLayoutConstraint::activate({stack->centerXAnchor().constraint(background->centerXAnchor()),
                                  stack->centerYAnchor().constraint(background->centerYAnchor())});
    background->layoutSubtreeIfNeeded();
    panel->orderFrontRegardless();
    return panel;
}

// A 300-point strip along the left of the studio display's visible area, full height.
std::shared_ptr<NSPanel> cards() {
    const CGRect visible = bottomLeft(studio.visible);
    auto panel = overlayPanel({visible.minX(), visible.minY(), 300, visible.height()});
    auto content = panel->contentView();
    content->setWantsLayer(true);
    auto stage = CALayer::make();
    CATransform3D perspective;
    // Setting m34 on the stage's sublayer transform gives its cards perspective, as if seen from
    // 850 points away, so their rotation foreshortens them.
    perspective.m34 = -1.0 / 850;
    stage->setSublayerTransform(perspective);
    stage->setFrame({0, 0, 300, visible.height()});
    content->layer()->addSublayer(stage);
    const char* names[] = {"Notes", "Music"};
    for (int index = 0; index < 2; ++index) {
        auto card = CALayer::make();
        card->setShadowOpacity(0.45);
        card->setShadowRadius(16);
        card->setShadowOffset({0, -8});
        card->setShadowPath(CGPath::roundedRect({0, 0, 196, 123}, 11, 11));
        card->setBounds({0, 0, 196, 123});
        // Anchored at the middle of the left edge, so the position puts that edge 34 points in.
        // The rotation of 0.52 radians about the y axis then swings the card around that edge.
        card->setAnchorPoint({0, 0.5});
        // With the visible height of 776, the cards' left-edge centres sit at y 468 and 298. They
        // are 170 apart, leaving 47 points between the 123-point cards.
        card->setPosition({34, visible.height() / 2 + 80 - index * 170.0});
        card->setTransform(CATransform3DMakeRotation(0.52, 0, 1, 0));
        // The card itself has no mask, so its shadow, drawn from the explicit path, stays visible.
        // The face clips the gradient to the rounded corners.
        auto face = CAGradientLayer::make();
        face->colors = {{0.96, 0.93, 0.84, 1}, {0.85, 0.8, 0.7, 1}};
        face->setFrame({0, 0, 196, 123});
        face->setCornerRadius(11);
        face->setMasksToBounds(true);
        face->setBorderWidth(0.5);
        face->setBorderColor(CGColor::white(1, 0.22));
        card->addSublayer(face);
        auto label = CATextLayer::make();
        label->string = std::string(names[index]);
        label->fontSize = 11;
        label->foregroundColor = CGColor::white(1, 0.88);
        // The label and the icon below lie partly outside the card's bounds. They still show,
        // since only the face masks to its bounds.
        label->setFrame({26, -17, 170, 14});
        card->addSublayer(label);
        auto badgeIcon = CALayer::make();
        badgeIcon->setContents(std::make_shared<NSImage>(CGSize{64, 64}, names[index]));
        badgeIcon->setContentsGravity(CALayerContentsGravity::resizeAspect);
        badgeIcon->setFrame({-10, -12, 30, 30});
        card->addSublayer(badgeIcon);
        stage->addSublayer(card);
    }
    panel->orderFrontRegardless();
    return panel;
}

}  // namespace

int main(int argc, char** argv) {
    // A bad scale ends the tool with status 2, apart from write's 1 for a picture that could not
    // be written.
    const auto output = tools::PNGOutput::fromArguments(argc, argv, "sample-screen.png");
    if (!output) return 2;
    TestPlatform platform;  // the deterministic clock and main queue
    ScreenScene scene;
    scene.displays = {builtIn, studio};
    // Shared by the window and the ring, so the ring encircles exactly that window.
    const CGRect safari{8, 32, 748, 942};
    scene.windows = {
        {101, "Corvalen — Start Page", "Safari", safari, true},
        {102, "Inbox — 3 messages", "Mail", {764, 32, 740, 467}, false},
        {103, "Notes", "Notes", {764, 507, 740, 467}, false},
        {104, "~ — zsh — 120×40", "Terminal", {2160, -86, 624, 760}, false},
    };
    // Held until drawn: a panel nobody holds leaves the screen.
    [[maybe_unused]] auto panels = {ring(safari), badge(), notice("Mail reopened in Workspace 3, where it was · Esc keeps it here"),
                   tile({1836, 180, 316, 300}, "Calendar"), cards()};
    // Renders the scene while every panel is still held, at the chosen scale; write's 0 or 1
    // becomes the exit status.
    return output->write(*ScreenRenderer::render(scene, output->scale));
}
