/*
 * Tests the simulated process layer. A program is installed under a path, either as a handler of
 * the launch arguments or as a fixed outcome, and a Process launched there writes that outcome
 * into its pipes on the deterministic clock. A process whose output exceeds Pipe::capacity cannot
 * finish until its reader drains the pipe, and waits that could never end are caught as deadlocks.
 */
#include "TestSupport.h"

using namespace corvalen;

namespace {

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Every process built here runs with the arguments "-e" and "return 1", so an installed handler
// sees "return 1" at index 1.
Process made(const std::string& path, Pipe& output, Pipe& errors) {
    Process process;
    process.executablePath = path;
    process.arguments = {"-e", "return 1"};
    process.standardOutput = output;
    process.standardError = errors;
    return process;
}

}  // namespace

TEST(SimulatedProcess, RunsTheInstalledProgramAndReportsItsOutputAndStatus) {
    DeterministicDispatch dispatch;
    Processes processes;
    processes.install("/bin/tool", [](const std::vector<std::string>& arguments) {
        return ProcessOutcome{
            .status = 3, .standardOutput = arguments.at(1), .standardError = "oops", .duration = 2};
    });
    Pipe output, errors;
    Process process = made("/bin/tool", output, errors);
    EXPECT_FALSE(process.run());
    EXPECT_TRUE(process.run());  // a process starts once
    EXPECT_TRUE(process.isRunning());
    // Before exit the status reads 0; the installed 3 appears only after waitUntilExit.
    EXPECT_EQ(process.terminationStatus(), 0);
    // Reading the output to its end runs the clock to the exit: 10'002 is the launch plus the
    // outcome's duration of 2.
    EXPECT_EQ(text(output.fileHandleForReading().readDataToEndOfFile()), "return 1");
    EXPECT_DOUBLE_EQ(dispatch.now(), 10'002);  // the end of the output is its exit
    process.waitUntilExit();
    EXPECT_FALSE(process.isRunning());
    EXPECT_EQ(process.terminationStatus(), 3);
    EXPECT_EQ(text(errors.fileHandleForReading().readDataToEndOfFile()), "oops");
    EXPECT_EQ(processes.launches(), (std::vector<LaunchRecord>{{"/bin/tool", {"-e", "return 1"}}}));

    // The same pipes are reused; a path with no installed program fails at run() with a
    // description built from the path's last component.
    Process missing = made("/usr/bin/nothing", output, errors);
    auto failure = missing.run();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->localizedDescription, "The file \u201cnothing\u201d doesn\u2019t exist.");
    missing.waitUntilExit();  // never started: returns at once
}

TEST(SimulatedProcess, OutputBeyondThePipeWaitsForItsReader) {
    DeterministicDispatch dispatch;
    Processes processes;
    // One byte more than the pipe holds, so the writer blocks once the pipe is full.
    const std::string flood(Pipe::capacity + 1, 'x');
    processes.install("/bin/flood", ProcessOutcome{.standardError = flood, .duration = 0.5});
    Pipe output, errors;
    Process process = made("/bin/flood", output, errors);
    process.standardOutput = FileHandle::nullDevice();
    ASSERT_FALSE(process.run());
    // Ten units is far past the 0.5 duration, so only the full pipe keeps the process running.
    dispatch.advance(10);
    EXPECT_TRUE(process.isRunning());  // stuck until its errors are read
    EXPECT_EQ(errors.fileHandleForReading().readDataToEndOfFile().size(), flood.size());
    EXPECT_FALSE(process.isRunning());
}

// Waiting for a program that can't exit before its full pipe is read.
void waitBeforeReading() {
    DeterministicDispatch dispatch;
    Processes processes;
    processes.install("/bin/flood", ProcessOutcome{.standardError = std::string(Pipe::capacity + 1, 'x')});
    Pipe output;
    Pipe errors;
    Process process = made("/bin/flood", output, errors);
    (void)process.run();
    process.waitUntilExit();
}

// Reading a pipe nobody took over, whose write end this process still holds.
void readOwnPipe() { Pipe().fileHandleForReading().readDataToEndOfFile(); }

TEST(SimulatedProcessDeathTest, WaitsThatCouldNeverEndAreReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(waitBeforeReading(), "deadlock");
    EXPECT_DEATH(readOwnPipe(), "deadlock");
}
