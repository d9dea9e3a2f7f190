/*
 * Describes each command for the Cheat Sheet and for search: its title, its section, its keywords,
 * and its JSON form, which is the raw-value string. Keywords join a shared list, chosen by where
 * the command sits in the enumeration, with the command's own words. For workspace commands they
 * also add the one-based number as a phrase, as digits and as a word. `goTo`, `moveTo`,
 * `sharedWords` and the workspace branches of `title` depend on the enumeration order: focus
 * commands first, then move commands, then each workspace run laid out consecutively.
 */
#include "CorvalenCore/Command.h"

#include <span>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace corvalen {

namespace {

using Words = std::span<const std::string_view>;

// Shared by the four focus commands. "arrow" also appears in `moveWords`, so it matches both the
// focus and the move rows.
constexpr std::string_view focusWords[]{"focus",        "select",    "switch window", "jump",
                                        "go to window", "navigate",  "next window",   "previous window",
                                        "activate",     "highlight", "change window", "move focus",
                                        "arrow",        "halo"};
constexpr std::string_view moveWords[]{"move", "swap",    "rearrange", "reorder", "drag",
                                       "push", "place",   "position",  "snap",    "stack",
                                       "tile", "shuffle", "relocate",  "arrow"};
constexpr std::string_view workspaceWords[]{
    "workspace", "desktop", "virtual desktop", "space", "spaces", "screen", "room", "page", "switch"};
// Indexed by the zero-based workspace number, so index 2 gives "three". It holds one word per
// possible workspace.
constexpr std::array<std::string_view, maxWorkspaces> numberWords{"one", "two",   "three", "four", "five",
                                                                  "six", "seven", "eight", "nine"};

// Commands without a case here fall through to the two lists at the end: move-to commands get the
// sending words, and every other command gets the go-to words.
std::vector<std::string_view> ownWords(Command command) {
    switch (command) {
        case Command::focusLeft: return {"left", "west"};
        case Command::focusRight: return {"right", "east"};
        case Command::focusUp: return {"up", "above", "top", "north"};
        case Command::focusDown: return {"down", "below", "bottom", "south"};
        case Command::moveLeft: return {"left"};
        case Command::moveRight: return {"right"};
        case Command::moveUp: return {"up", "above", "top", "raise"};
        case Command::moveDown: return {"down", "below", "bottom", "lower"};
        case Command::grow:
            return {"grow",  "bigger", "larger",     "enlarge", "expand", "increase",    "resize", "size",
                    "wider", "taller", "more space", "zoom in", "plus",   "make bigger", "widen"};
        case Command::shrink:
            return {"shrink",   "smaller",    "reduce",   "decrease", "resize",       "size",
                    "narrower", "less space", "zoom out", "minus",    "make smaller", "narrow"};
        case Command::resize:
            return {"resize",   "resize mode", "width",    "height",     "wider",
                    "narrower", "taller",      "shorter",  "stretch",    "tall",
                    "wide",     "dimensions",  "vertical", "horizontal", "size"};
        case Command::focusMode:
            return {"focus",    "focus mode", "focus view",   "spotlight",   "center",
                    "centre",   "isolate",    "concentrate",  "zen",         "distraction free",
                    "maximize", "maximise",   "fullscreen",   "full screen", "one window",
                    "solo",     "single",     "presentation", "shelf",       "stage manager",
                    "zoom",     "fill"};
        case Command::tidy:
            return {"tidy",     "normalize", "normalise",  "balance",      "even",
                    "equal",    "reset",     "clean up",   "cleanup",      "organize",
                    "organise", "arrange",   "fix layout", "default size", "50/50",
                    "fifty",    "align",     "restore",    "evenly",       "auto arrange"};
        case Command::close:
            return {"close",  "quit window",   "kill",    "dismiss", "exit window",
                    "remove", "delete window", "get rid", "shut"};
        case Command::hide:
            return {"hide",      "stash",     "minimize",       "minimise", "put away", "tuck",      "park",
                    "send away", "declutter", "out of the way", "later",    "hidden",   "off screen"};
        case Command::summon:
            return {"summon",        "launcher", "launch",      "open app",
                    "open",          "search",   "find",        "spotlight search",
                    "alfred",        "raycast",  "run",         "start",
                    "application",   "app",      "web",         "google",
                    "website",       "url",      "new window",  "quick open",
                    "command bar",   "palette",  "find window", "window title",
                    "switch window", "witch",    "contexts"};
        case Command::cheatSheet:
            return {"cheat sheet", "help",    "shortcuts",   "keys",         "keyboard", "list", "reference",
                    "commands",    "hotkeys", "keybindings", "key bindings", "guide",    "how",  "what",
                    "manual",      "?"};
        default: break;
    }
    if (isMoveTo(command)) return {"move to", "send", "throw", "carry", "take window", "move window"};
    return {"go to", "switch to", "show"};
}

Words sharedWords(Command command) {
    // These `<=` tests depend on enumeration order: everything up to `focusDown` counts as focus,
    // and everything after that up to `moveDown` counts as move.
    if (command <= Command::focusDown) return focusWords;
    if (command <= Command::moveDown) return moveWords;
    // Both the go-to and the move-to workspace commands get the workspace list. Any other command
    // gets an empty span and keeps only its own words.
    if (workspace(command)) return workspaceWords;
    return {};
}

// Maps a zero-based space to the command at that offset from `first`, so space 2 from `workspace1`
// gives the third go-to command. A space outside 0 to maxWorkspaces−1 throws instead of producing
// an out-of-range enumerator.
Command workspaceCommand(Command first, int space) {
    if (space < 0 || space >= maxWorkspaces)
        throw std::out_of_range("no Workspace numbered " + std::to_string(space));
    return static_cast<Command>(index(first) + static_cast<std::size_t>(space));
}

}  // namespace

Command goTo(int space) { return workspaceCommand(Command::workspace1, space); }

Command moveTo(int space) { return workspaceCommand(Command::moveToWorkspace1, space); }

std::string title(Command command) {
    switch (command) {
        case Command::focusLeft: return "Focus the window to the left";
        case Command::focusRight: return "Focus the window to the right";
        case Command::focusUp: return "Focus the window above";
        case Command::focusDown: return "Focus the window below";
        case Command::moveLeft: return "Move the window left (stacks, then passes)";
        case Command::moveRight: return "Move the window right (stacks, then passes)";
        case Command::moveUp: return "Move the window up in its stack";
        case Command::moveDown: return "Move the window down in its stack";
        case Command::grow: return "Give the window more space";
        case Command::shrink: return "Give the window less space";
        case Command::resize: return "Resize: then the arrows push the window's edges";
        case Command::focusMode: return "Focus: this window centered, the rest on the Shelf";
        case Command::tidy: return "Tidy: even out every window in this Workspace";
        case Command::close: return "Close the window";
        case Command::hide: return "Hide: put the window out of sight, still open (Summon brings it back)";
        case Command::summon: return "Summon: open an app, window or website";
        case Command::cheatSheet: return "Open this Cheat Sheet";
        default: break;
    }
    // Reached only by commands without a case above; the stored index is zero-based, so index 0
    // reads "Workspace 1".
    std::string number = std::to_string(*workspace(command) + 1);
    if (isMoveTo(command)) return "Move the window to Workspace " + number + " and go with it";
    return "Go to Workspace " + number;
}

std::string_view group(Command command) {
    // Tested first, so every workspace command, whether go-to or move-to, lands in "Workspaces".
    if (workspace(command)) return "Workspaces";
    if (command == Command::summon) return "Summon";
    if (command == Command::cheatSheet) return "Cheat Sheet";
    return "Windows";
}

// For example, the move-to command of index 1 yields the workspace words, then "move to", "send"
// and the rest, then "workspace 2", "2" and "two". Shared words come first and duplicates are not
// removed.
std::vector<std::string> keywords(Command command) {
    Words shared = sharedWords(command);
    std::vector<std::string> words(shared.begin(), shared.end());
    for (std::string_view word : ownWords(command)) words.emplace_back(word);
    if (auto space = workspace(command)) {
        std::string number = std::to_string(*space + 1);
        words.push_back("workspace " + number);
        words.push_back(number);
        words.emplace_back(numberWords[static_cast<std::size_t>(*space)]);
    }
    return words;
}

nlohmann::json toJSON(Command command) { return std::string(rawValue(command)); }

std::optional<Command> commandFromJSON(const nlohmann::json& json) {
    // Anything other than a JSON string gives no command. A string is passed to `fromRawValue`,
    // which decides whether it names a command.
    if (!json.is_string()) return std::nullopt;
    return fromRawValue<Command>(json.get_ref<const std::string&>());
}

}  // namespace corvalen
