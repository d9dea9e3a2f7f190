/*
 * Tests the brand colour and the wordmark. The colour is one named colour whose components depend
 * on the appearance, with vibrant dark resolving like dark. The wordmark colours only the "WM" of
 * each exact "CorvalenWM" in that blue and leaves every other run in the given label colour and
 * font.
 */
#include "CorvalenWM/Brand.h"

#include <gtest/gtest.h>

using namespace corvalen;

namespace {

const NSAppearance light = NSAppearance::named(NSAppearance::Name::aqua);
const NSAppearance dark = NSAppearance::named(NSAppearance::Name::darkAqua);

// Collects the text of every run whose foreground is the brand blue.
std::vector<std::string> brandedParts(const NSAttributedString& text) {
    std::vector<std::string> parts;
    for (const auto& run : text.runs())
        if (run.attributes.foregroundColor == Brand::blue()) parts.push_back(text.substring(run.range));
    return parts;
}

}  // namespace

TEST(Brand, BlueIsOneColourThatResolvesPerAppearance) {
    EXPECT_EQ(Brand::blue(), Brand::blue());
    EXPECT_EQ(Brand::blue().colorName(), "CorvalenWMBlue");
    EXPECT_EQ(Brand::blue().resolved(light), (CGColor{0.18, 0.42, 1.0, 1.0}));
    EXPECT_EQ(Brand::blue().resolved(dark), (CGColor{0.43, 0.61, 1.0, 1.0}));
    EXPECT_EQ(Brand::blue().resolved(NSAppearance::named(NSAppearance::Name::vibrantDark)),
              (CGColor{0.43, 0.61, 1.0, 1.0}));
}

// "Welcome to CorvalenWM" is 21 units long, so "WM" takes the range from 19 to 21.
TEST(Brand, WordmarkColoursTheWMOfEveryOccurrence) {
    const NSFont title = NSFont::systemFont(30, NSFontWeight::semibold);
    const NSColor label = NSColor::labelColor();
    auto welcome = Brand::wordmark("Welcome to CorvalenWM", title, label);
    ASSERT_EQ(welcome.runs().size(), 2u);
    EXPECT_EQ(welcome.runs()[0].range, (NSRange{0, 19}));
    EXPECT_EQ(welcome.runs()[0].attributes, (TextAttributes{title, label}));
    EXPECT_EQ(welcome.runs()[1].range, (NSRange{19, 2}));
    EXPECT_EQ(welcome.runs()[1].attributes, (TextAttributes{title, Brand::blue()}));

    // A space, a different case or lowercase letters all fail to match, so the text stays one
    // plain run.
    auto plain = Brand::wordmark("Corvalen WM, corvalenwm", title, label);
    ASSERT_EQ(plain.runs().size(), 1u);
    EXPECT_EQ(plain.runs()[0].attributes.foregroundColor, label);

    // Ranges count UTF-16 units: the emoji before the second name takes two.
    auto twice = Brand::wordmark("CorvalenWMCorvalenWM — 🙂 CorvalenWM!", title, label);
    EXPECT_EQ(brandedParts(twice), (std::vector<std::string>{"WM", "WM", "WM"}));
    // Counting units: 20 for the two names run together, 3 for " — ", 2 for the emoji, 1 for the
    // space and 10 for the name come to 36, where the "!" starts.
    EXPECT_EQ(twice.runs().back().range, (NSRange{36, 1}));
}
