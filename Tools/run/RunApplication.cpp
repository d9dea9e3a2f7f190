// The application's set-up when it runs on the simulated desktop (scripts/run): the
// platform as the application expects it, with everything it writes under one folder,
// and the desktop, its scenario and the console around it. scripts/run hands its
// options over in the environment:
//   CORVALEN_RUN_FOLDER     where everything goes (home/, defaults/, screens/, the FIFO
//                           "console"); "build/run" when not set
//   CORVALEN_RUN_SCRIPT     a file of console lines to play instead of standard input
//   CORVALEN_RUN_UNTRUSTED  "1": start without Accessibility access
//   CORVALEN_RUN_FIRST_RUN  "1": as on a first start, so the first-run guide opens
// A run that ends in order leaves the desktop it ends with in desktop.json; the next run
// that finds the application's stored settings starts on that desktop again.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "Platform/Application.h"
#include "Platform/Controls/Home.h"
#include "Platform/Dispatch/Executor.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DefaultsStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Log/LogStore.h"
#include "Tools/run/Console.h"
#include "Tools/run/ScenarioFile.h"

namespace corvalen {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Ctrl-C ends the run as `term` does: the application watches for SIGTERM.
void forwardInterrupt(int) { ::kill(::getpid(), SIGTERM); }

void say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// What the run leaves for the next one, written once the application has put its
// windows back and saved, as the process ends.
struct Leaving {
    const run::Scenario* scenario = nullptr;
    std::filesystem::path file;
};
Leaving leaving;

void leaveDesktop() {
    if (leaving.scenario && !run::ScenarioFile::write(leaving.file, leaving.scenario->left()))
        say("could not write " + leaving.file.string() + "\n");
}

// The desktop the last run left, when the application has stored settings to go with it
// (not after --fresh or on a first start); none for a fresh start.
std::optional<SampleDesktop::Running> desktopLeft(const std::filesystem::path& folder,
                                                  const std::string& bundleIdentifier) {
    std::error_code error;
    if (environment("CORVALEN_RUN_FIRST_RUN") == "1" ||
        !std::filesystem::exists(folder / "defaults" / (bundleIdentifier + ".json"), error))
        return std::nullopt;
    std::string why;
    auto left = run::ScenarioFile::read(folder / "desktop.json", why);
    if (left)
        say("The desktop as the last run left it, from " + (folder / "desktop.json").string() + "\n");
    else
        say("The desktop starts afresh: " + (folder / "desktop.json").string() + " does not serve (" + why +
            ")\n");
    return left;
}

}  // namespace

void setUpPlatformForApplication(const std::string& bundleIdentifier, const std::string& /*folderName*/) {
    Executor::current();
    setMainBundleIdentifier(bundleIdentifier);
    const std::string named = environment("CORVALEN_RUN_FOLDER");
    const std::filesystem::path folder = std::filesystem::absolute(named.empty() ? "build/run" : named);
    std::filesystem::create_directories(folder);
    setHome(folder / "home");
    const std::optional<SampleDesktop::Running> left = desktopLeft(folder, bundleIdentifier);
    DefaultsStore::install(DefaultsStore::inFolder(folder / "defaults"));
    LogStore::shared().echoToStandardError();
    // A run skips the first-run guide unless it plays a first start.
    if (environment("CORVALEN_RUN_FIRST_RUN") != "1") UserDefaults::standard().set(true, "onboardingDone");
    struct sigaction interrupt {};
    interrupt.sa_handler = forwardInterrupt;
    ::sigaction(SIGINT, &interrupt, nullptr);

    // They live as long as the process: the console's threads may still be reading
    // when it exits.
    auto* desktop = new Desktop;
    auto* scenario = new run::Scenario(*desktop, environment("CORVALEN_RUN_UNTRUSTED") != "1", left);
    leaving = {scenario, folder / "desktop.json"};
    std::atexit(leaveDesktop);
    auto* pictures = new run::Pictures(*desktop, folder / "screens");
    auto* console = new run::Console(*desktop, *scenario, *pictures);
    std::printf("Pictures go to %s (latest.png is the newest)\n", (folder / "screens").c_str());
    std::fflush(stdout);

    const std::string script = environment("CORVALEN_RUN_SCRIPT");
    if (script.empty()) console->readStandardInput();
    console->readFIFO(folder / "console");
    if (!script.empty()) console->readScript(script);
    std::thread([console, interactive = script.empty()] { console->run(interactive); }).detach();
}

}  // namespace corvalen
