#pragma once

// The run's desktop. On a fresh start: the sample desktop (two displays, Finder, Mail,
// Safari and Terminal with their windows, and a catalogue of installed applications,
// each of which opens its window a moment after it is launched), then, over the first
// two seconds, Calendar, Notes (which refuses to be watched for its first 0.3 s, as an
// application does while it starts up) and Preview (which opens a burst of three
// windows). On a restart: the desktop as the last run left it, every application still
// running with its windows, as a Mac keeps them while only Corvalen restarts.
// Applications launched from the console join it; any name will do (one that is not
// installed lies in /Applications, so that the Dock shows it as it shows the others).
// The console's thread alone uses it.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/SampleDesktop.h"

namespace corvalen::run {

class Scenario {
public:
    // Furnishes the desktop afresh, or as `left` describes it, with Accessibility
    // access granted or not.
    Scenario(Desktop& desktop, bool trusted,
             const std::optional<SampleDesktop::Running>& left = std::nullopt);

    // On a fresh start, the launches of the first seconds, in real time; returns after
    // the last. A restart has none.
    void play();

    // Launches the application with one window, or opens another window of it when it
    // runs already, however it was started.
    void launch(const std::string& name);
    // False when no application of that name runs.
    bool quit(const std::string& name);

    // The other applications and their windows as they are now, for the next run.
    SampleDesktop::Running left() const;

private:
    // The application refuses to be watched for its first `answersAfter` seconds, as one
    // does while it starts up.
    int32_t launchApp(const std::string& name, double answersAfter);
    // The running application of that name, other than the system's own and the Dock.
    std::optional<int32_t> running(const std::string& name) const;

    Desktop& desktop;
    SampleDesktop sample;
    bool restart = false;
};

}  // namespace corvalen::run
