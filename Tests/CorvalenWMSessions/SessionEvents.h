#pragma once

// A session: what happens on a simulated desktop while the application runs, as a
// list of events drawn from a seed. Each event carries its own random numbers and
// picks its window, application or key from them only as it happens, so that any
// prefix of a session is itself a session that plays out the same way.

#include <cstdint>
#include <string>
#include <vector>

namespace corvalen::sessions {

enum class Step : uint8_t {
    launch,      // an application starts, some refusing notices for their first second
    quit,        // quits, with or without its windows' destroyed notices, or crashes
    open,        // a window, a dialog or a floating panel opens
    burst,       // several windows a few hundredths of a second apart
    close,       // a window closes, with or without its notice
    minimize,    // minimized, or back
    fullScreen,  // into full screen, or out
    hide,        // the application hides, or shows again
    activate,    // the application comes forward, or its Dock menu opens
    hang,        // the application stops answering for a while, or answers slowly
    selfMove,    // the application moves or resizes its window itself
    tab,         // a new tab of a window
    key,         // a key command through the event tap, a Shelf card or the Cheat Sheet
    channel,     // "pause", "resume", "retile" or "balance" from another process
    display,     // the second display plugged, unplugged, moved, resized or its Dock band changed
    space,       // the Mac's Space switched, or Mission Control shown or ended
    settings,    // the Workspace count or the all-displays setting changed
    summon,      // Summon opened, typed into, and something chosen or cancelled
    drag,        // a window dragged by its title bar, an arrangement by a corner, a centred
                 // window stretched
    dock,        // the user clicks an application in the Dock
    quiet,       // nothing happens for a while: every invariant is checked after it
    restart,     // the application quits (SIGTERM or its menu) and the user starts it again
};

struct Event {
    Step step = Step::quiet;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    // Seconds until the next event: often closer than any debounce or grace period.
    double gap = 0;
};

// What the user does besides key commands, Summon, title-bar drags and Dock clicks: from
// `fewWorkspaces` on, also drags arrangements by their corners, stretches centred windows,
// drags with Command held, opens Dock menus, picks Shelf cards and the Cheat Sheet, and
// resizes the second display; with `all`, also sets up to nine Workspaces (not five),
// presses the key of every one of them (not of the first four) and has resize mode's
// arrows judged. A session recorded with an earlier level replays as it was found.
enum class Gestures : uint8_t { basic, fewWorkspaces, all };

struct Session {
    uint64_t seed = 0;
    bool twoDisplays = false;
    std::vector<Event> events = {};
    Gestures gestures = Gestures::all;
};

Session generate(uint64_t seed, std::size_t count, Gestures gestures = Gestures::all);
std::string name(Step step);

}  // namespace corvalen::sessions
