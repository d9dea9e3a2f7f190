// The run's console lines: every form the console takes, and lines it refuses, which
// change nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "CorvalenCore/Shortcuts.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Views/Events.h"
#include "Tools/run/Console.h"
#include "Tools/run/ConsoleLine.h"

using namespace corvalen;
using namespace corvalen::run;
using Kind = ConsoleLine::Kind;

namespace {

constexpr uint64_t leftCommand = Shortcuts::commandMask | Shortcuts::leftCommandMask;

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
    EXPECT_EQ(move.flags & (Shortcuts::modifiersMask | Shortcuts::leftCommandMask),
              leftCommand | Shortcuts::shiftMask);
    EXPECT_EQ(parsed("key rcmd+a").flags & Shortcuts::rightCommandMask, Shortcuts::rightCommandMask);
    EXPECT_EQ(parsed("key opt+ctrl+=").flags & Shortcuts::modifiersMask,
              Shortcuts::optionMask | Shortcuts::controlMask);
    EXPECT_EQ(parsed("key shift+space").keyCode, 49);
    EXPECT_EQ(parsed("key -").keyCode, 27);
    EXPECT_EQ(parsed("key lcmd+2").keyCode, 19);
    EXPECT_EQ(parsed("key esc").keyCode, 53);
    EXPECT_EQ(parsed("key #96").keyCode, 96);
    EXPECT_EQ(parsed("key z").flags, 0u);

    ConsoleLine typed = parsed("type  Safari  Start ");
    EXPECT_EQ(typed.kind, Kind::type);
    EXPECT_EQ(typed.text, "Safari  Start");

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
    Console console(desktop, scenario, pictures);
    int keys = 0;
    auto monitor = NSEvent::addGlobalMonitorForEvents(NSEventMask::keyDown | NSEventMask::flagsChanged,
                                                      [&](const NSEvent&) { ++keys; });
    const int32_t front = desktop.frontmost();

    testing::internal::CaptureStdout();
    EXPECT_TRUE(console.play("key lcmd+shift+lefty"));
    EXPECT_TRUE(console.play("# a comment"));
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_NE(printed.find("unknown line: key lcmd+shift+lefty"), std::string::npos);
    EXPECT_NE(printed.find(ConsoleLine::help()), std::string::npos);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(desktop.frontmost(), front);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    NSEvent::removeMonitor(*monitor);
}
