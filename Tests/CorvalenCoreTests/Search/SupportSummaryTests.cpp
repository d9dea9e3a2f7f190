/*
 * Checks the plain-text diagnostics report and the helpers behind it: number formatting,
 * size-limit text, one-line window descriptions, the whole multi-section report, and the scrubber
 * that masks paths, links, emails and quoted text. The window and builtIn helpers build fixtures
 * with designated initializers, so every field they leave out keeps its default. The text tests
 * pin the exact output, so changing a heading, separator, indent or section order means changing
 * the expected strings here.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/SupportSummary.h"
#include "CorvalenCore/Text.h"

using namespace corvalen;
using std::string;

namespace {
using Window = SupportSummary::Window;
// A fixed moment keeps the dated header line the same on every run; only the zone passed to text
// changes how it reads.
const double evening = 1796424420;  // 2026-12-04 22:47 UTC

// Every window defaults to the state "S" so expected lines stay short; kind, resizable and limits
// keep defaults that, as the expected text shows, add nothing to a description.
Window window(uint32_t id, string app, string state = "S") { return {.id = id, .app = app, .state = state}; }

// A main, tiled display whose usable height is 37 less than its frame (982 against 945); the
// full-summary test copies it and moves it left to make a second, untiled display.
SupportSummary::Screen builtIn() {
    return {.name = "Built-in",
            .frame = {0, 0, 1512, 982},
            .visible = {0, 0, 1512, 945},
            .scale = 2,
            .isMain = true,
            .tiled = true};
}
}  // namespace

// number drops the sign of negative zero and keeps at most one decimal, so 0.25 gives 0.2 and not
// 0.3, and it writes large values out in full instead of with an exponent.
TEST(SupportSummaryWindows, NumbersLimitsAndDescriptions) {
    EXPECT_EQ(SupportSummary::number(-25), "-25");
    EXPECT_EQ(SupportSummary::number(-0.0), "0");
    EXPECT_EQ(SupportSummary::number(1117.5), "1117.5");
    EXPECT_EQ(SupportSummary::number(0.25), "0.2");
    EXPECT_EQ(SupportSummary::number(1e20), "100000000000000000000");

    // An unset side prints as an en dash, with the multiplication sign between width and height.
    EXPECT_EQ(SupportSummary::limitsText({.minWidth = 300}), "min 300\u00D7\u2013");
    EXPECT_EQ(SupportSummary::limitsText({.maxHeight = 800}), "max \u2013\u00D7800");
    // The text collapses to fixed only when both minimums equal both maximums; with the height
    // maximum unset below, the equal widths still split into separate min and max parts.
    EXPECT_EQ(
        SupportSummary::limitsText({.minWidth = 300, .maxWidth = 300, .minHeight = 200, .maxHeight = 200}),
        "fixed 300\u00D7200");
    EXPECT_EQ(SupportSummary::limitsText({.minWidth = 300, .maxWidth = 300, .minHeight = 200}),
              "min 300\u00D7200, max 300\u00D7\u2013");
    // No limits at all give an empty string, so empty limits add nothing to a description, as the
    // last check shows.
    EXPECT_EQ(SupportSummary::limitsText({}), "");

    Window notes = window(4021, "Notes");
    notes.kind = WindowBehavior::document;
    // A description is the id, the app, a colon, then the state and the kind; resizable false adds
    // fixed size, and non-empty limits add their text last.
    EXPECT_EQ(SupportSummary::describe(notes), "4021 Notes: S, document");
    Window dialog = window(7, "Finder", "floating");
    dialog.kind = WindowBehavior::dialog;
    dialog.resizable = false;
    dialog.limits = SizeLimits{.minWidth = 400, .minHeight = 300};
    EXPECT_EQ(SupportSummary::describe(dialog), "7 Finder: floating, dialog, fixed size, min 400\u00D7300");
    notes.limits = SizeLimits{};  // present but empty: not listed
    EXPECT_EQ(SupportSummary::describe(notes), "4021 Notes: S, document");
}

// With no displays, workspaces, untiled windows or errors every section still prints, with a count
// of zero and a none line under the two list sections. Berlin is one hour ahead of UTC, so 22:47
// becomes 23:47 +01:00.
TEST(SupportSummaryText, EmptySummaryHasItsOwnLines) {
    SupportSummary summary{
        .app = "CorvalenWM 1.0 (7)", .system = "macOS 14.5, Mac15,3", .currentWorkspace = 1, .made = evening};
    EXPECT_EQ(summary.text("Europe/Berlin"),
              "CorvalenWM diagnostics, 2026-12-04 23:47 +01:00\n"
              "CorvalenWM 1.0 (7)\n"
              "macOS 14.5, Mac15,3\n"
              "\n"
              "Displays (0)\n"
              "\n"
              "Workspaces: 0, current 1\n"
              "\n"
              "Not in a tile (0)\n"
              "  none\n"
              "\n"
              "Errors in the last day (0)\n"
              "  none\n");
    // Without a zone the date depends on where the test runs, so only the part of the header that
    // every zone leaves the same is checked.
    EXPECT_TRUE(summary.text().starts_with("CorvalenWM diagnostics, 2026-12-0"));
}

TEST(SupportSummaryText, FullSummaryLineByLine) {
    SupportSummary::Screen left = builtIn();
    left.frame.origin.x = left.visible.origin.x = -1920;
    left.isMain = left.tiled = false;
    SupportSummary::Screen odd{.name = "Studio",
                               .frame = {1512, -200.5, 2560, 1440},
                               .visible = {1512, -175, 2560, 1415},
                               .scale = 1.5,
                               .tiled = true};
    // Ten columns with only the first and the last filled: empty columns print nothing, yet
    // numbering follows position from 1, so the last prints as column 10.
    std::vector<std::vector<Window>> columns(10);
    columns[0] = {window(1, "Safari"), window(2, "Mail"), window(3, "Notes")};
    columns[9] = {window(4, "Xcode"), window(5, "Terminal")};
    Window untiled = window(9, "Finder", "minimized");
    untiled.resizable = false;

    SupportSummary summary{
        .app = "app",
        .system = "system",
        .settings = {"workspaceCount 3", "useAllDisplays true"},
        .screens = {builtIn(), left, odd},
        .currentWorkspace = 1,
        .workspaces = {{1,
                        {{.display = "Built-in", .columns = columns, .focus = true},
                         {.display = "Studio", .columns = {}}}},
                       {2, {{.display = "Built-in", .columns = {}}}},
                       {3, {}},
                       {4, {{.display = "Studio", .columns = {{}, {window(6, "Music")}}}}}},
        .untiled = {untiled},
        .errors = {"first <path>", "second"},
        .made = evening,
    };
    // In UTC the header ends in Z rather than +00:00; settings are indented under the system line,
    // and further windows of a column are padded to line up under its first window.
    EXPECT_EQ(summary.text("UTC"),
              "CorvalenWM diagnostics, 2026-12-04 22:47 Z\n"
              "app\n"
              "system\n"
              "  workspaceCount 3\n"
              "  useAllDisplays true\n"
              "\n"
              "Displays (3)\n"
              "- Built-in (main): 1512\u00D7982 at 0,0, @2x, usable 1512\u00D7945 at 0,0\n"
              "- Built-in: 1512\u00D7982 at -1920,0, @2x, usable 1512\u00D7945 at -1920,0, not tiled\n"
              "- Studio: 2560\u00D71440 at 1512,-200.5, @1.5x, usable 2560\u00D71415 at 1512,-175\n"
              "\n"
              "Workspaces: 4, current 1\n"
              "Workspace 1 (current)\n"
              "  Built-in (Focus on)\n"
              "    column 1: 1 Safari: S\n"
              "              2 Mail: S\n"
              "              3 Notes: S\n"
              "    column 10: 4 Xcode: S\n"
              "               5 Terminal: S\n"
              "Workspace 2: no windows\n"
              "Workspace 3: no windows\n"
              "Workspace 4\n"
              "  Studio\n"
              "    column 2: 6 Music: S\n"
              "\n"
              "Not in a tile (1)\n"
              "- 9 Finder: minimized, fixed size\n"
              "\n"
              "Errors in the last day (2)\n"
              "- first <path>\n"
              "- second\n");
}

// Each path, link and email becomes a marker, and text inside straight or curly quotes becomes an
// ellipsis; in the angle-bracket case the brackets stay around the email marker, while the quoted
// email is hidden by the quote rule.
TEST(SupportSummaryScrub, ReplacesLinksAddressesQuotesAndPaths) {
    const string home = "/Users/someone";
    auto scrub = [&](const string& line) { return SupportSummary::scrub(line, home); };
    // A path under the home folder becomes <path> as a whole, not ~ plus the rest; only the home
    // folder alone becomes ~.
    EXPECT_EQ(scrub("/Users/someone/Documents/a.txt"), "<path>");
    // A path runs on over spaces, up to a quote, comma, semicolon, bracket or line end.
    EXPECT_EQ(scrub("cannot open /Users/someone/My Files/x.plist: denied"), "cannot open <path>");
    EXPECT_EQ(scrub("open /tmp/a b; retry\nline /x"), "open <path>; retry\nline <path>");
    // Links of any scheme are replaced whole, query string included.
    EXPECT_EQ(scrub("see https://example.com/a?b=c and ftp://x.y"), "see <link> and <link>");
    EXPECT_EQ(scrub("mail al.ice+x@example.co.uk now"), "mail <email> now");
    EXPECT_EQ(scrub("to <bo@x.io> \u201Cjo@y.org\u201D"), "to <<email>> \u201C\u2026\u201D");
    EXPECT_EQ(scrub("file \u201CReport.pdf\u201D missing"), "file \u201C\u2026\u201D missing");
    EXPECT_EQ(scrub("app \u2018Secret\u2019 quit"), "app \u2018\u2026\u2019 quit");
    EXPECT_EQ(scrub("window \"Bank statement\" closed"), "window \"\u2026\" closed");
    EXPECT_EQ(scrub("in ~/Desktop/notes, again"), "in <path>, again");
    EXPECT_EQ(scrub("(/tmp/x) [/var/y] {/etc/z}"), "(<path>) [<path>] {<path>}");
    // Slashes after a word, a dot or a colon are no paths: ratios, versions, times.
    EXPECT_EQ(scrub("1/2 and v1.0/beta at 10:30/x"), "1/2 and v1.0/beta at 10:30/x");
    // A home folder of one character is no home folder.
    EXPECT_EQ(SupportSummary::scrub("x /home/a, /home/al", "/"), "x <path>, <path>");
}

// After the home prefix the next character must end the folder; if it does not, the longer path is
// scrubbed as an ordinary path, and inside quotes it becomes an ellipsis.
TEST(SupportSummaryScrub, HomeIsReplacedOnlyAsAWholeFolder) {
    // Replacing the home "/Users/al" inside "/Users/alice" would leave "~ice".
    EXPECT_EQ(SupportSummary::scrub("open /Users/alice/x.txt, failed", "/Users/al"), "open <path>, failed");
    EXPECT_EQ(SupportSummary::scrub("see\"/Users/alice\"", "/Users/al"), "see\"\u2026\"");
    // Kept as the home: at the end, before a slash, space, quote, comma, semicolon or bracket.
    for (const char* after : {"", "/", " ", "\t", ",", ";", ")", "]", "}", "'", "\u2019", "\u201D"})
        EXPECT_EQ(SupportSummary::scrub("x=/Users/al" + string(after), "/Users/al"), "x=~" + string(after));
    EXPECT_EQ(SupportSummary::scrub("home is /Users/al", "/Users/al"), "home is ~");
    // Between semicolons, the exact home becomes ~ on both sides while the longer path in the
    // middle becomes <path>.
    EXPECT_EQ(SupportSummary::scrub("/Users/al;/Users/alan;/Users/al", "/Users/al"), "~;<path>;~");
    // A home given with a trailing slash still matches, and that slash is taken in with it,
    // leaving "a ~ b".
    EXPECT_EQ(SupportSummary::scrub("a /Users/al/ b", "/Users/al/"), "a ~ b");
}

// A line over 240 characters keeps its first 239 and gains an ellipsis, exactly 240 in all; a line
// of exactly 240 stays as it is.
TEST(SupportSummaryScrub, CutsLongLinesToTwoHundredFortyCharacters) {
    const string scrubbed = SupportSummary::scrub(string(300, 'x'), "/Users/someone");
    EXPECT_EQ(scrubbed, string(239, 'x') + "\u2026");
    EXPECT_EQ(text::characterCount(scrubbed), 240u);
    EXPECT_EQ(SupportSummary::scrub(string(240, 'x'), ""), string(240, 'x'));
    // Counted in characters, not bytes: an accented letter is one.
    string accents;
    // Each pair is one character of two code points, so 241 pairs go over the limit and the cut
    // keeps 239 whole pairs, never parting a mark from its letter.
    for (int i = 0; i < 241; ++i) accents += "e\u0301";
    const string cutAccents = SupportSummary::scrub(accents, "");
    EXPECT_EQ(text::characterCount(cutAccents), 240u);
    EXPECT_TRUE(cutAccents.ends_with("e\u0301\u2026"));
    // Long hostile lines stay linear: a megabyte of quotes and slashes.
    string hostile;
    // Each repetition is 8 bytes, 800,000 in all; the check is only that the result is cut to 240
    // characters, while the time taken is not asserted.
    for (int i = 0; i < 100000; ++i) hostile += "\"/a@b.c ";
    EXPECT_EQ(text::characterCount(SupportSummary::scrub(hostile, "/a")), 240u);
}
