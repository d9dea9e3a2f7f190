/*
 * Each member edits or reads the process state the object installs, under that state's mutex.
 */
#include "Platform/Controls/Processes.h"

#include "Platform/Foundation/ProcessState.h"

namespace corvalen {

Processes::Processes() = default;
Processes::~Processes() = default;

void Processes::install(const std::string& path, Program program) {
    std::lock_guard lock(installation.state().mutex);
    // Installing at a path already used replaces its program.
    installation.state().programs[path] = std::move(program);
}

void Processes::install(const std::string& path, ProcessOutcome outcome) {
    // Every run gives the same outcome.
    install(path, [outcome](const std::vector<std::string>&) { return outcome; });
}

void Processes::remove(const std::string& path) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().programs.erase(path);
}

std::vector<LaunchRecord> Processes::launches() const {
    std::lock_guard lock(installation.state().mutex);
    // Answers a copy, which later launches do not change.
    return installation.state().launches;
}

}  // namespace corvalen
