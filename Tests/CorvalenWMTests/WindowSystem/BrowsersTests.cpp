/*
 * Runs Browsers::open against a fake process launcher and checks which script is launched, what
 * the callback is told, and what gets logged. Each test installs an outcome for the script runner
 * and calls open. It then drains the test dispatcher with runUntilIdle before reading answers,
 * launches and the error log.
 */
#include "CorvalenWM/Browsers.h"

#include "CorvalenCore/BrowserScript.h"
#include "Platform/Controls/Processes.h"
#include "TestSupport.h"

using namespace corvalen;
using testing_support::Strings;

namespace {

constexpr const char* runner = "/usr/bin/osascript";
constexpr std::string_view address = "https://example.com/a?b=\"c\"";

// answers keeps each callback's result in the order the callbacks ran; offMain latches true once
// any callback runs off the main queue.
struct BrowsersTest : ::testing::Test {
    TestPlatform platform;
    Processes processes;
    std::vector<bool> answers;
    bool offMain = false;

    void open(const std::string& bundleID, std::optional<CGPoint> windowAt = std::nullopt) {
        Browsers::open(address, bundleID, windowAt, [this](bool opened) {
            offMain = offMain || !DispatchQueue::main().isCurrent();
            answers.push_back(opened);
        });
    }
    Strings errors() { return platform.log.messages(OSLogType::error); }
};

}  // namespace

TEST_F(BrowsersTest, RunsTheDialectsScriptForAWindowOrANewWindow) {
    processes.install(runner, ProcessOutcome{.duration = 0.3});
    open("com.apple.Safari", CGPoint{100.4, 49.5});
    open("com.google.Chrome");
    open("com.google.chrome", CGPoint{0, 0});  // not scriptable: fails at once
    // The lowercase identifier is answered before the dispatcher runs, so its false comes first
    // even though it was asked last.
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(platform.log.messages().empty());
    // Safari gets the new-tab script with its point, and Chrome, given no point, gets the
    // new-window script; each script is passed whole as the argument after -e.
    const std::string tab = BrowserScript::newTab(BrowserScript::Dialect::safari, "com.apple.Safari", address,
                                                  CGPoint{100.4, 49.5});
    const std::string window =
        BrowserScript::newWindow(BrowserScript::Dialect::chromium, "com.google.Chrome", address);
    EXPECT_EQ(processes.launches(),
              (std::vector<LaunchRecord>{{runner, {"-e", tab}}, {runner, {"-e", window}}}));
}

TEST_F(BrowsersTest, AFailedScriptIsLoggedOnceWithTheRunnersText) {
    open("com.vivaldi.Vivaldi");  // no runner installed
    platform.dispatch.runUntilIdle();
    processes.install(runner, ProcessOutcome{.status = 1, .standardError = "caf\xc3"});  // cut-off UTF-8
    open("com.vivaldi.Vivaldi");
    platform.dispatch.runUntilIdle();
    processes.install(runner, ProcessOutcome{.status = 1,
                                             .standardOutput = "ignored",
                                             .standardError = "execution error: Not authorized (-1743)\n"});
    open("com.google.Chrome");
    platform.dispatch.runUntilIdle();
    // All three fail: no runner, an undecodable error text logged as empty, and a non-zero status
    // whose standard output is dropped and whose standard error is kept verbatim, newline
    // included.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(errors(),
              (Strings{"browser script for com.vivaldi.Vivaldi failed: ",
                       "browser script for com.vivaldi.Vivaldi failed: ",
                       "browser script for com.google.Chrome failed: execution error: Not authorized "
                       "(-1743)\n"}));
    EXPECT_EQ(platform.log.entries().at(0).subsystem, "com.quarnevillet.corvalen");
    EXPECT_EQ(platform.log.entries().at(0).category, "tiler");
}

TEST_F(BrowsersTest, ALargeErrorTextIsReadWhileTheRunnerRuns) {
    const std::string flood(200'000, 'x');
    // A pipe holds far less than 200,000 bytes, so this runner can only finish if its error output
    // is drained while it runs; the whole text must then reach the log.
    processes.install(runner, ProcessOutcome{.status = 2, .standardError = flood, .duration = 1});
    open("com.brave.Browser");
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_EQ(errors(), (Strings{"browser script for com.brave.Browser failed: " + flood}));
}
