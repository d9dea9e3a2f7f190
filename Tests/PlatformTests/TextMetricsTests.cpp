#include "TestSupport.h"

using namespace corvalen;

namespace {
const NSFont regular12 = NSFont::systemFont(12);
}

TEST(TextMetrics, WidthsFollowTheDocumentedTable) {
    // "Workspace 3": W .92, o .54, r .36, k .54, s .54, p .54, a .54, c .54, e .54,
    // space .28, 3 .60 = 5.94 em.
    EXPECT_NEAR(TextMetrics::width("Workspace 3", regular12), 5.94 * 12, 1e-9);
    const NSFont semibold = NSFont::systemFont(14, NSFontWeight::semibold);
    EXPECT_NEAR(TextMetrics::width("Workspace 3", semibold), 5.94 * 14 * 1.06, 1e-9);
    // Digits share one width so that numbers line up.
    EXPECT_EQ(TextMetrics::width("1111", regular12), TextMetrics::width("8888", regular12));
    // Wide characters take a whole em; a combining accent takes none.
    EXPECT_NEAR(TextMetrics::width("漢字", regular12), 24, 1e-9);
    EXPECT_EQ(TextMetrics::width("e\u0301", regular12), TextMetrics::width("e", regular12));
    EXPECT_EQ(TextMetrics::width("", regular12), 0);
    // Bytes that are not UTF-8 are measured as replacement characters, not skipped.
    EXPECT_NEAR(TextMetrics::width("a\xFF", regular12), (0.54 + 0.72) * 12, 1e-9);
}

TEST(TextMetrics, TruncationKeepsTheRightEnd) {
    const std::string text = "Mail reopened in Workspace 3, where it was";
    const double full = TextMetrics::width(text, regular12);
    EXPECT_EQ(TextMetrics::truncated(text, regular12, full, NSLineBreakMode::byTruncatingTail), text);
    const double limit = full / 2;
    for (auto mode : {NSLineBreakMode::byTruncatingTail, NSLineBreakMode::byTruncatingMiddle,
                      NSLineBreakMode::byTruncatingHead}) {
        std::string cut = TextMetrics::truncated(text, regular12, limit, mode);
        EXPECT_LE(TextMetrics::width(cut, regular12), limit);
        EXPECT_NE(cut.find("\u2026"), std::string::npos);
        // Taking one more character would no longer fit: the cut is as long as it can be.
        EXPECT_GT(TextMetrics::width(cut, regular12) + TextMetrics::advance(U'W', regular12), limit - 1);
    }
    EXPECT_EQ(
        TextMetrics::truncated(text, regular12, limit, NSLineBreakMode::byTruncatingTail).rfind("Mail", 0),
        0u);
    std::string middle = TextMetrics::truncated(text, regular12, limit, NSLineBreakMode::byTruncatingMiddle);
    EXPECT_EQ(middle.rfind("Mail", 0), 0u);
    EXPECT_EQ(middle.substr(middle.size() - 3), "was");
    std::string head = TextMetrics::truncated(text, regular12, limit, NSLineBreakMode::byTruncatingHead);
    EXPECT_EQ(head.rfind("\u2026", 0), 0u);
    // Clipping modes never shorten the text.
    EXPECT_EQ(TextMetrics::truncated(text, regular12, 10, NSLineBreakMode::byClipping), text);
    // No room at all leaves the ellipsis alone; an accent stays with its letter.
    EXPECT_EQ(TextMetrics::truncated(text, regular12, 1, NSLineBreakMode::byTruncatingTail), "\u2026");
    std::string accented =
        TextMetrics::truncated("ae\u0301bcdef", regular12, 30, NSLineBreakMode::byTruncatingTail);
    EXPECT_NE(accented.find("e\u0301"), std::string::npos);
}

TEST(TextMetrics, WrappingBreaksAtSpacesAndInsideLongWords) {
    const double width = TextMetrics::width("Every window,", regular12);
    auto lines = TextMetrics::wrapped("Every window, right where it belongs.", regular12, width);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Every window,");
    for (const auto& line : lines) EXPECT_LE(TextMetrics::width(line, regular12), width);
    EXPECT_EQ(TextMetrics::wrapped("one\ntwo", regular12, 1000), (std::vector<std::string>{"one", "two"}));
    auto broken = TextMetrics::wrapped("Supercalifragilistic", regular12, 40);
    EXPECT_GT(broken.size(), 1u);
    std::string joined;
    for (const auto& line : broken) joined += line;
    EXPECT_EQ(joined, "Supercalifragilistic");
}

TEST(AttributedString, RunsSplitAndMergeOverUTF16Ranges) {
    NSMutableAttributedString text("ab😀cd", {.font = regular12});
    EXPECT_EQ(text.length(), 6u);  // the emoji takes two UTF-16 units
    text.addForegroundColor(NSColor::systemRed(), {2, 2});
    ASSERT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.substring(text.runs()[1].range), "😀");
    EXPECT_EQ(text.attributes(3).foregroundColor, NSColor::systemRed());
    EXPECT_EQ(text.attributes(5).foregroundColor, std::nullopt);
    // Colouring the rest the same way joins the runs again; ranges past the end are cut.
    text.addForegroundColor(NSColor::systemRed(), {0, 2});
    text.addForegroundColor(NSColor::systemRed(), {4, 100});
    ASSERT_EQ(text.runs().size(), 1u);
    EXPECT_EQ(text.runs()[0].range, (NSRange{0, 6}));
}
