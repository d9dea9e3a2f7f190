/*
 * Tests the support summary end to end. SupportDiagnostics::gather turns the tiler and the
 * platform stubs into an app line, a system line, settings lines and one entry per screen.
 * SupportDiagnostics::copy adds the recent error lines, puts the text on the general pasteboard
 * and shows a timed notice. recentErrors turns an unreadable log into a single scrubbed line. The
 * fixture sets displays, OS, hardware model and bundle values before make(), so every expected
 * string depends on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvalenWM/SupportDiagnostics.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Controls/AppServices.h"
#include "Platform/Controls/BundleInfo.h"
#include "Platform/Foundation/FileManager.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// A 1440 × 900 main display and another to its right.
struct SupportDiagnosticsTest : TilerFixture {
    BundleInfo bundle;
    AppServices services;

    SupportDiagnosticsTest() {
        desktop.addDisplay({.name = "Studio", .frame = {0, 0, 1440, 900}});
        desktop.addDisplay({.name = "Dummy", .frame = {1440, 0, 1280, 800}});
        desktop.setOperatingSystem({14, 5, 0}, "23F79");
        desktop.setHardwareModel("Mac14,2");
        // With no short version string, the app line shows "?" where the version goes, followed by
        // the build number in parentheses: "CorvalenWM ? (45)".
        bundle.setValue("CFBundleShortVersionString", std::nullopt);
        bundle.setValue("CFBundleVersion", CFTypeRef("45"));
        // make() runs last so the tiler is built against the displays and bundle values above.
        make();
    }
};

}  // namespace

TEST_F(SupportDiagnosticsTest, GathersVersionsSettingsAndScreens) {
    tiler->setUseAllDisplays(false);
    // Passing true as the second argument is what makes the app line end in "release build".
    SupportSummary summary = SupportDiagnostics::gather(*tiler, true);
    EXPECT_EQ(summary.app, "CorvalenWM ? (45), release build");
    EXPECT_EQ(summary.system, "macOS 14.5 (23F79), Mac14,2");
    EXPECT_EQ(summary.settings, (Strings{"Accessibility: allowed", "Screen Recording: not allowed",
                                         "tiling: paused", "Use All Displays: off", "Launch at Login: off"}));
    ASSERT_EQ(summary.screens.size(), 2u);
    EXPECT_EQ(summary.screens[0].scale, 2.0);
    EXPECT_EQ(summary.screens[1].name, "Dummy");
    // A display id that matches no screen falls back to a scale of 1.0.
    EXPECT_EQ(SupportDiagnostics::scale(Display{.id = 4242}), 1.0);
    EXPECT_TRUE(summary.screens[0].tiled && summary.screens[0].isMain);
    // With Use All Displays off, only the main display is marked as tiled.
    EXPECT_FALSE(summary.screens[1].tiled);
    EXPECT_EQ(summary.currentWorkspace, 1);

    desktop.setOperatingSystem({15, 1, 2}, "24B91");
    // A failing hw.model sysctl turns the model into "unknown Mac", and a three-part OS version
    // prints all three parts.
    desktop.failSysctl("hw.model", true);
    EXPECT_EQ(SupportDiagnostics::gather(*tiler, false).system, "macOS 15.1.2 (24B91), unknown Mac");
}

// Copying: the newest 30 error lines of the day, in order; the pasteboard holds the text
// alone; a notice names where to send it, for 4 s.
TEST_F(SupportDiagnosticsTest, CopiesTheSummaryWithTheNewestErrors) {
    // Writes 35 errors interleaved with 35 ordinary events; only errors count toward the summary.
    for (int line = 1; line <= 35; ++line) {
        tilerLog().error("failure %ld", static_cast<long>(line));
        tilerLog().log("event %ld", static_cast<long>(line));
    }
    NSPasteboard::general().clearContents();
    // An HTML entry left on the pasteboard checks that copy replaces everything, leaving the plain
    // string type alone.
    NSPasteboard::general().setString("earlier", "public.html");
    SupportDiagnostics::copy(tiler, true);
    settle(0.1);

    EXPECT_EQ(NSPasteboard::general().types(), (Strings{NSPasteboardTypes::string}));
    std::string text = NSPasteboard::general().stringForType(NSPasteboardTypes::string).value_or("");
    EXPECT_NE(text.find("Errors in the last day (30)"), std::string::npos);
    // Of the 35 errors, 35 − 30 = 5 are dropped, so failure 5 is gone and failure 6 is the oldest
    // line kept, appearing before failure 35.
    EXPECT_EQ(text.find("failure 5\n"), std::string::npos);
    size_t sixth = text.find("tiler: failure 6\n"), last = text.find("tiler: failure 35");
    EXPECT_NE(sixth, std::string::npos);
    EXPECT_NE(last, std::string::npos);
    EXPECT_LT(sixth, last);
    EXPECT_EQ(text.find("event"), std::string::npos);
    EXPECT_EQ(logged().back(), "copied diagnostics (read the log in 0 ms)");

    const auto& notice = tiler->quietLine;
    EXPECT_EQ(notice.label()->stringValue(), std::string("Diagnostics copied. Paste them into an email to ") +
                                                 SupportDiagnostics::supportAddress + ".");
    // The notice lasts 4 s: at 0.1 + 3.8 = 3.9 s it is still up, and at 4.5 s it is hidden.
    settle(3.8);
    EXPECT_TRUE(notice.panel()->isVisible());
    settle(0.6);
    EXPECT_FALSE(notice.panel()->isVisible());
}

TEST_F(SupportDiagnosticsTest, AnUnreadableLogGivesOneLine) {
    // A failed log read produces exactly one line: the fixed prefix followed by the error text,
    // with the home directory removed by SupportSummary::scrub.
    platform.log.failReads("The log store at /Users/ada/Library/Logs is gone");
    EXPECT_EQ(SupportDiagnostics::recentErrors(30),
              (Strings{"couldn't read CorvalenWM's log: " +
                       SupportSummary::scrub("The log store at /Users/ada/Library/Logs is gone",
                                             NSHomeDirectory())}));
    EXPECT_EQ(SupportDiagnostics::recentErrors(30)[0].rfind("couldn't read CorvalenWM's log: ", 0), 0u);
}
