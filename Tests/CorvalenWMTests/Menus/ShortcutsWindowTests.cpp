#include <gtest/gtest.h>

#include <string>

#include "CorvalenCore/Text.h"
#include "CorvalenWM/KeymapStore.h"
#include "CorvalenWM/ShortcutsWindow.h"
#include "MenusFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

constexpr uint64_t shift = NSEventModifierFlags::shift;
constexpr uint64_t control = NSEventModifierFlags::control;
constexpr uint64_t option = NSEventModifierFlags::option;
constexpr uint64_t command = NSEventModifierFlags::command;
constexpr uint64_t leftCommand = command | 0x8;

// The editor shown from the status menu, on a trusted launch whose tap runs.
struct ShortcutsWindowTest : MenusFixture {
    ShortcutsWindow* editor = nullptr;

    ShortcutsWindowTest() {
        launchApp();
        delegate->showShortcuts();
        editor = &delegate->shortcuts();
    }
    std::shared_ptr<NSButton> button(const std::string& identifier, bool reset = false) {
        auto line = findView<NSButton>(editor->window->contentView(), identifier);
        if (!line || !reset) return line;
        // The reset button comes after the shortcut button in the same row.
        const auto& row = line->superview()->subviews();
        return row.back() == line ? nullptr : std::dynamic_pointer_cast<NSButton>(row.back());
    }
    std::shared_ptr<NSButton> restore() {
        const auto& views = editor->window->contentView()->subviews();
        return std::dynamic_pointer_cast<NSButton>(views.back());
    }
    void click(const std::string& identifier) { button(identifier)->performClick(); }
    std::string message() const { return editor->message->stringValue(); }
};

}  // namespace

// Keys that type need ⌘, ⌥ or ⌃; Shift+Space, Delete, Esc, the function keys and the
// arrows do not.
TEST(ShortcutsWindowTyping, RefusesOnlyKeysThatWouldGetInTheWayOfTyping) {
    auto plain = [](int64_t code, uint64_t flags) {
        return ShortcutsWindow::typingProblem(code, KeyBinding::recording(code, flags));
    };
    for (int64_t code = 0; code <= 92; ++code) {
        bool typing = code <= 50 || code >= 65;
        EXPECT_EQ(plain(code, 0).has_value(), typing) << code;
        EXPECT_EQ(plain(code, shift).has_value(), typing && code != 49) << code;
        for (uint64_t flags : {command, option, control}) EXPECT_FALSE(plain(code, flags)) << code;
    }
    for (int64_t code : {51, 93, 122, 126}) EXPECT_FALSE(plain(code, 0)) << code;
    EXPECT_FALSE(plain(53, shift));
    EXPECT_EQ(plain(0, 0), ShortcutsWindow::typingMessage);
}

// Recordings: a letter is refused, Summon's keys are taken, ⌃G is saved, reaches the
// tap and the store, and gives the row its reset button; Esc cancels unless Shift is
// held; recording a default removes the override.
TEST_F(ShortcutsWindowTest, RecordsThroughTheTapUntilAUsableShortcut) {
    click("grow");
    EXPECT_EQ(editor->recording, Command::grow);
    EXPECT_EQ(button("grow")->title, "Press keys…");
    EXPECT_EQ(message(), "Press the new shortcut for “" + title(Command::grow) + "”. Esc cancels.");
    savePicture("shortcut-editor-recording.png");

    press(0);
    EXPECT_EQ(message(), ShortcutsWindow::typingMessage);
    press(49, shift);
    EXPECT_EQ(message(), "That's already “" + title(Command::summon) +
                             "”. Press a different shortcut, or change that one first.");
    EXPECT_EQ(editor->recording, Command::grow);
    ASSERT_TRUE(tapState().learner);
    // Too long for one line, the message wraps between the intro's edges and the list
    // moves down under it: nothing of it is drawn beyond the intro's right edge.
    const auto& parts = editor->window->contentView()->subviews();
    const NSView& intro = *parts[0];
    const NSView& list = *parts[2];
    const CGImageRef shown = ScreenRenderer::renderView(*editor->window->contentView());
    EXPECT_GT(editor->message->displayedLines().size(), 1u);
    EXPECT_EQ(editor->message->frame().minX(), intro.frame().minX());
    EXPECT_EQ(editor->message->frame().maxX(), intro.frame().maxX());
    EXPECT_EQ(list.frame().maxY(), editor->message->frame().minY() - 10);
    const auto accentPixels = [&](double fromX, double toX) {
        const CGColor accent = NSColor::controlAccentColor().cgColor();
        const CGRect band = editor->message->frame();
        int count = 0;
        for (int y = shown->height() - static_cast<int>(band.maxY()); y < shown->height() - band.minY(); ++y)
            for (int x = static_cast<int>(fromX); x < toX; ++x) {
                const CGColor seen = shown->color(x, y);
                count += std::abs(seen.red - accent.red) + std::abs(seen.blue - accent.blue) < 0.3 &&
                         seen.blue > 0.6;
            }
        return count;
    };
    EXPECT_GT(accentPixels(intro.frame().minX(), intro.frame().maxX()), 100);
    EXPECT_EQ(accentPixels(intro.frame().maxX(), shown->width()), 0);

    press(5, control);
    KeyBinding controlG{.key = KeyBinding::Key::code(5), .control = true};
    EXPECT_EQ(tapState().keymap.binding(Command::grow), controlG);
    EXPECT_FALSE(tapState().learner);
    EXPECT_EQ(editor->recording, std::nullopt);
    EXPECT_EQ(message(), "Saved. ⌃ G now " + text::lowercased(title(Command::grow)) + ".");
    EXPECT_EQ(KeymapStore::load().binding(Command::grow), controlG);
    EXPECT_NE(button("grow", true), nullptr);

    // Esc with Shift is a shortcut like any other; Esc alone cancels.
    click("shrink");
    press(53, shift);
    EXPECT_EQ(tapState().keymap.binding(Command::shrink), KeyBinding::recording(53, shift));
    click("tidy");
    press(53);
    EXPECT_EQ(editor->recording, std::nullopt);
    EXPECT_FALSE(tapState().keymap.isCustom(Command::tidy));
    EXPECT_EQ(message(), "");

    // Summon's own default recorded again: the override goes, and its reset button.
    click("summon");
    press(49, option);
    EXPECT_NE(button("summon", true), nullptr);
    click("summon");
    press(49, shift);
    EXPECT_FALSE(KeymapStore::load().isCustom(Command::summon));
    EXPECT_EQ(button("summon", true), nullptr);
}

// Restore All leaves a recording running; closing the window ends it, and the next
// hotkey acts again.
TEST_F(ShortcutsWindowTest, RestoringKeepsARecordingAndClosingEndsIt) {
    click("hide");
    press(4, control);
    click("grow");
    restore()->performClick();
    EXPECT_TRUE(tapState().keymap.overrides.empty());
    EXPECT_EQ(message(), "Every shortcut is back to its default.");
    EXPECT_EQ(editor->recording, Command::grow);
    press(5, control);
    EXPECT_TRUE(tapState().keymap.isCustom(Command::grow));

    click("tidy");
    editor->window->close();
    EXPECT_FALSE(tapState().learner);
    EXPECT_EQ(editor->recording, std::nullopt);
    press(15, leftCommand | shift);  // resize mode, which no tiled window can take here
    EXPECT_EQ(tiler->quietLine.label()->stringValue(), "Resize: focus a tiled window first");
    EXPECT_EQ(tapState().resizeUntil, 0);
}
