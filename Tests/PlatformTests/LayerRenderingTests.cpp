#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::platform_testing;

namespace {

// The image's pixel at a point of the view's y-up coordinates.
CGColor at(const CGImage& image, double x, double y) {
    return image.color(static_cast<int>(x), image.height() - 1 - static_cast<int>(y));
}

constexpr CGColor red{1, 0, 0, 1};
constexpr CGColor green{0, 1, 0, 1};

}  // namespace

TEST(LayerRendering, DepthMasksAndGradients) {
    TestPlatform platform;
    auto view = stage();
    auto high = square({0, 0, 60, 60}, red);
    high->setZPosition(50);
    auto low = square({30, 0, 60, 60}, green);
    view->layer()->addSublayer(high);
    view->layer()->addSublayer(low);  // added later but lower
    auto clip = square({120, 20, 40, 40}, CGColor{0, 0, 1, 1});
    clip->setMasksToBounds(true);
    clip->addSublayer(square({20, 20, 60, 60}, red));  // overhangs its superlayer
    view->layer()->addSublayer(clip);

    auto image = ScreenRenderer::renderView(*view);
    EXPECT_EQ(at(*image, 45, 30), red);  // the higher layer covers the overlap
    EXPECT_EQ(at(*image, 75, 30), green);
    EXPECT_EQ(at(*image, 150, 50), red);                    // inside the clip
    EXPECT_EQ(at(*image, 170, 50), (CGColor{1, 1, 1, 1}));  // cut off outside it

    auto wallpaper = CAGradientLayer::make();
    wallpaper->colors = {red, green};
    wallpaper->startPoint = {0, 1};  // top left
    wallpaper->endPoint = {1, 0};    // bottom right
    wallpaper->setFrame({0, 0, 200, 100});
    auto gradientView = stage();
    gradientView->layer()->addSublayer(wallpaper);
    auto gradient = ScreenRenderer::renderView(*gradientView);
    EXPECT_GT(at(*gradient, 2, 97).red, 0.95);
    EXPECT_GT(at(*gradient, 197, 2).green, 0.95);
    EXPECT_NEAR(at(*gradient, 100, 50).red, 0.5, 0.05);
}

TEST(LayerRendering, ShadowsTransformsAndTiltedCards) {
    TestPlatform platform;
    auto view = stage();
    auto card = square({50, 40, 100, 40}, CGColor{0.9, 0.9, 0.9, 1});
    card->setShadowOpacity(0.45);
    card->setShadowRadius(16);
    card->setShadowOffset({0, -8});
    view->layer()->addSublayer(card);
    auto image = ScreenRenderer::renderView(*view);
    EXPECT_LT(at(*image, 100, 36).red, 0.95);  // shadow just below the card
    EXPECT_EQ(at(*image, 100, 90).red, 1);     // none far above it

    // Turned about its left edge under perspective, the card looks narrower.
    auto flat = stage();
    auto tiltedStage = stage();
    for (auto* holder : {flat.get(), tiltedStage.get()}) {
        auto layer = square({0, 0, 120, 60}, red);
        layer->setAnchorPoint({0, 0.5});
        layer->setPosition({20, 50});
        if (holder == tiltedStage.get()) {
            CATransform3D perspective;
            perspective.m34 = -1.0 / 850;
            holder->layer()->setSublayerTransform(perspective);
            layer->setTransform(CATransform3DMakeRotation(0.52, 0, 1, 0));
        }
        holder->layer()->addSublayer(layer);
    }
    auto rightmostRed = [](const CGImage& picture) {
        int right = 0;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.color(x, 50) == red) right = x;
        return right;
    };
    EXPECT_EQ(rightmostRed(*ScreenRenderer::renderView(*flat)), 139);
    const int tilted = rightmostRed(*ScreenRenderer::renderView(*tiltedStage));
    EXPECT_LT(tilted, 130);
    EXPECT_GT(tilted, 100);
    EXPECT_EQ(ScreenRenderer::renderView(*tiltedStage)->color(22, 50), red);  // the hinge stays put
}

TEST(LayerRendering, EntryGroupsHoldTheirFirstPoseUntilTheirTurn) {
    TestPlatform platform;
    auto view = stage();
    auto card = square({40, 20, 100, 60}, red);
    view->layer()->addSublayer(card);
    auto entry = CAAnimationGroup::make();
    auto fade = CABasicAnimation::make("opacity");
    fade->fromValue = 0.0;
    auto slide = CABasicAnimation::make("transform");
    slide->fromValue = CATransform3DMakeTranslation(-140, 0, 0);
    entry->animations = {fade, slide};
    entry->duration = 0.32;
    entry->beginTime = CACurrentMediaTime() + 2 * 0.035;
    entry->fillMode = CAFillMode::backwards;
    card->add(entry, "in");
    const double now = CACurrentMediaTime();
    EXPECT_EQ(card->presentation(now).opacity, 0);
    EXPECT_EQ(card->presentation(now).transform.m41, -140);
    EXPECT_EQ(at(*ScreenRenderer::renderView(*view, 1, now), 90, 50), (CGColor{1, 1, 1, 1}));
    EXPECT_EQ(at(*ScreenRenderer::renderView(*view, 1, now + 0.07 + 0.32), 90, 50), red);
    platform.dispatch.advance(0.4);
    EXPECT_TRUE(card->animationKeys().empty());
}

TEST(TextDrawing, AttributedRunsAndBaselines) {
    TestPlatform platform;
    // A label whose last two letters are blue: blue ink only on the right.
    NSMutableAttributedString styled("MMMMWW", {.font = NSFont::systemFont(30, NSFontWeight::bold)});
    styled.addForegroundColor(NSColor::srgb(0, 0, 1), {4, 2});
    auto label = NSTextField::labelWithAttributedString(styled);
    label->textColor = NSColor::blackColor();
    label->font = NSFont::systemFont(30, NSFontWeight::bold);
    label->setFrameSize(label->intrinsicContentSize());
    auto image = ScreenRenderer::renderView(*label);
    const double split = NSTextField::cellPadding + TextMetrics::width("MMMM", label->font);
    int blueLeft = 0;
    int blueRight = 0;
    int darkLeft = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const CGColor pixel = image->color(x, y);
            const bool blue = pixel.alpha > 0.5 && pixel.blue > 0.6 && pixel.red < 0.3;
            const bool dark = pixel.alpha > 0.5 && pixel.blue < 0.3;
            (x < split ? blueLeft : blueRight) += blue;
            darkLeft += dark && x < split - 2;
        }
    EXPECT_EQ(blueLeft, 0);
    EXPECT_GT(blueRight, 50);
    EXPECT_GT(darkLeft, 50);

    // Text drawn at a point sits on the same line in flipped and unflipped views: the
    // point is the line's bottom-left (top-left when flipped) corner.
    class Writer : public NSView {
    public:
        Writer(bool flipped, CGPoint point) : NSView({0, 0, 100, 40}), flipped_(flipped), point_(point) {}
        bool isFlipped() const override { return flipped_; }
        void draw(CGRect) override {
            drawString("HHHH", point_,
                       {.font = NSFont::systemFont(20), .foregroundColor = NSColor::blackColor()});
        }

    private:
        bool flipped_;
        CGPoint point_;
    };
    const NSFont font = NSFont::systemFont(20);
    Writer upright(false, {0, 40 - font.lineHeight()});
    Writer flipped(true, {0, 0});
    auto inkRows = [](const CGImage& picture) {
        std::pair<int, int> rows{picture.height(), -1};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.color(x, y).alpha > 0.5)
                    rows = {std::min(rows.first, y), std::max(rows.second, y)};
        return rows;
    };
    EXPECT_EQ(inkRows(*ScreenRenderer::renderView(upright)), inkRows(*ScreenRenderer::renderView(flipped)));
    EXPECT_LT(inkRows(*ScreenRenderer::renderView(flipped)).second, 24);
}

// A label is drawn as one run of text, where its transform puts it: not glyph by glyph
// snapped to whole pixels, which turned a Shelf card's "Preview" into "Pre view". Moved
// by a fraction of a pixel, its ink moves by that fraction.
TEST(TextDrawing, ALabelIsOneRunWhereverItsTransformPutsIt) {
    TestPlatform platform;
    // The ink's centre, in pixels, of the label on a card turned as the Shelf turns it,
    // the label moved along the card by `shift` points.
    const auto inkCentre = [](double shift) {
        auto view = stage(300, 800);
        view->layer()->setBackgroundColor(CGColor{0, 0, 0, 1});
        CATransform3D perspective;
        perspective.m34 = -1.0 / 850;
        view->layer()->setSublayerTransform(perspective);
        auto card = CALayer::make();
        card->setBounds({0, 0, 196, 100});
        card->setAnchorPoint({0, 0.5});
        card->setPosition({34, 750});
        card->setTransform(CATransform3DMakeRotation(0.52, 0, 1, 0));
        auto label = CATextLayer::make();
        label->string = std::string("Preview");
        label->fontSize = 11;
        label->foregroundColor = CGColor{1, 1, 1, 1};
        label->setFrame({26 + shift, -17, 170, 14});
        card->addSublayer(label);
        view->layer()->addSublayer(card);
        auto picture = ScreenRenderer::renderView(*view, 0.5);
        double ink = 0, x = 0, y = 0;
        for (int row = 0; row < picture->height(); ++row)
            for (int column = 0; column < picture->width(); ++column) {
                const double light = picture->color(column, row).red;
                ink += light;
                x += light * column;
                y += light * row;
            }
        return CGPoint{x / ink, y / ink};
    };
    const CGPoint start = inkCentre(0), far = inkCentre(8);
    for (double shift : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}) {
        const CGPoint moved = inkCentre(shift);
        EXPECT_NEAR(moved.x, start.x + (far.x - start.x) * shift / 8, 0.1) << shift;
        EXPECT_NEAR(moved.y, start.y + (far.y - start.y) * shift / 8, 0.1) << shift;
    }
}

// Text that is not UTF-8 (a hostile window title, a cut name) is drawn as it is
// measured: each invalid sequence a replacement character, a NUL nothing.
TEST(TextDrawing, BytesThatAreNotUTF8AreDrawnAsReplacementCharacters) {
    TestPlatform platform;
    const auto drawn = [](const std::string& text) {
        auto label = NSTextField::labelWithString(text);
        label->font = NSFont::systemFont(30);
        label->textColor = NSColor::blackColor();
        label->setFrameSize({300, 40});
        return ScreenRenderer::renderView(*label)->pixels();
    };
    const std::pair<std::string, std::string> cases[] = {
        {"\xff"
         "Mail",
         "\uFFFDMail"},
        {"Caf\xc3\x28"
         "e",
         "Caf\uFFFD(e"},
        {"Mail \xe2\x82", "Mail \uFFFD"},
        {"\xed\xa0\x80"
         "M",
         "\uFFFD\uFFFD\uFFFDM"},
        {std::string("Ma\0il", 5), "Mail"},
    };
    for (const auto& [given, shown] : cases) EXPECT_TRUE(drawn(given) == drawn(shown)) << shown;
    EXPECT_NE(drawn("Mail"), drawn("\uFFFDMail"));
}
