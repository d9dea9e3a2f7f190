// The command channel: other processes of the user (scripts, launchers, a terminal)
// pause, resume, re-tile or even out the tiling by posting a distributed notification
// whose object is the command's text.

#include "CorvalenCore/Text.h"
#include "CorvalenWM/AppDelegate.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace corvalen {

namespace {

// An unknown command is named in the log by its first word, cut to this many characters.
constexpr size_t longestLoggedName = 32;

}  // namespace

void AppDelegate::listenForCommands() {
    // Lives as long as the process: the token is never needed again.
    DistributedNotificationCenter::defaultCenter().addObserver(
        commandChannel, nullptr, OperationQueue::main(),
        weakly([](AppDelegate& delegate, const NSNotification& notification) {
            if (auto command = notification.object.string()) delegate.run(*command);
        }));
}

void AppDelegate::run(const std::string& command) {
    if (command == "pause") return setTiling(false);
    if (command == "resume") return setTiling(true);
    if (command == "retile") return tiler->retile();
    if (command == "balance") return tiler->normalize();
    tilerLog().error("ignored command %{public}s: only development builds take it", commandName(command));
}

std::string AppDelegate::commandName(const std::string& text) {
    std::string name;
    size_t count = 0;
    for (std::string_view character : text::characterViews(text)) {
        bool wordLike = character == "-" || text::isLetter(character) || text::isNumber(character);
        if (!wordLike || count == longestLoggedName) break;
        name += character;
        ++count;
    }
    return name;
}

void AppDelegate::setTiling(bool on) {
    if (on == tiler->enabled) return;
    // Without Accessibility access nothing can tile: resuming waits for the grant,
    // which starts tiling by itself.
    if (!menu().trusted && on) return;
    if (on)
        tiler->start();
    else
        tiler->stop();
    tap().state.withLock([on](HotkeyTap::State& state) { state.enabled = on; });
    tilerLog().log("tiling %{public}s", on ? "resumed" : "paused");
    menu().refresh();
}

}  // namespace corvalen
