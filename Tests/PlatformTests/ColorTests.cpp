/*
 * Tests NSColor's dynamic colours, which resolve per appearance, its alpha overrides and
 * NSAppearance's best-match rule, against one light and one dark appearance that all the tests
 * share.
 */
#include "TestSupport.h"

using namespace corvalen;

namespace {
// Built once and only read by the tests.
const NSAppearance light(NSAppearance::Name::aqua);
const NSAppearance dark(NSAppearance::Name::darkAqua);
}  // namespace

TEST(Color, DynamicColoursResolvePerAppearance) {
    // The provider is called for each resolution with the appearance being asked about, and
    // bestMatch picks which variant it returns.
    const NSColor blue = NSColor::dynamic("Blue", [](const NSAppearance& appearance) {
        auto match = appearance.bestMatch({NSAppearance::Name::aqua, NSAppearance::Name::darkAqua});
        return match == NSAppearance::Name::darkAqua ? NSColor::srgb(0.43, 0.61, 1.0)
                                                     : NSColor::srgb(0.18, 0.42, 1.0);
    });
    EXPECT_EQ(blue.resolved(light), (CGColor{0.18, 0.42, 1.0, 1}));
    EXPECT_EQ(blue.resolved(dark), (CGColor{0.43, 0.61, 1.0, 1}));
    // A second colour of the same name is another colour.
    EXPECT_NE(blue, NSColor::dynamic("Blue", [](const NSAppearance&) { return NSColor::srgb(0, 0, 0); }));
    // The current drawing appearance decides `cgColor`, and is restored afterwards (the
    // system's is light).
    dark.performAsCurrentDrawingAppearance([&] { EXPECT_EQ(blue.cgColor().red, 0.43); });
    EXPECT_EQ(blue.cgColor().red, 0.18);
}

TEST(Color, AlphaReplacesTheProvidedAlpha) {
    // The label colour's own alpha is 0.85. withAlphaComponent replaces it rather than scaling it,
    // so the result is 0.05 and not 0.85 × 0.05.
    EXPECT_EQ(NSColor::labelColor().resolved(light).alpha, 0.85);
    EXPECT_EQ(NSColor::labelColor().withAlphaComponent(0.05).resolved(dark), CGColor::white(1, 0.05));
    EXPECT_EQ(NSColor::labelColor().withAlphaComponent(1).resolved(light).alpha, 1);
    EXPECT_EQ(NSColor::white(1, 0.08), NSColor::white(1).withAlphaComponent(0.08));
    EXPECT_NE(NSColor::controlAccentColor().resolved(light), NSColor::controlAccentColor().resolved(dark));
}

TEST(Appearance, BestMatchTakesTheFirstOfTheSameKind) {
    using Name = NSAppearance::Name;
    // vibrantDark is of the dark kind, so it matches darkAqua. In the next line vibrantLight comes
    // before aqua in the list, so it wins. With no light-kind name offered, the answer is nullopt.
    EXPECT_EQ(NSAppearance(Name::vibrantDark).bestMatch({Name::aqua, Name::darkAqua}), Name::darkAqua);
    EXPECT_EQ(light.bestMatch({Name::darkAqua, Name::vibrantLight, Name::aqua}), Name::vibrantLight);
    EXPECT_EQ(light.bestMatch({Name::darkAqua}), std::nullopt);
}
