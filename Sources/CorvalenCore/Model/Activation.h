#pragma once

#include <cstdint>
#include <optional>

namespace corvalen {

// What the tiler does when a window that lives on another Workspace takes the
// keyboard focus.
class ForeignFocus {
public:
    enum class Kind { focusHere, bringHere, waitForNewWindow, goThere, stay, leaveIt };

    // Activate this window, which is on the current Workspace, and ring it.
    static constexpr ForeignFocus focusHere(uint32_t window) { return {Kind::focusHere, window}; }
    // Bring the window that took the focus to the current Workspace.
    static constexpr ForeignFocus bringHere() { return {Kind::bringHere}; }
    // The application is about to open a new window: look again shortly.
    static constexpr ForeignFocus waitForNewWindow() { return {Kind::waitForNewWindow}; }
    // Switch to the window's Workspace, focusing it.
    static constexpr ForeignFocus goThere() { return {Kind::goThere}; }
    // Take the focus back to where it was.
    static constexpr ForeignFocus stay() { return {Kind::stay}; }
    static constexpr ForeignFocus leaveIt() { return {Kind::leaveIt}; }

    // The first rule that applies wins: a window still opening is left alone,
    // one the tiler just placed keeps the user here, then Summon, the Dock menu
    // and a Dock click (which prefers `windowHere`, a window of the same
    // application on this Workspace) speak for the user, and a focus change
    // during the tiler's own quiet period is undone.
    static constexpr ForeignFocus decide(bool summoned, bool fromDockMenu, bool fromDockClick,
                                         std::optional<uint32_t> windowHere, bool settling, bool placedForYou,
                                         bool openingNewWindow) {
        if (openingNewWindow) return leaveIt();
        if (placedForYou) return stay();
        if (summoned) return bringHere();
        if (fromDockMenu) return waitForNewWindow();
        if (fromDockClick) return windowHere ? focusHere(*windowHere) : goThere();
        if (settling) return stay();
        return goThere();
    }

    constexpr Kind kind() const { return kindValue; }
    // The payload of `focusHere`.
    constexpr std::optional<uint32_t> window() const {
        if (kindValue == Kind::focusHere) return windowValue;
        return std::nullopt;
    }

    // Cases without a payload keep it at 0, so comparing every field compares
    // the case and its payload.
    friend constexpr bool operator==(const ForeignFocus&, const ForeignFocus&) = default;

private:
    constexpr ForeignFocus(Kind kind, uint32_t window = 0) : kindValue(kind), windowValue(window) {}

    Kind kindValue;
    uint32_t windowValue;
};

}  // namespace corvalen
