// The application's set-up when it runs on the simulated desktop (scripts/run): the
// platform as the application expects it, with everything it writes under one folder,
// and the desktop, its scenario and the console around it. scripts/run hands its
// options over in the environment:
//   CORVALEN_RUN_FOLDER     where everything goes (home/, defaults/, screens/, the FIFO
//                           "console"); "build/run" when not set
//   CORVALEN_RUN_SCRIPT     a file of console lines to play instead of standard input
//   CORVALEN_RUN_UNTRUSTED  "1": start without Accessibility access
//   CORVALEN_RUN_FIRST_RUN  "1": as on a first start, so the first-run guide opens; the
//                           stored settings are moved aside, never deleted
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

#include "CorvalenWM/Brand.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Application.h"
#include "Platform/Controls/BundleInfo.h"
#include "Platform/Controls/Home.h"
#include "Platform/Dispatch/Executor.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DefaultsStore.h"
#include "Platform/Foundation/NotificationCenter.h"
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

// A first start begins without stored settings; the user's earlier ones go to the
// first free "defaults.before-first-run-N" beside them, for the user to bring back.
void moveSettingsAside(const std::filesystem::path& defaults) {
    std::error_code error;
    if (!std::filesystem::exists(defaults, error)) return;
    std::filesystem::path aside;
    for (int n = 1; aside.empty() || std::filesystem::exists(aside, error); ++n)
        aside = defaults.parent_path() / ("defaults.before-first-run-" + std::to_string(n));
    std::filesystem::rename(defaults, aside, error);
    if (error)
        say("cannot move the stored settings aside (" + error.message() + "): this run keeps them\n");
    else
        say("The stored settings were moved to " + aside.string() +
            " (nothing brings them back by itself)\n");
}

// The desktop the last run left, when the application has stored settings to go with it
// (not after --fresh or on a first start); none for a fresh start.
std::optional<SampleDesktop::Running> desktopLeft(const std::filesystem::path& folder,
                                                  const std::string& bundleIdentifier, bool firstRun) {
    std::error_code error;
    if (firstRun || !std::filesystem::exists(folder / "defaults" / (bundleIdentifier + ".json"), error))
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
    // The bundle names the program as a Mac's Info.plist does: its icon (the welcome
    // page's) is known by that name. It lasts as long as the process.
    static auto* const bundle = new BundleInfo;
    bundle->setValue("CFBundleName", std::string(Brand::name));
    const std::string named = environment("CORVALEN_RUN_FOLDER");
    const std::filesystem::path folder = std::filesystem::absolute(named.empty() ? "build/run" : named);
    std::filesystem::create_directories(folder);
    setHome(folder / "home");
    const bool firstRun = environment("CORVALEN_RUN_FIRST_RUN") == "1";
    if (firstRun) moveSettingsAside(folder / "defaults");
    const std::optional<SampleDesktop::Running> left = desktopLeft(folder, bundleIdentifier, firstRun);
    DefaultsStore::install(DefaultsStore::inFolder(folder / "defaults"));
    LogStore::shared().echoToStandardError();
    // A run skips the first-run guide unless it plays a first start.
    if (!firstRun) UserDefaults::standard().set(true, "onboardingDone");
    struct sigaction interrupt {};
    interrupt.sa_handler = forwardInterrupt;
    ::sigaction(SIGINT, &interrupt, nullptr);

    // They live as long as the process: the console's threads may still be reading
    // when it exits.
    auto* desktop = new Desktop;
    auto* scenario = new run::Scenario(*desktop, environment("CORVALEN_RUN_UNTRUSTED") != "1", left);
    auto* pictures = new run::Pictures(*desktop, folder / "screens");
    auto* console = new run::Console(*desktop, *scenario, *pictures);
    std::printf("Pictures go to %s (latest.png is the newest)\n", (folder / "screens").c_str());
    std::fflush(stdout);
    // The application tells its delegate first, which brings the parked windows back
    // and saves: the last picture shows what the user is left with, and the desktop it
    // leaves is the one the next run starts on.
    NotificationCenter::default_().addObserver(
        NSApplicationWillTerminateNotification, nullptr, std::nullopt,
        [console, scenario, file = folder / "desktop.json"](const NSNotification&) {
            console->finish();
            if (!run::ScenarioFile::write(file, scenario->left()))
                say("could not write " + file.string() + "\n");
        });

    const std::string script = environment("CORVALEN_RUN_SCRIPT");
    if (script.empty()) console->readStandardInput();
    console->readFIFO(folder / "console");
    if (!script.empty()) console->readScript(script);
    std::thread([console, interactive = script.empty()] { console->run(interactive); }).detach();
}

}  // namespace corvalen
