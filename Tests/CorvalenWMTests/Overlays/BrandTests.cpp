/*
 * Checks that Brand::wordmark splits a string into attribute runs, colouring the "WM" of each
 * exact, case-sensitive "CorvalenWM" in Brand::blue() and leaving the rest in the given colour.
 */
#include "CorvalenWM/Brand.h"

#include <gtest/gtest.h>

using namespace corvalen;

TEST(Brand, WordmarkColoursTheWMOfEveryOccurrenceInTheBlueOfTheAppearance) {
    const NSFont font = NSFont::systemFont(30, NSFontWeight::semibold);
    const NSColor label = NSColor::labelColor();
    auto welcome = Brand::wordmark("Welcome to CorvalenWM", font, label);
    ASSERT_EQ(welcome.runs().size(), 2u);
    EXPECT_EQ(welcome.runs()[0].attributes, (TextAttributes{font, label}));
    // "WM" starts at offset 19 of "Welcome to CorvalenWM" and is 2 units long.
    EXPECT_EQ(welcome.runs()[1].range, (NSRange{19, 2}));
    EXPECT_EQ(welcome.runs()[1].attributes, (TextAttributes{font, Brand::blue()}));
    EXPECT_EQ(Brand::wordmark("Corvalen WM, corvalenwm", font, label).runs().size(), 1u);

    // Ranges count UTF-16 units: the emoji before the third name takes two.
    std::vector<std::string> branded;
    auto thrice = Brand::wordmark("CorvalenWMCorvalenWM — 🙂 CorvalenWM!", font, label);
    for (const auto& run : thrice.runs())
        if (run.attributes.foregroundColor == Brand::blue()) branded.push_back(thrice.substring(run.range));
    EXPECT_EQ(branded, (std::vector<std::string>{"WM", "WM", "WM"}));
    // 20 units for two names, 3 for space, dash and space, 2 for the emoji, 1 more space and 10
    // for the last name puts "!" at 36.
    EXPECT_EQ(thrice.runs().back().range, (NSRange{36, 1}));
}
