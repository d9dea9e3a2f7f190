// The run's console lines: every form the console takes, and lines it refuses, which
// change nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CorvalenCore/Shortcuts.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Views/Events.h"
#include "Tools/run/Console.h"
#include "Tools/run/ConsoleLine.h"

using namespace corvalen;
using namespace corvalen::run;
using Kind = ConsoleLine::Kind;

namespace {

// A key line that names lcmd should set both the generic command bit and the left-side bit, so the
// checks compare against this pair.
constexpr uint64_t leftCommand = Shortcuts::commandMask | Shortcuts::leftCommandMask;

// Records a failure that names the refused text, then returns a default ConsoleLine so later
// checks fail on its fields instead of reading an empty optional.
ConsoleLine parsed(std::string_view text) {
    auto line = ConsoleLine::parse(text);
    EXPECT_TRUE(line) << text;
    return line.value_or(ConsoleLine{});
}

}  // namespace

TEST(ConsoleLine, ReadsEveryForm) {
    ConsoleLine move = parsed("key lcmd+shift+left");
    EXPECT_EQ(move.kind, Kind::key);
    EXPECT_EQ(move.keyCode, 123);
    // The mask keeps only the modifier bits and the left-command bit, so other bits in flags don't
    // affect the comparison.
    EXPECT_EQ(move.flags & (Shortcuts::modifiersMask | Shortcuts::leftCommandMask),
              leftCommand | Shortcuts::shiftMask);
    EXPECT_EQ(parsed("key rcmd+a").flags & Shortcuts::rightCommandMask, Shortcuts::rightCommandMask);
    EXPECT_EQ(parsed("key opt+ctrl+=").flags & Shortcuts::modifiersMask,
              Shortcuts::optionMask | Shortcuts::controlMask);
    EXPECT_EQ(parsed("key shift+space").keyCode, 49);
    // A lone "-" is a key name in its own right, so "+" acts as a separator only between parts.
    EXPECT_EQ(parsed("key -").keyCode, 27);
    EXPECT_EQ(parsed("key lcmd+2").keyCode, 19);
    EXPECT_EQ(parsed("key esc").keyCode, 53);
    // "#" followed by a number gives the key code directly, bypassing the key names.
    EXPECT_EQ(parsed("key #96").keyCode, 96);
    // With no modifiers named, flags must be exactly zero.
    EXPECT_EQ(parsed("key z").flags, 0u);

    // Spaces are trimmed around the text, but the double space inside it is kept as typed.
    ConsoleLine typed = parsed("type  Safari  Start ");
    EXPECT_EQ(typed.kind, Kind::type);
    EXPECT_EQ(typed.text, "Safari  Start");

    // Coordinates may be fractional or negative, and the trailing modifiers are optional.
    ConsoleLine press = parsed("mouse down 400.5 -20 ctrl+opt");
    EXPECT_EQ(press.kind, Kind::mouse);
    EXPECT_EQ(press.mouse, ConsoleLine::Mouse::down);
    EXPECT_EQ(press.point, (CGPoint{400.5, -20}));
    EXPECT_EQ(press.flags & Shortcuts::modifiersMask, Shortcuts::controlMask | Shortcuts::optionMask);
    EXPECT_EQ(parsed("mouse drag 1 2").mouse, ConsoleLine::Mouse::drag);
    EXPECT_EQ(parsed("mouse up 1 2").mouse, ConsoleLine::Mouse::up);

    for (const char* command : {"pause", "resume", "retile", "balance"}) {
        ConsoleLine post = parsed(std::string("post ") + command);
        EXPECT_EQ(post.kind, Kind::post);
        EXPECT_EQ(post.text, command);
    }
    ConsoleLine click = parsed("click Skip for Now");
    EXPECT_EQ(click.kind, Kind::click);
    EXPECT_EQ(click.text, "Skip for Now");
    // A bare menu line is accepted with empty text, while a bare click, launch or quit is refused
    // in the next test.
    EXPECT_EQ(parsed("menu").text, "");
    ConsoleLine choice = parsed("menu  Settings › Copy Diagnostics ");
    EXPECT_EQ(choice.kind, Kind::menu);
    EXPECT_EQ(choice.text, "Settings › Copy Diagnostics");
    ConsoleLine launch = parsed("launch Visual Studio Code");
    EXPECT_EQ(launch.kind, Kind::launch);
    EXPECT_EQ(launch.text, "Visual Studio Code");
    EXPECT_EQ(parsed("quit Mail").kind, Kind::quit);
    EXPECT_TRUE(parsed("trust on").on);
    EXPECT_FALSE(parsed("trust off").on);
    EXPECT_EQ(parsed("wait 0.25").seconds, 0.25);
    EXPECT_EQ(parsed("snap").kind, Kind::snap);
    // Spaces before and after the command word are ignored.
    EXPECT_EQ(parsed("  help ").kind, Kind::help);
    EXPECT_EQ(parsed("term").kind, Kind::term);
}

TEST(ConsoleLine, RefusesWhatIsNotALine) {
    // One refused line per line, the empty line first.
    const std::string refused = R"(
kee lcmd+left
key
key lcmd+
key cmd+left
key lcmd+F5
key #
key #9999
key #12x
key lcmd+left right
type
mouse
mouse click 1 2
mouse down 1
mouse down x 2
mouse down 1 2 hyper
mouse down nan 2
click
post
post reboot
post pause now
launch
quit
trust
trust maybe
wait
wait -1
wait 61
wait 1e400
wait soon
snap now
term 0)";
    // The literal starts with a newline, so the first getline yields the empty line.
    std::istringstream lines(refused);
    for (std::string text; std::getline(lines, text);) EXPECT_FALSE(ConsoleLine::parse(text)) << text;
}

// An unknown line prints the help; it presses nothing and draws nothing.
TEST(Console, AnUnknownLinePrintsTheHelpAndChangesNothing) {
    TestPlatform platform;
    Desktop desktop;
    Scenario scenario(desktop, true);
    const std::filesystem::path folder = platform.home.folder() / "screens";
    Pictures pictures(desktop, folder);
    // The console must not press keys, switch applications or write a picture into folder for an
    // unknown line; the three checks below test each of these.
    Console console(desktop, scenario, pictures);
    int keys = 0;
    auto monitor = NSEvent::addGlobalMonitorForEvents(NSEventMask::keyDown | NSEventMask::flagsChanged,
                                                      [&](const NSEvent&) { ++keys; });
    const int32_t front = desktop.frontmost();

    testing::internal::CaptureStdout();
    // play still returns true for a refused line; "lefty" is not a key name.
    EXPECT_TRUE(console.play("key lcmd+shift+lefty"));
    EXPECT_TRUE(console.play("# a comment"));
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_NE(printed.find("unknown line: key lcmd+shift+lefty"), std::string::npos);
    EXPECT_NE(printed.find(ConsoleLine::help()), std::string::npos);
    // Drains queued work, so any key event the console posted would reach the monitor before keys
    // is checked.
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(desktop.frontmost(), front);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    NSEvent::removeMonitor(*monitor);
}

// Broken text is refused like any unknown line, and the refusal shows the line whole:
// a NUL byte, stray bytes and what would steer the terminal are written out.
TEST(ConsoleLine, RefusesBrokenTextAndShowsItWhole) {
    using namespace std::string_literals;
    // A lead byte followed by a byte that cannot continue it.
    EXPECT_FALSE(ConsoleLine::parse("launch Caf\xc3\x28"));
    EXPECT_FALSE(ConsoleLine::parse("menu\0xyz"s));
    EXPECT_FALSE(ConsoleLine::parse("menu\0"s));
    EXPECT_FALSE(ConsoleLine::parse("type \xed\xa0\x80"));  // a surrogate
    // pasteboard takes no argument; the bare word is accepted below.
    EXPECT_FALSE(ConsoleLine::parse("pasteboard now"));
    EXPECT_EQ(parsed("launch Café").text, "Café");
    EXPECT_EQ(parsed(" pasteboard").kind, Kind::pasteboard);

    // The refusal writes each offending byte as uppercase \xHH and adds the reason in parentheses.
    EXPECT_EQ(ConsoleLine::refusal("launch Caf\xc3\x28"),
              "unknown line: launch Caf\\xC3( (it is not valid UTF-8)");
    EXPECT_EQ(ConsoleLine::refusal("menu\0xyz"s), "unknown line: menu\\x00xyz (it holds a NUL byte)");
    EXPECT_EQ(ConsoleLine::refusal("kee x"), "unknown line: kee x");
    // ESC, the two-byte C1 control and DEL are escaped, while tab, newline and real non-ASCII
    // letters such as › pass through.
    EXPECT_EQ(ConsoleLine::printable("a\x1b[2J\tb\xc2\x9b"
                                     "c › d\n\x7f"),
              "a\\x1B[2J\tb\\xC2\\x9Bc › d\n\\x7F");
    // A truncated multibyte sequence is escaped byte by byte.
    EXPECT_EQ(ConsoleLine::printable("\xf0\x9f\x98"), "\\xF0\\x9F\\x98");  // cut short
}

// Picture names keep the line readable, sort by their number and are safe to use as
// file names anywhere.
TEST(Pictures, FileNamesSpellOutTheirEndAndKeepLettersOfEveryScript) {
    using namespace std::string_literals;
    // Spaces and stray separators or control bytes collapse into single dashes, a trailing "-" or
    // "." is spelled out, marks such as › and … are dropped, broken bytes are cut, and an empty
    // result becomes "line".
    const std::vector<std::pair<std::string, std::string>> names{
        {"key lcmd+shift+-", "key-lcmd+shift+minus"},
        {"type hello.", "type-hello-period"},
        {"key -", "key-minus"},
        {"launch Café", "launch-Café"},
        {"type 東京 ü", "type-東京-ü"},
        {"menu Settings › Copy Diagnostics", "menu-Settings-Copy-Diagnostics"},
        {"menu Cheat Sheet…", "menu-Cheat-Sheet"},
        {"type a/b\0c\x01\x1b"
         "d"s,
         "type-a-b-c-d"},
        {"launch Caf\xc3\x28", "launch-Caf"},
        {"", "line"},
    };
    for (const auto& [line, name] : names) EXPECT_EQ(Pictures::fileName(line), name) << line;

    // At most 40 characters, the spelled-out end included.
    const std::string longest = Pictures::fileName("type " + std::string(33, 'x') + " -");
    // 5 for "type-", 29 x and 6 for "-minus" make 40, so the x run is shortened to leave room for
    // the spelled-out end.
    EXPECT_EQ(longest, "type-" + std::string(29, 'x') + "-minus");
    EXPECT_EQ(Pictures::fileName(std::string(60, 'y')), std::string(40, 'y'));
    // 5 plus 35 e already reach 40, so "-period" is dropped whole rather than cut.
    EXPECT_EQ(Pictures::fileName("type " + std::string(40, 'e') + "."), "type-" + std::string(35, 'e'));
    // The limit counts characters, not bytes: 30 x plus 10 é make 40, although each é takes two
    // bytes.
    EXPECT_EQ(Pictures::fileName(std::string(30, 'x') + "éééééééééééé"), std::string(30, 'x') + "éééééééééé");

    // And at most 200 bytes: letters under combining accents (9 bytes each here) stop
    // before the one that would pass them, and a letter under 50,000 accents never fits.
    std::string accented;
    // Each letter is one e plus four two-byte combining accents, 9 bytes in all.
    for (int letter = 0; letter < 40; ++letter) accented += "e\u0301\u0302\u0303\u0304";
    // 5 bytes for "type-" plus 21 letters make 194; a 22nd letter would reach 203, so it and the
    // period are left out.
    EXPECT_EQ(Pictures::fileName("type " + accented + "."), "type-" + accented.substr(0, 21 * 9));
    std::string buried = "a";
    for (int accent = 0; accent < 50'000; ++accent) buried += "\u0301";
    // The lone accented letter exceeds 200 bytes, so it is dropped; on its own at 280 nothing
    // remains and "line" is used.
    EXPECT_EQ(Pictures::fileName("launch " + buried), "launch");
    EXPECT_EQ(Pictures::fileName(buried), "line");
}

// `scripts/run --help` needs no build, and lists the very lines the console does.
TEST(ConsoleLine, TheHelpIsTheOneScriptsRunPrints) {
    // CORVALEN_SOURCE_DIR points at the source tree, so the script runs with bash from there
    // without a build.
    const std::string command = std::string("bash '") + CORVALEN_SOURCE_DIR + "/scripts/run' --help";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    // Reads until fread returns zero, collecting all of the script's output.
    for (size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        printed.append(buffer, read);
    // pclose returns the shell's exit status, which must be zero for --help.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_NE(printed.find("Usage: scripts/run"), std::string::npos);
    EXPECT_NE(printed.find(ConsoleLine::help()), std::string::npos) << printed;
    // The help must list pasteboard with its two-space indent, so a pasteboard entry missing from
    // the help fails here.
    EXPECT_NE(ConsoleLine::help().find("  pasteboard "), std::string::npos);
}
