/*
 * Tests opening an address in a browser by running a script through osascript on simulated
 * processes. An exact bundle-ID lookup picks the script dialect. Browsers::open builds a new-tab
 * script when given a point and a new-window script when given none. It passes the script as "-e"
 * and answers the callback on the main queue. A failure is logged once with the runner's error
 * text, and a browser with no dialect fails at once without launching anything.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvalenCore/BrowserScript.h"
#include "CorvalenWM/Browsers.h"
#include "Platform/Controls/Processes.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Dispatch/DispatchQueue.h"

using namespace corvalen;

namespace {

constexpr const char* runner = "/usr/bin/osascript";
// The address holds quotes and a query string. The expected arguments are built by BrowserScript
// from the same inputs, so the tests check what reaches the runner, not how the script quotes it.
constexpr std::string_view address = "https://example.com/a?b=\"c\"";

struct BrowsersTest : ::testing::Test {
    TestPlatform platform;
    Processes processes;
    std::vector<bool> answers;
    bool offMain = false;

    // Keeps each answer in order and notes whether any callback ran off the main queue.
    std::function<void(bool)> record() {
        return [this](bool opened) {
            offMain = offMain || !DispatchQueue::main().isCurrent();
            answers.push_back(opened);
        };
    }
    std::vector<std::string> errors() { return platform.log.messages(OSLogType::error); }
};

}  // namespace

// The lookup is case-sensitive: "com.google.chrome" is absent although the later tests script
// "com.google.Chrome".
TEST(BrowserDialects, ElevenScriptableBrowsersLookedUpExactly) {
    const auto& table = Browsers::dialects();
    EXPECT_EQ(table.size(), 11u);
    EXPECT_EQ(table.at("com.apple.Safari"), BrowserScript::Dialect::safari);
    EXPECT_EQ(table.at("com.apple.SafariTechnologyPreview"), BrowserScript::Dialect::safari);
    EXPECT_EQ(table.at("company.thebrowser.Browser"), BrowserScript::Dialect::chromium);
    EXPECT_EQ(table.at("com.microsoft.edgemac"), BrowserScript::Dialect::chromium);
    EXPECT_EQ(table.count("com.google.chrome"), 0u);
    EXPECT_EQ(table.count("org.mozilla.firefox"), 0u);
}

TEST_F(BrowsersTest, RunsTheDialectsScriptForAWindowOrANewWindow) {
    processes.install(runner, ProcessOutcome{.duration = 0.3});
    Browsers::open(address, "com.apple.Safari", CGPoint{100.4, 49.5}, record());
    Browsers::open(address, "com.google.Chrome", std::nullopt, record());
    // Answers arrive only once dispatch runs, so open never answers a scriptable browser
    // synchronously.
    EXPECT_TRUE(answers.empty());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(errors().empty());
    const std::string tab = BrowserScript::newTab(BrowserScript::Dialect::safari, "com.apple.Safari", address,
                                                  CGPoint{100.4, 49.5});
    const std::string window =
        BrowserScript::newWindow(BrowserScript::Dialect::chromium, "com.google.Chrome", address);
    EXPECT_EQ(processes.launches(), (std::vector<LaunchRecord>{{runner, {"-e", tab}}, {runner, {"-e", window}}}));
}

// The lowercase ID has no dialect, so open answers false synchronously, launches nothing and logs
// nothing.
TEST_F(BrowsersTest, ABrowserThatCantBeScriptedFailsAtOnce) {
    processes.install(runner, ProcessOutcome{});
    Browsers::open(address, "com.google.chrome", CGPoint{0, 0}, record());
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    platform.dispatch.runUntilIdle();
    EXPECT_TRUE(processes.launches().empty());
    EXPECT_TRUE(platform.log.messages().empty());
}

// Standard output is ignored, and the standard error text is logged as it came, trailing newline
// included, under the "tiler" category.
TEST_F(BrowsersTest, AFailedScriptIsLoggedOnceWithTheRunnersText) {
    processes.install(runner, ProcessOutcome{.status = 1,
                                             .standardOutput = "ignored",
                                             .standardError = "execution error: Not authorized (-1743)\n"});
    Browsers::open(address, "com.google.Chrome", std::nullopt, record());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "browser script for com.google.Chrome failed: execution error: Not authorized (-1743)\n"}));
    EXPECT_EQ(platform.log.entries().at(0).category, "tiler");
}

// All 200,000 bytes of error text reach the log from a runner that takes 1 s, so the output is
// read while the process runs.
TEST_F(BrowsersTest, ALargeErrorTextIsReadWhileTheRunnerRuns) {
    const std::string flood(200'000, 'x');
    processes.install(runner, ProcessOutcome{.status = 2, .standardError = flood, .duration = 1});
    Browsers::open(address, "com.brave.Browser", std::nullopt, record());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_EQ(errors(), (std::vector<std::string>{"browser script for com.brave.Browser failed: " + flood}));
}

// Both a runner that never started and error text ending in a cut-off UTF-8 sequence give an empty
// text after the colon, yet each still answers false.
TEST_F(BrowsersTest, ARunnerThatDoesntStartOrWritesNoTextStillAnswers) {
    Browsers::open(address, "com.vivaldi.Vivaldi", std::nullopt, record());  // no runner installed
    platform.dispatch.runUntilIdle();
    processes.install(runner, ProcessOutcome{.status = 1, .standardError = "caf\xc3"});  // cut-off UTF-8
    Browsers::open(address, "com.vivaldi.Vivaldi", std::nullopt, record());
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(errors(), (std::vector<std::string>{"browser script for com.vivaldi.Vivaldi failed: ",
                                                  "browser script for com.vivaldi.Vivaldi failed: "}));
}
