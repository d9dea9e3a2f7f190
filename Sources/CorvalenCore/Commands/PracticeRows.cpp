/*
 * Builds the first-run practice checklist from the user's key map. Each row shows one command's
 * key caps, or folds a family of commands into one row when they share modifiers. A Rules value
 * holds the key map and Workspace keys for one practiceRows call; its helpers split caps into
 * modifiers and key, then rejoin them with "/" between the keys.
 */
#include "CorvalenCore/PracticeRows.h"

#include <algorithm>
#include <set>

namespace corvalen {

namespace {

using Caps = std::vector<std::string>;

struct Split {
    Caps modifiers;
    std::string key;
};

// The modifiers are every cap but the last; the key is the last.
Split split(const Caps& caps) {
    // No caps give no modifiers and an empty key, so such a member never matches the arrow set and
    // its family falls back.
    if (caps.empty()) return {};
    return {Caps(caps.begin(), caps.end() - 1), caps.back()};
}

// Appends the keys after the modifiers with "/" between them: {"⌥"} with {"=", "-"} gives {"⌥",
// "=", "/", "-"}.
Caps joined(Caps modifiers, const std::vector<std::string>& keys) {
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (index > 0) modifiers.emplace_back("/");
        modifiers.push_back(keys[index]);
    }
    return modifiers;
}

struct Rules {
    const Keymap& keymap;
    const std::vector<int64_t>& workspaceKeys;

    Caps caps(Command command) const { return Keymap::keycaps(keymap.binding(command), workspaceKeys); }

    // The four directions on one set of modifiers read as those and the arrow cluster.
    Caps directions(Command left, Command right, Command up, Command down) const {
        std::vector<Split> family;
        for (Command command : {left, right, up, down}) family.push_back(split(caps(command)));
        std::set<std::string> keys;
        for (const Split& member : family) keys.insert(member.key);
        const bool shared = std::all_of(family.begin(), family.end(), [&](const Split& member) {
            return member.modifiers == family[0].modifiers;
        });
        // Only the exact four arrows fold; four letter keys on one modifier still show the
        // right-hand command alone.
        if (shared && keys == std::set<std::string>{"\u2190", "\u2192", "\u2191", "\u2193"}) {
            Caps row = family[0].modifiers;
            row.emplace_back("arrows");
            return row;
        }
        return caps(right);
    }

    Caps sizes() const {
        const Caps grow = caps(Command::grow), shrink = caps(Command::shrink);
        // Grow and shrink share a row only when their modifiers are equal; otherwise the row shows
        // grow's caps.
        if (grow.empty() || shrink.empty()) return grow;
        const Split growing = split(grow), shrinking = split(shrink);
        if (growing.modifiers != shrinking.modifiers) return grow;
        return joined(growing.modifiers, {growing.key, shrinking.key});
    }

    Caps workspaces(int spaces) const {
        std::vector<Split> family;
        for (int space = 0; space < spaces; ++space) family.push_back(split(caps(goTo(space))));
        const bool shared = std::all_of(family.begin(), family.end(), [&](const Split& member) {
            return member.modifiers == family[0].modifiers;
        });
        // With mixed modifiers one sample is shown: the second Workspace's caps, or the first when
        // only one Workspace is in use.
        if (!shared) return caps(goTo(std::min(1, spaces - 1)));
        std::vector<std::string> keys;
        for (const Split& member : family) keys.push_back(member.key);
        // Three Workspaces on ⌃1, ⌃2 and ⌃3 give {"⌃", "1", "/", "2", "/", "3"}.
        return joined(family[0].modifiers, keys);
    }
};

}  // namespace

std::vector<PracticeItem> practiceRows(const Keymap& keymap, const std::vector<int64_t>& workspaceKeys,
                                       int spaces) {
    const Rules rules{keymap, workspaceKeys};
    // Clamped so that workspaces() always has a first family member to compare against.
    spaces = std::clamp(spaces, 1, maxWorkspaces);
    return {
        {"summon", rules.caps(Command::summon), "Open an app with Summon (type, then \u21A9)"},
        {"focus",
         rules.directions(Command::focusLeft, Command::focusRight, Command::focusUp, Command::focusDown),
         "Move focus in any direction"},
        {"move", rules.directions(Command::moveLeft, Command::moveRight, Command::moveUp, Command::moveDown),
         "Move a window any way"},
        {"size", rules.sizes(), "Give a window more or less space"},
        {"focusMode", rules.caps(Command::focusMode), "Focus on one window, then again to undo"},
        {"tidy", rules.caps(Command::tidy), "Tidy everything back to even"},
        {"space", rules.workspaces(spaces), "Go between Workspaces"},
        {"help", rules.caps(Command::cheatSheet), "Open the Cheat Sheet (Esc closes it)"},
    };
}

}  // namespace corvalen
