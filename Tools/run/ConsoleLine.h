#pragma once

// One line of the run's console, read from the terminal, a script or the FIFO:
//     key lcmd+shift+left      modifiers down, the key down and up, modifiers up
//     type Maps                the text, key by key
//     mouse down 400 300 ctrl  a left press, drag or release at a top-left screen point
//     post pause               a command posted by another process
//     click Continue           presses the key window's button with that title
//     menu                     open the status menu (the picture shows it)
//     menu Settings › Copy Diagnostics   choose an item of the status menu
//     launch Calendar, quit Mail, trust on|off, wait 0.5, snap, help, term

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Geometry/Geometry.h"

namespace corvalen::run {

struct ConsoleLine {
    enum class Kind { key, type, mouse, click, post, menu, launch, quit, trust, wait, snap, help, term };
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
    // Every form, one per line, as the console prints it.
    static std::string help();
    // The longest `wait` the console takes.
    static constexpr double longestWait = 60;
};

}  // namespace corvalen::run
