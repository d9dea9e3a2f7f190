/*
 * Builds the Cheat Sheet's list of entries: one for each command that `isActive` keeps for the
 * given count of spaces, carrying its raw identifier, the key caps of its current binding, its
 * title, section and keywords, then the fixed entries for Summon's keys and the mouse. A stable
 * sort by `sectionRank` then groups the entries by section. Inside a section, commands keep their
 * enumeration order and come before any fixed entries of that section.
 */
#include "CorvalenCore/CheatSheetContent.h"

#include <algorithm>
#include <array>
#include <string>

namespace corvalen {

namespace {

// The order here is the display order, because `sectionRank` returns a name's index in this array:
// "Windows" sorts at 0 and "Cheat Sheet" at 4.
constexpr std::array<std::string_view, 5> sections{"Windows", "Workspaces", "Summon", "Mouse", "Cheat Sheet"};
// Any value above 4 places unknown sections after every listed one. Since they all share this one
// rank, the stable sort keeps them in the order they were made.
constexpr int unknownSectionRank = 9;

// The keys of Summon's list and the mouse's gestures, which no command binds.
std::vector<CheatEntry> fixedEntries() {
    return {
        {"summon.go",
         {"↩"},
         "In Summon: open the app, or go to the window",
         "Summon",
         {"return", "enter", "open", "go to", "existing window", "launch", "select", "find window",
          "window title", "switch window", "jump to window", "other workspace"}},
        {"summon.new",
         {"⇧", "↩"},
         "In Summon: open a new window of an app that's already open",
         "Summon",
         {"new window", "another window", "second window", "shift return", "shift enter", "duplicate",
          "fresh window"}},
        {"summon.choose",
         {"↑ ↓"},
         "In Summon: choose a result",
         "Summon",
         {"arrow", "select", "pick", "next result", "previous result", "navigate"}},
        {"summon.close",
         {"Esc"},
         "In Summon or the Cheat Sheet: close it",
         "Summon",
         {"escape", "close", "dismiss", "cancel", "hide", "exit"}},
        {"mouse.swap",
         {"Drag"},
         "Drop a window onto another to swap them",
         "Mouse",
         {"mouse", "drag", "drop", "swap", "rearrange", "trackpad", "click"}},
        {"mouse.resize",
         {"Drag edge"},
         "Resize a window; neighbors make room, a centered window keeps its shape",
         "Mouse",
         {"mouse", "resize", "edge", "size", "stretch", "corner", "trackpad"}},
        {"mouse.shelf",
         {"Click"},
         "Click a card on the Shelf to leave Focus with that window",
         "Mouse",
         {"mouse", "click", "shelf", "card", "focus", "restore", "exit focus", "leave focus"}},
    };
}

}  // namespace

int CheatSheetContent::sectionRank(std::string_view group) {
    // The match is exact and case-sensitive: "Mouse" ranks 3, but "mouse" ranks 9.
    auto found = std::ranges::find(sections, group);
    return found == sections.end() ? unknownSectionRank : static_cast<int>(found - sections.begin());
}

std::vector<CheatEntry> CheatSheetContent::entries(const Keymap& keymap,
                                                   const std::vector<int64_t>& workspaceKeys, int spaces) {
    std::vector<CheatEntry> entries;
    for (Command command : allCases<Command>()) {
        // A command that `isActive` rejects for this count of spaces gets no entry at all, so
        // search never sees it.
        if (!isActive(command, spaces)) continue;
        entries.push_back({std::string(rawValue(command)),
                           Keymap::keycaps(keymap.binding(command), workspaceKeys), title(command),
                           std::string(group(command)), keywords(command)});
    }
    // Appended after every command, so the `summon` command lands ahead of "summon.go" and the
    // other Summon entries once sorted.
    for (CheatEntry& entry : fixedEntries()) entries.push_back(std::move(entry));
    // The sort must be stable. An unstable sort could reorder the entries inside a section.
    std::ranges::stable_sort(entries, {}, [](const CheatEntry& entry) { return sectionRank(entry.group); });
    return entries;
}

}  // namespace corvalen
