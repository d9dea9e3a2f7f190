/*
 * Runs the console from one queue of text lines. Reader threads for a script, standard input or
 * the FIFO append lines to a mutex-guarded deque and wake the run thread. That thread takes the
 * lines in order, parses each with ConsoleLine and acts on the Desktop, the Scenario or, through
 * DispatchQueue::main().sync, the windows and menus. After an input line it waits for the event
 * tap to catch up, then asks Pictures for a picture named after the line.
 */
#include "Tools/run/Console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "CorvalenWM/AppDelegate.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Controls/MenuBar.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Views/Button.h"
#include "Platform/Views/Window.h"

namespace corvalen::run {

namespace {

// Flushes after each message, so a reader on the other end of a pipe sees it at once.
void say(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// A little over the application's one-second check, so at least one check falls inside the pause.
constexpr auto trustNoticed = std::chrono::milliseconds(1100);

// Blank lines, and lines whose first non-blank character is #, are comments: they are played as
// nothing and get no picture.
bool isSkipped(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

Console::Console(Desktop& desktop_, Scenario& scenario_, Pictures& pictures_)
    : desktop(desktop_), scenario(scenario_), pictures(pictures_) {}

// Appends under the lock and wakes the waiting reader only after releasing it.
void Console::push(std::optional<std::string> line) {
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    arrived.notify_one();
}

// Blocks until a line is queued and hands lines out in arrival order. An absent entry means an
// input has ended.
std::optional<std::string> Console::next() {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [this] { return !lines.empty(); });
    std::optional<std::string> line = std::move(lines.front());
    lines.pop_front();
    return line;
}

void Console::readScript(const std::filesystem::path& script) {
    std::ifstream file(script);
    // A missing file still pushes the end below, so the run ends instead of waiting forever.
    if (!file) say("cannot read " + script.string() + "\n");
    for (std::string line; std::getline(file, line);) push(line);
    push(std::nullopt);
}

void Console::readStandardInput() {
    std::thread([this] {
        // The detached thread keeps this, so the Console has to outlive standard input.
        for (std::string line; std::getline(std::cin, line);) push(line);
        push(std::nullopt);
    }).detach();
}

void Console::readFIFO(const std::filesystem::path& fifo) {
    std::error_code error;
    // A file at that path that is not a FIFO is removed, and a FIFO readable and writable only by
    // its owner is made in its place. An existing FIFO is reused.
    if (std::filesystem::exists(fifo, error) && !std::filesystem::is_fifo(fifo, error))
        std::filesystem::remove(fifo, error);
    if (!std::filesystem::exists(fifo, error) && ::mkfifo(fifo.c_str(), 0600) != 0) {
        say("cannot make the console FIFO " + fifo.string() + "\n");
        return;
    }
    std::thread([this, fifo] {
        // Opened for writing too, so that the reading never meets an end when a
        // sender closes its end.
        FILE* file = std::fopen(fifo.c_str(), "r+");
        if (!file) return;
        char* buffer = nullptr;
        size_t capacity = 0;
        // getline grows the one buffer as needed and returns −1 at the end or on failure, which
        // stops the loop.
        for (ssize_t length = 0; (length = ::getline(&buffer, &capacity, file)) >= 0;) {
            // Whole, NUL bytes and all: the line decides what to make of them.
            std::string line(buffer, static_cast<size_t>(length));
            // Only one trailing newline is dropped; a final line without one is kept whole.
            if (!line.empty() && line.back() == '\n') line.pop_back();
            push(line);
        }
        std::free(buffer);
        std::fclose(file);
    }).detach();
}

void Console::run(bool interactive) {
    if (interactive) say(ConsoleLine::help());
    scenario.play();
    // The picture of the scenario's starting state comes before any line is read.
    say("picture: " + pictures.take("start").string() + "\n");
    while (true) {
        std::optional<std::string> line = next();
        // An ended input plays as term, so it ends the run exactly as a typed term would.
        if (!play(line.value_or("term"))) return;
    }
}

bool Console::play(const std::string& text) {
    if (isSkipped(text)) return true;
    std::optional<ConsoleLine> line = ConsoleLine::parse(text);
    if (!line) {
        say(ConsoleLine::refusal(text) + "\n" + ConsoleLine::help());
        return true;
    }
    if (line->kind == ConsoleLine::Kind::term) {
        say("> term\n");
        ::kill(::getpid(), SIGTERM);
        return false;
    }
    say("> " + text + "\n");
    // Counted before the line acts, so waitForTaps can tell when the tap has seen the events the
    // line made.
    const size_t tapped = tappedCount();
    perform(*line);
    const bool isInput = line->kind == ConsoleLine::Kind::key || line->kind == ConsoleLine::Kind::type ||
                         line->kind == ConsoleLine::Kind::mouse;
    if (isInput) waitForTaps(tapped);
    // Neither changes what the screen shows.
    if (line->kind == ConsoleLine::Kind::help || line->kind == ConsoleLine::Kind::pasteboard) return true;
    // Every other line gets a picture named after its text, snap and wait included. An empty path
    // means the writing failed.
    const std::filesystem::path picture = pictures.take(text);
    say(picture.empty() ? "could not write the picture\n" : "picture: " + picture.string() + "\n");
    return true;
}

void Console::perform(const ConsoleLine& line) {
    using Kind = ConsoleLine::Kind;
    switch (line.kind) {
        case Kind::key: press(line); break;
        case Kind::type: desktop.type(line.text); break;
        // Mouse lines always use the left button. The modifier flags go only with down and up.
        case Kind::mouse:
            if (line.mouse == ConsoleLine::Mouse::down)
                desktop.mouseDown(line.point, MouseButton::left, line.flags);
            if (line.mouse == ConsoleLine::Mouse::drag) desktop.mouseDragged(line.point);
            if (line.mouse == ConsoleLine::Mouse::up)
                desktop.mouseUp(line.point, MouseButton::left, line.flags);
            break;
        case Kind::click:
            if (!clickButton(line.text)) say("no button " + line.text + " in the key window\n");
            break;
        case Kind::post: desktop.postDistributedNotification(AppDelegate::commandChannel, line.text); break;
        case Kind::menu: menu(line.text); break;
        case Kind::launch: scenario.launch(line.text); break;
        case Kind::quit:
            if (!scenario.quit(line.text)) say("no application named " + line.text + " runs\n");
            break;
        case Kind::pasteboard: sayPasteboard(); break;
        case Kind::trust:
            // Access is granted in System Settings: the click there closes an open menu.
            DispatchQueue::main().sync([] { MenuBar::close(); });
            desktop.setTrusted(line.on);
            // The application looks for access once a second: the picture should
            // show what the grant began.
            if (line.on) std::this_thread::sleep_for(trustNoticed);
            break;
        case Kind::wait: std::this_thread::sleep_for(std::chrono::duration<double>(line.seconds)); break;
        case Kind::help: say(ConsoleLine::help()); break;
        // snap does nothing here, since its picture comes from play. term is handled by play
        // before it could reach this switch.
        case Kind::snap:
        case Kind::term: break;
    }
}

namespace {

// Searches depth-first, the view before its subviews, and returns the first enabled, visible
// button whose title matches exactly.
NSButton* findButton(NSView& view, const std::string& title) {
    auto* button = dynamic_cast<NSButton*>(&view);
    if (button && button->title == title && button->isEnabled && !button->isHiddenOrHasHiddenAncestor())
        return button;
    for (const ViewRef& sub : view.subviews())
        if (NSButton* found = findButton(*sub, title)) return found;
    return nullptr;
}

}  // namespace

bool Console::clickButton(const std::string& title) const {
    // Runs on the main queue and returns its result from there. No key window, or no content view,
    // counts as no button.
    return DispatchQueue::main().sync([&] {
        NSWindow* window = NSWindow::keyWindow();
        NSButton* button =
            window && window->contentView() ? findButton(*window->contentView(), title) : nullptr;
        if (button) button->performClick();
        return button != nullptr;
    });
}

void Console::menu(const std::string& path) {
    // Menus live on the main thread, as the user's clicks do. A user who finds no such
    // item closes the menu they opened for it, so that it does not hold the next keys.
    const std::string refusal = DispatchQueue::main().sync([&path]() -> std::string {
        // An empty path opens the status menu. An empty string returned means success and prints
        // nothing.
        if (path.empty()) return MenuBar::open().empty() ? "no status menu to open" : "";
        // A menu that was open before the attempt is left open after a failed choice; otherwise
        // MenuBar::close runs.
        const bool wasOpen = !MenuBar::openMenus().empty();
        if (MenuBar::choose(path)) return "";
        if (wasOpen) return "no item to choose at " + path;
        MenuBar::close();
        return "no item to choose at " + path + ": the menu is closed again";
    });
    if (!refusal.empty()) say(refusal + "\n");
}

void Console::sayPasteboard() const {
    const NSPasteboard& pasteboard = NSPasteboard::general();
    // Text is shown first, escaped by printable. Without text the types are listed, or the
    // emptiness is reported.
    if (auto text = pasteboard.stringForType(NSPasteboardTypes::string)) {
        say("the pasteboard holds:\n" + ConsoleLine::printable(*text) + "\n");
        return;
    }
    const std::vector<NSPasteboardType> types = pasteboard.types();
    if (types.empty()) {
        say("the pasteboard is empty\n");
        return;
    }
    std::string held;
    for (const NSPasteboardType& type : types) held.append(" ").append(ConsoleLine::printable(type));
    say("the pasteboard holds no text, only:" + held + "\n");
}

void Console::finish() {
    // takeLast gives the path and the sights; an empty path means the picture could not be
    // written.
    const Pictures::Ending ending = pictures.takeLast();
    say(ending.path.empty() ? "could not write the last picture\n"
                            : "picture: " + ending.path.string() + "\n");
    say(Sights::endLine(ending.sights) + "\n");
}

size_t Console::tappedCount() const { return desktop.tappedEvents().size(); }

void Console::waitForTaps(size_t before) const {
    // Without a tap the input goes straight on; a refused or disabled one sees nothing.
    if (desktop.eventTapCount() == 0 || !desktop.isEventTapEnabled(0)) return;
    constexpr auto between = std::chrono::milliseconds(20);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    size_t seen = before;
    // Polls every 20 ms for at most a second. It returns once the count has risen above before and
    // stayed the same between two polls: with before 5, readings of 7 and then 7 return after the
    // second poll. If nothing arrives, it just gives up.
    while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(between);
        const size_t now = tappedCount();
        if (now > before && now == seen) return;
        seen = now;
    }
}

void Console::press(const ConsoleLine& line) {
    // The modifiers go down before the key and are cleared after it, so the key arrives with them
    // held and none stay stuck.
    if (line.flags) desktop.flagsChanged(line.flags);
    desktop.keyDown(line.keyCode, line.flags);
    desktop.keyUp(line.keyCode, line.flags);
    if (line.flags) desktop.flagsChanged(0);
}

}  // namespace corvalen::run
