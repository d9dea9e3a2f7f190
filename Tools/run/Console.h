#pragma once

// The run's console: lines from the terminal, a script or the FIFO, played one at a
// time in the order they arrive, each followed by a picture. The end of the input
// ends the run as `term` does: with a SIGTERM to the process, which the application
// answers by bringing its parked windows back, saving and exiting; on its way out the
// console draws the last picture (`finish`).

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Controls/Desktop.h"
#include "Tools/run/ConsoleLine.h"
#include "Tools/run/Pictures.h"
#include "Tools/run/Scenario.h"

namespace corvalen::run {

class Console {
public:
    Console(Desktop& desktop, Scenario& scenario, Pictures& pictures);

    // Where lines come from; each reads on a thread of its own. The script and standard
    // input end the run when they end; the FIFO never ends.
    void readScript(const std::filesystem::path& script);
    void readStandardInput();
    void readFIFO(const std::filesystem::path& fifo);

    // Plays the scenario, draws it, then plays lines until the run ends. On a thread of
    // its own: the main thread runs the application.
    void run(bool interactive);

    // Plays one line; false when it ends the run. An unknown line prints the help and
    // changes nothing.
    bool play(const std::string& text);

    // Draws the last picture and says how many windows it shows in sight and why the
    // others are not (Sight.h). On the main thread, once the application has brought back
    // its parked windows and saved.
    void finish();

private:
    // Absent: the input has ended.
    void push(std::optional<std::string> line);
    std::optional<std::string> next();
    void perform(const ConsoleLine& line);
    void press(const ConsoleLine& line);
    void sayPasteboard() const;
    // Presses the key window's enabled button of that title, on the main queue; false
    // when there is none.
    bool clickButton(const std::string& title) const;
    // Opens the status menu, or chooses the item at the path, on the main thread.
    void menu(const std::string& path);
    // Input reaches the application through the hotkey tap's thread: the picture waits
    // until the tap has seen what the line made, so that the main queue has its work.
    size_t tappedCount() const;
    void waitForTaps(size_t before) const;

    Desktop& desktop;
    Scenario& scenario;
    Pictures& pictures;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::optional<std::string>> lines;
};

}  // namespace corvalen::run
