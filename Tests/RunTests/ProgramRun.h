#pragma once

// Runs the `corvalen` program as `scripts/run` does, in a folder of the test's own.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace corvalen::run_testing {

std::string contents(const std::filesystem::path& path);

// Starts the program with its output in the folder (console.txt, corvalen.log); it reads
// `input` (a pipe's end) as its terminal, or nothing. The process's id, or 0 when it
// could not start.
pid_t startProgram(const std::filesystem::path& folder, const std::filesystem::path& script, int input = -1);
// The program's exit status, or -1 when it ran too long (it is then killed).
int waitForProgram(pid_t pid);
// Plays the script through the program; its exit status, or -1.
int runProgram(const std::filesystem::path& folder, const std::filesystem::path& script);
// Hands the lines to the running program through its console FIFO, as `scripts/run send`
// does, while its terminal stays open and silent; the lines end the run themselves.
int runProgramThroughFIFO(const std::filesystem::path& folder, const std::string& lines);

}  // namespace corvalen::run_testing
