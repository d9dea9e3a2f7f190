#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace corvalen::run_testing {

namespace fs = std::filesystem;

namespace {

constexpr double longestRun = 60;

}  // namespace

std::string contents(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

pid_t startProgram(const fs::path& folder, const fs::path& script, int input) {
    ::setenv("CORVALEN_RUN_FOLDER", folder.c_str(), 1);
    ::setenv("CORVALEN_RUN_SCRIPT", script.c_str(), 1);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (input < 0)
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&files, input, 0);
    posix_spawn_file_actions_addopen(&files, 1, (folder / "console.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (folder / "corvalen.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* arguments[] = {const_cast<char*>(CORVALEN_PROGRAM), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, CORVALEN_PROGRAM, &files, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : 0;
}

int waitForProgram(pid_t pid) {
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

int runProgram(const fs::path& folder, const fs::path& script) {
    const pid_t pid = startProgram(folder, script);
    return pid ? waitForProgram(pid) : -1;
}

int runProgramThroughFIFO(const fs::path& folder, const std::string& lines) {
    int terminal[2];
    if (::pipe2(terminal, O_CLOEXEC) != 0) return -1;
    const pid_t pid = startProgram(folder, "", terminal[0]);
    ::close(terminal[0]);
    if (!pid) {
        ::close(terminal[1]);
        return -1;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fifo = -1;
    while (fifo < 0 && std::chrono::steady_clock::now() < giveUp) {
        // Opening without a reader fails at once instead of waiting for one.
        if (fs::is_fifo(folder / "console"))
            fifo = ::open((folder / "console").c_str(), O_WRONLY | O_NONBLOCK);
        if (fifo < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (fifo >= 0) {
        ::fcntl(fifo, F_SETFL, 0);
        for (size_t written = 0; written < lines.size();) {
            const ssize_t step = ::write(fifo, lines.data() + written, lines.size() - written);
            if (step <= 0) break;
            written += static_cast<size_t>(step);
        }
        ::close(fifo);
    } else {
        ::kill(pid, SIGTERM);
    }
    const int status = waitForProgram(pid);
    ::close(terminal[1]);
    return fifo >= 0 ? status : -1;
}

}  // namespace corvalen::run_testing
