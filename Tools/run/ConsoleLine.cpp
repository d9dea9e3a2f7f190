/*
 * Turns one console line into a ConsoleLine or refuses it. Text with a NUL byte or invalid UTF-8
 * is refused outright. Otherwise the trimmed line splits at its first space into a verb and the
 * rest, and the verb decides what arguments it needs. Key chords split on + into modifier names
 * and a final key name, each looked up in the tables here, and mouse lines add a position. refusal
 * and printable make rejected or raw text printable by escaping control characters and broken
 * bytes.
 */
#include "Tools/run/ConsoleLine.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "CorvalenCore/Shortcuts.h"
#include "CorvalenCore/Text.h"
#include "Platform/Desktop/Keyboard.h"
#include "Tools/run/ConsoleHelpText.h"

namespace corvalen::run {

namespace {

// The device bits say which of a pair of keys is down, as the keyboard reports it.
constexpr uint64_t leftShiftBit = 0x2;
constexpr uint64_t leftControlBit = 0x1;
constexpr uint64_t leftOptionBit = 0x20;

// Each name sets the generic modifier mask together with a device bit. The command names choose a
// side, while shift, opt and ctrl always mark the left key, so shift gives shiftMask | 0x2.
const std::map<std::string_view, uint64_t>& modifierFlags() {
    static const std::map<std::string_view, uint64_t> flags{
        {"lcmd", Shortcuts::commandMask | Shortcuts::leftCommandMask},
        {"rcmd", Shortcuts::commandMask | Shortcuts::rightCommandMask},
        {"shift", Shortcuts::shiftMask | leftShiftBit},
        {"opt", Shortcuts::optionMask | leftOptionBit},
        {"ctrl", Shortcuts::controlMask | leftControlBit},
    };
    return flags;
}

// Names for keys with no single typed character; other keys go by letter, digit or #code.
const std::map<std::string_view, uint16_t>& namedKeys() {
    static const std::map<std::string_view, uint16_t> keys{
        {"left", 123}, {"right", 124}, {"down", 125}, {"up", 126},
        {"space", 49}, {"return", 36}, {"esc", 53},   {"delete", 51},
    };
    return keys;
}

// Keeps empty parts, so the result is never empty. "a++b" gives a, an empty part and b; "cmd+"
// gives cmd and an empty part; "" gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Runs of spaces yield no empty words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (std::string_view part : split(text, ' '))
        if (!part.empty()) found.push_back(part);
    return found;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Only the whole text counts, and infinities and NaN are refused, so "inf", "2s" and "" all give
// nothing.
std::optional<double> number(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tried in order: a named key; then #n with n from 0 to 127; then one lower-case letter, digit, =
// or -, mapped through desktop::keyTyping. "A", "#128" and a lone "#" all give nothing.
std::optional<uint16_t> keyCode(std::string_view name) {
    if (auto named = namedKeys().find(name); named != namedKeys().end()) return named->second;
    if (name.size() > 1 && name.front() == '#') {
        unsigned code = 0;
        auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), code);
        if (error != std::errc() || end != name.data() + name.size() || code > 127) return std::nullopt;
        return static_cast<uint16_t>(code);
    }
    if (name.size() != 1) return std::nullopt;
    const char c = name.front();
    const bool typed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '=' || c == '-';
    if (!typed) return std::nullopt;
    auto stroke = desktop::keyTyping(static_cast<char32_t>(c));
    if (!stroke) return std::nullopt;
    return stroke->keyCode;
}

// Any unknown name refuses the whole set. No names give 0, and a repeated name changes nothing.
std::optional<uint64_t> modifiers(const std::vector<std::string_view>& names) {
    uint64_t flags = 0;
    for (std::string_view name : names) {
        auto found = modifierFlags().find(name);
        if (found == modifierFlags().end()) return std::nullopt;
        flags |= found->second;
    }
    return flags;
}

// The last part is the key and the rest are modifiers. "lcmd+shift+left" gives code 123 with the
// left-command and left-shift flags set.
std::optional<ConsoleLine> keyLine(std::string_view chord) {
    std::vector<std::string_view> parts = split(chord, '+');
    auto code = keyCode(parts.back());
    parts.pop_back();
    auto flags = modifiers(parts);
    if (!code || !flags) return std::nullopt;
    return ConsoleLine{.kind = ConsoleLine::Kind::key, .keyCode = *code, .flags = *flags};
}

// Takes an action, x, y and optional +-joined modifiers. "down 10 20 shift" presses at 10, 20 with
// shift held; with three arguments no modifiers are held.
std::optional<ConsoleLine> mouseLine(const std::vector<std::string_view>& arguments) {
    static const std::map<std::string_view, ConsoleLine::Mouse> actions{{"down", ConsoleLine::Mouse::down},
                                                                        {"drag", ConsoleLine::Mouse::drag},
                                                                        {"up", ConsoleLine::Mouse::up}};
    if (arguments.size() < 3 || arguments.size() > 4) return std::nullopt;
    auto action = actions.find(arguments[0]);
    auto x = number(arguments[1]);
    auto y = number(arguments[2]);
    auto flags = arguments.size() == 4 ? modifiers(split(arguments[3], '+')) : std::optional<uint64_t>(0);
    if (action == actions.end() || !x || !y || !flags) return std::nullopt;
    return ConsoleLine{
        .kind = ConsoleLine::Kind::mouse, .flags = *flags, .mouse = action->second, .point = {*x, *y}};
}

}  // namespace

std::optional<ConsoleLine> ConsoleLine::parse(std::string_view line) {
    // Checked on the raw line, before anything is trimmed or split.
    if (line.find('\0') != std::string_view::npos || !text::isValidUTF8(line)) return std::nullopt;
    line = trimmed(line);
    const size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    // The text after the first space, trimmed. type keeps it verbatim, inner spaces included,
    // while the arguments drop empty words.
    const std::string_view rest = space == std::string_view::npos ? "" : trimmed(line.substr(space + 1));
    const std::vector<std::string_view> arguments = words(rest);

    if (verb == "key" && arguments.size() == 1) return keyLine(arguments[0]);
    if (verb == "type" && !rest.empty()) return ConsoleLine{.kind = Kind::type, .text = std::string(rest)};
    if (verb == "mouse") return mouseLine(arguments);
    if (verb == "click" && !rest.empty()) return ConsoleLine{.kind = Kind::click, .text = std::string(rest)};
    // post takes a single word, and only one of these four.
    if (verb == "post" && arguments.size() == 1 &&
        (rest == "pause" || rest == "resume" || rest == "retile" || rest == "balance"))
        return ConsoleLine{.kind = Kind::post, .text = std::string(rest)};
    // menu accepts an empty rest, which opens the status menu.
    if (verb == "menu") return ConsoleLine{.kind = Kind::menu, .text = std::string(rest)};
    if ((verb == "launch" || verb == "quit") && !rest.empty())
        return ConsoleLine{.kind = verb == "launch" ? Kind::launch : Kind::quit, .text = std::string(rest)};
    if (verb == "trust" && (rest == "on" || rest == "off"))
        return ConsoleLine{.kind = Kind::trust, .on = rest == "on"};
    if (verb == "wait" && arguments.size() == 1) {
        auto seconds = number(rest);
        // Negative waits, and waits longer than longestWait, are refused.
        if (!seconds || *seconds < 0 || *seconds > longestWait) return std::nullopt;
        return ConsoleLine{.kind = Kind::wait, .seconds = *seconds};
    }
    // The remaining verbs take no argument, so any trailing text refuses the line.
    if (!rest.empty()) return std::nullopt;
    if (verb == "pasteboard") return ConsoleLine{.kind = Kind::pasteboard};
    if (verb == "snap") return ConsoleLine{.kind = Kind::snap};
    if (verb == "help") return ConsoleLine{.kind = Kind::help};
    if (verb == "term") return ConsoleLine{.kind = Kind::term};
    return std::nullopt;
}

std::string ConsoleLine::help() { return std::string(consoleHelpText); }

// The reason follows the same order as parse's first check.
std::string ConsoleLine::refusal(std::string_view line) {
    std::string why;
    if (line.find('\0') != std::string_view::npos)
        why = " (it holds a NUL byte)";
    else if (!text::isValidUTF8(line))
        why = " (it is not valid UTF-8)";
    return "unknown line: " + printable(line) + why;
}

std::string ConsoleLine::printable(std::string_view raw) {
    // Lines are far shorter than the code-point walk's 2 GiB reach.
    const auto size = static_cast<int32_t>(std::min<size_t>(raw.size(), INT32_MAX));
    std::string shown;
    for (int32_t at = 0; at < size;) {
        const int32_t start = at;
        UChar32 c = 0;
        // Reads one code point and moves at past it; an ill-formed sequence sets c negative.
        U8_NEXT(raw.data(), at, size, c);
        // C0 controls other than newline and tab, DEL, and the C1 range all count as control
        // characters.
        const bool control = (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7f && c < 0xa0);
        if (c >= 0 && !control) {
            shown.append(raw.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
            continue;
        }
        // Those bytes are written as \xHH, so an escape byte gives \x1B and a stray 0xFF gives
        // \xFF.
        for (int32_t byte = start; byte < at; ++byte)
            shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(raw[static_cast<size_t>(byte)]));
    }
    return shown;
}

}  // namespace corvalen::run
