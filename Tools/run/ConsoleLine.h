#pragma once

// One line of the run's console, read from the terminal, a script or the FIFO:
//     key lcmd+shift+left      modifiers down, the key down and up, modifiers up
//     type Maps                the text, key by key
//     mouse down 400 300 ctrl  a left press, drag or release at a top-left screen point
//     post pause               a command posted by another process
//     click Continue           presses the key window's button with that title
//     menu                     open the status menu (the picture shows it)
//     menu Settings › Copy Diagnostics   choose an item of the status menu
//     launch Calendar, quit Mail, pasteboard, trust on|off, wait 0.5, snap, help, term
// A line that is not valid UTF-8 or holds a NUL byte is none of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Geometry/Geometry.h"

namespace corvalen::run {

struct ConsoleLine {
    enum class Kind {
        key,
        type,
        mouse,
        click,
        post,
        menu,
        launch,
        quit,
        pasteboard,
        trust,
        wait,
        snap,
        help,
        term
    };
    enum class Mouse { down, drag, up };

    Kind kind = Kind::help;
    // key: the key code and the modifier flags held around it; mouse: the flags.
    uint16_t keyCode = 0;
    uint64_t flags = 0;
    // type: the text; click: the button's title; post: the command; menu: the item's path
    // (empty to open the menu); launch and quit: the application's name.
    std::string text = {};
    Mouse mouse = Mouse::down;
    CGPoint point = {};
    // trust: whether access is granted.
    bool on = false;
    double seconds = 0;

    // Absent for a line that is not one of the forms above.
    static std::optional<ConsoleLine> parse(std::string_view line);
    // Every form, one per line, as the console prints it (and `scripts/run --help`).
    static std::string help();
    // What the console says of a line it refuses, on one line of its own.
    static std::string refusal(std::string_view line);
    // The text with every byte that is no part of valid UTF-8, and every control
    // character but the line break and the tab, written as \xNN, so that it prints
    // whole and cannot steer the terminal.
    static std::string printable(std::string_view raw);
    // The longest `wait` the console takes.
    static constexpr double longestWait = 60;
};

}  // namespace corvalen::run
