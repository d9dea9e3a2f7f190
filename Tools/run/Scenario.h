#pragma once

// The run's desktop: the sample desktop (two displays, Finder, Mail, Safari and
// Terminal with their windows, and a catalogue of installed applications), then, over
// the first two seconds, Calendar, Notes (which refuses to be watched for its first
// 0.3 s, as an application does while it starts up) and Preview (which opens a burst
// of three windows). Applications launched from the console join it; any name will
// do. The console's thread alone uses it.

#include <cstdint>
#include <map>
#include <string>

#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/SampleDesktop.h"

namespace corvalen::run {

class Scenario {
public:
    // Furnishes the desktop, with Accessibility access granted or not.
    Scenario(Desktop& desktop, bool trusted);

    // The launches of the first seconds, in real time; returns after the last.
    void play();

    // Launches the application with one window, or opens another window of it when it
    // runs already.
    void launch(const std::string& name);
    // False when no application of that name runs.
    bool quit(const std::string& name);

private:
    // The application refuses to be watched for its first `answersAfter` seconds, as one
    // does while it starts up.
    int32_t launchApp(const std::string& name, double answersAfter);

    Desktop& desktop;
    SampleDesktop sample;
    std::map<std::string, int32_t> running;
};

}  // namespace corvalen::run
