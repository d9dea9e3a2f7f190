#pragma once

// The shortcut editor, "Keyboard Shortcuts": every command in use with its shortcut.
// Clicking a shortcut records the next key press through the hotkey tap (the tap hands
// it over instead of acting on it); a press that would get in the way of typing, or
// that another command already uses, is refused with a message under the intro and the editor
// keeps listening, until a usable shortcut or Esc. Each change of the key map reaches
// the tap at once and its owner through `onChange`.
//
// Main thread only. The key map, the Workspace keys, the Workspace count and the
// learner slot live in the tap's state; each read or write is a short critical section
// of its own, and no lock is held while calling out or touching views.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvalenCore/Command.h"
#include "CorvalenCore/Keymap.h"
#include "CorvalenWM/HotkeyTap.h"
#include "Platform/Views/Button.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/Window.h"

namespace corvalen {

class ShortcutsWindow final : public NSObject,
                              public NSWindowDelegate,
                              public std::enable_shared_from_this<ShortcutsWindow> {
public:
    static constexpr const char* typingMessage = "Add ⌘, ⌥ or ⌃ so this doesn't get in the way of typing.";

    static std::shared_ptr<ShortcutsWindow> make(std::shared_ptr<HotkeyTap> tap);

    // Builds the window once and keeps it; closing only hides it.
    const std::shared_ptr<NSWindow>& makeWindow();
    // The rows again, from the tap's state.
    void render();
    // The key press the tap captured while recording.
    void recorded(int64_t code, CGEventFlags flags);
    void windowWillClose(NSWindow& window) override;
    ActionMethod actionMethod(std::string_view selector) override;

    // The problem a shortcut of this key and these modifiers would make for typing.
    static std::optional<std::string> typingProblem(int64_t code, const KeyBinding& binding);

    const std::shared_ptr<HotkeyTap> tap;
    std::function<void(const Keymap&)> onChange = nullptr;
    std::shared_ptr<NSWindow> window = nullptr;
    const std::shared_ptr<NSStackView> list;
    const std::shared_ptr<NSTextField> message;
    const std::shared_ptr<NSButton> showDefaultsBox;
    // The command whose shortcut is being recorded.
    std::optional<Command> recording = std::nullopt;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    ShortcutsWindow(Token, std::shared_ptr<HotkeyTap> hotkeys);

private:
    void record(NSObject* sender);
    void reset(NSObject* sender);
    void restoreAll();
    // Arms the tap to hand the next key press over.
    void listen();
    void stopListening();
    std::shared_ptr<NSView> row(Command command, const Keymap& keymap, const std::vector<int64_t>& keys,
                                bool showDefaults);
    // The key map after a change: to the tap, then to the owner.
    void store(const Keymap& keymap);
    Keymap keymap() const;
};

}  // namespace corvalen
