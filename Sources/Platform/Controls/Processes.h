#pragma once

// TEST CONTROL: not for application code.
//
// The programs behind Foundation/Process.h, installed for the life of the object
// (the newest one alive is in force; without one no program is there).
//
//     Processes processes;
//     processes.install("/usr/bin/osascript", ProcessOutcome{.status = 1,
//                       .standardError = "execution error: Not allowed (-1743)\n"});
//     processes.install("/bin/echo", [](const std::vector<std::string>& arguments) {
//         return ProcessOutcome{.standardOutput = arguments.at(0) + "\n"};
//     });
//     ... processes.launches() ...

#include <string>
#include <vector>

#include "Platform/Foundation/Installed.h"
#include "Platform/Foundation/ProcessState.h"

namespace corvalen {

class Processes {
public:
    Processes();
    ~Processes();
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;

    using Program = process::Program;

    // A program at this path; it runs on the thread that starts it.
    void install(const std::string& path, Program program);
    void install(const std::string& path, ProcessOutcome outcome);
    void remove(const std::string& path);
    std::vector<LaunchRecord> launches() const;

private:
    StateInstallation<process::State> installation;
};

}  // namespace corvalen
