#pragma once

// Runs the `corvalen` program as `scripts/run` does, in a folder of the test's own.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace corvalen::run_testing {

inline constexpr double longestRun = 60;

inline std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program's exit status, or -1 when it ran too long (it is then killed).
inline int runProgram(const std::filesystem::path& folder, const std::filesystem::path& script) {
    ::setenv("CORVALEN_RUN_FOLDER", folder.c_str(), 1);
    ::setenv("CORVALEN_RUN_SCRIPT", script.c_str(), 1);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, (folder / "console.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (folder / "corvalen.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* arguments[] = {const_cast<char*>(CORVALEN_PROGRAM), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, CORVALEN_PROGRAM, &files, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(longestRun);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace corvalen::run_testing
