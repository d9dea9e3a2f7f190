/*
 * Runs the "Keyboard Shortcuts" editor. `makeWindow` lays out the window, and `render` rebuilds
 * its rows from a copy of the tap's key map, Workspace keys and Workspace count. Button selectors
 * come back through `actionMethod`. Clicking a shortcut sets `recording` and puts a learner into
 * the tap's state. `recorded` then cancels on a bare Esc, refuses typing keys and conflicts while
 * calling `listen` again, or saves the binding. `store` writes the key map into the tap before
 * calling `onChange`, and every state access holds the lock only for a copy or an assignment.
 */
#include "CorvalenWM/ShortcutsWindow.h"

#include <algorithm>
#include <ranges>
#include <tuple>
#include <utility>
#include <vector>

#include "CorvalenCore/CheatSheetContent.h"
#include "CorvalenCore/Text.h"
#include "CorvalenWM/FlippedView.h"
#include "Platform/Views/ScrollView.h"

namespace corvalen {

namespace {

constexpr CGRect contentRect{0, 0, 660, 680};
constexpr CGSize minimumSize{660, 420};
// Key codes compared against the code the tap hands to `recorded`.
constexpr int64_t escapeKey = 53;
constexpr int64_t spaceKey = 49;
// Mask of the modifier flags that count here; a press with none of them set is bare.
constexpr CGEventFlags anyModifier = 0x1E0000;

// Joins the labels with the separator between them and none before the first. The labels "⌘" and
// "K" with " " give "⌘ K"; an empty list gives "".
std::string joined(const std::vector<std::string>& labels, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < labels.size(); ++i) text += (i ? separator : "") + labels[i];
    return text;
}

// Reads back the identifier that `row` set from `rawValue`. A sender that is not a view, or an
// unknown identifier, gives nothing, and the callers then do nothing.
std::optional<Command> commandOf(NSObject* sender) {
    auto* view = dynamic_cast<NSView*>(sender);
    return view ? fromRawValue<Command>(view->identifier) : std::nullopt;
}

// Sort key: section rank times 100 plus the command's index. A rank of 2 and an index of 7 give
// 207, so sections follow their rank and commands keep their index order within one.
int order(Command command) {
    return 100 * CheatSheetContent::sectionRank(group(command)) + static_cast<int>(index(command));
}

std::shared_ptr<NSTextField> label(std::string text, NSFont font, NSColor color) {
    auto field = NSTextField::labelWithString(std::move(text));
    field->font = font;
    field->textColor = color;
    return field;
}

}  // namespace

// The private `Token` keeps construction to this function, so the editor lives in a `shared_ptr`
// for the `weak_from_this` calls below.
std::shared_ptr<ShortcutsWindow> ShortcutsWindow::make(std::shared_ptr<HotkeyTap> tap) {
    return std::make_shared<ShortcutsWindow>(Token{}, std::move(tap));
}

ShortcutsWindow::ShortcutsWindow(Token, std::shared_ptr<HotkeyTap> hotkeys)
    : tap(std::move(hotkeys)),
      list(NSStackView::make()),
      message(NSTextField::wrappingLabelWithString("")),
      showDefaultsBox(NSButton::checkbox("Show defaults")) {}

const std::shared_ptr<NSWindow>& ShortcutsWindow::makeWindow() {
    window = NSWindow::make(
        contentRect, NSWindowStyleMask::titled | NSWindowStyleMask::closable | NSWindowStyleMask::resizable,
        NSBackingStoreType::buffered, false);
    window->title = "Keyboard Shortcuts";
    // The window is not released on close, so it only hides and the same window can be ordered
    // front again.
    window->isReleasedWhenClosed = false;
    // Held weakly as delegate, so a close reaches `windowWillClose`.
    window->delegate = weak_from_this();
    window->minSize = minimumSize;
    auto content = NSView::make();
    window->setContentView(content);

    auto intro = NSTextField::wrappingLabelWithString(
        "Click any shortcut and press new keys. Corvalen won't let two commands share keys, or pick a "
        "combination that would get in the way of typing.");
    intro->font = NSFont::systemFont(13);
    intro->textColor = NSColor::secondaryLabelColor();
    // The wrap width matches the 22-point insets on both sides: 660 − 44 = 616.
    intro->preferredMaxLayoutWidth = contentRect.width() - 44;
    message->font = NSFont::systemFont(12, NSFontWeight::medium);
    message->textColor = NSColor::controlAccentColor();

    auto scroll = FlippedView::scrolling(list, 6);

    // Toggling the checkbox sends "toggleDefaults", which only re-renders; `render` reads the
    // box's state itself.
    showDefaultsBox->target = weak_from_this();
    showDefaultsBox->action = "toggleDefaults";
    auto restore = NSButton::make("Restore All Defaults", weak_from_this(), "restoreAll");
    restore->bezelStyle = NSBezelStyle::rounded;

    for (const auto& view :
         std::vector<std::shared_ptr<NSView>>{intro, message, scroll, showDefaultsBox, restore}) {
        view->translatesAutoresizingMaskIntoConstraints = false;
        content->addSubview(view);
    }
    // The message wraps between the intro's edges, and the list starts under it however
    // many lines it takes. A restore button is as tall as its bezel.
    const double restoreHeight = restore->intrinsicContentSize().height;
    NSLayoutConstraint::activate({
        intro->topAnchor().constraint(content->topAnchor(), 18),
        intro->leadingAnchor().constraint(content->leadingAnchor(), 22),
        intro->trailingAnchor().constraint(content->trailingAnchor(), -22),
        message->topAnchor().constraint(intro->bottomAnchor(), 8),
        message->leadingAnchor().constraint(intro->leadingAnchor()),
        message->trailingAnchor().constraint(intro->trailingAnchor()),
        scroll->topAnchor().constraint(message->bottomAnchor(), 10),
        scroll->leadingAnchor().constraint(content->leadingAnchor(), 12),
        scroll->trailingAnchor().constraint(content->trailingAnchor(), -12),
        scroll->bottomAnchor().constraint(content->bottomAnchor(), -(18 + restoreHeight + 14)),
        showDefaultsBox->leadingAnchor().constraint(content->leadingAnchor(), 22),
        showDefaultsBox->centerYAnchor().constraint(content->bottomAnchor(), -(18 + restoreHeight / 2)),
        restore->trailingAnchor().constraint(content->trailingAnchor(), -22),
        restore->bottomAnchor().constraint(content->bottomAnchor(), -18),
    });
    return window;
}

void ShortcutsWindow::render() {
    for (const auto& view : std::vector(list->arrangedSubviews())) {
        list->removeArrangedSubview(view.get());
        view->removeFromSuperview();
    }
    // The three values are copied under the lock, so the views below are built without holding it.
    auto [keymap, keys, spaces] = tap->state.withLock([](const HotkeyTap::State& state) {
        return std::tuple(state.keymap, state.workspaceKeys, state.spaces);
    });
    const bool showDefaults = showDefaultsBox->state == NSControlStateValue::on;

    std::vector<Command> commands;
    // Only commands active for the current Workspace count get a row.
    for (Command command : allCases<Command>())
        if (isActive(command, spaces)) commands.push_back(command);
    // A stable sort on `order`.
    std::ranges::stable_sort(commands, {}, order);

    // Starts empty, so the first command always opens a section. Its spacer is 0 points; later
    // spacers are 10.
    std::optional<std::string_view> section;
    for (Command command : commands) {
        if (group(command) != section) {
            section = group(command);
            auto spacer = NSView::make();
            spacer->translatesAutoresizingMaskIntoConstraints = false;
            NSLayoutConstraint::activate({spacer->heightAnchor().constraintEqualToConstant(
                list->arrangedSubviews().empty() ? 0 : 10)});
            list->addArrangedSubview(spacer);
            list->addArrangedSubview(label(text::uppercased(std::string(*section)),
                                           NSFont::systemFont(11, NSFontWeight::semibold),
                                           NSColor::secondaryLabelColor()));
        }
        list->addArrangedSubview(row(command, keymap, keys, showDefaults));
    }
}

std::shared_ptr<NSView> ShortcutsWindow::row(Command command, const Keymap& keymap,
                                             const std::vector<int64_t>& keys, bool showDefaults) {
    const bool custom = keymap.isCustom(command);
    // True only for the row of the command now being recorded.
    const bool isRecording = recording == command;
    auto line = NSStackView::make();
    line->spacing = 10;
    line->translatesAutoresizingMaskIntoConstraints = false;

    auto name = NSTextField::wrappingLabelWithString(title(command));
    name->font = NSFont::systemFont(13);
    name->preferredMaxLayoutWidth = 300;
    name->translatesAutoresizingMaskIntoConstraints = false;
    line->addArrangedSubview(name);
    line->addArrangedSubview(NSView::make());
    // The default is shown when the box is ticked or the binding is custom. A custom binding's
    // default is drawn in orange so the change stands out.
    if (showDefaults || custom)
        line->addArrangedSubview(
            label("Default: " + joined(Keymap::keycaps(Keymap::defaultBinding(command), keys), " "),
                  NSFont::systemFont(11), custom ? NSColor::systemOrange() : NSColor::tertiaryLabelColor()));

    const std::string raw(rawValue(command));
    // While recording, the button invites a key press instead of showing the keys. Its "record:"
    // action reaches `record`.
    auto shortcut = NSButton::make(
        isRecording ? "Press keys…" : joined(Keymap::keycaps(keymap.binding(command), keys), "  "),
        weak_from_this(), "record:");
    shortcut->bezelStyle = NSBezelStyle::rounded;
    shortcut->font = NSFont::systemFont(12, NSFontWeight::semibold);
    // The identifier is the command's raw value, so `commandOf` can tell which row was clicked.
    shortcut->identifier = raw;
    shortcut->toolTip = "Click, then press the new shortcut";
    if (isRecording) shortcut->contentTintColor = NSColor::controlAccentColor();
    line->addArrangedSubview(shortcut);

    // A reset button appears only for a custom binding.
    if (custom) {
        auto reset = NSButton::withImage(NSImage::systemSymbol("arrow.uturn.backward", "Reset to default"),
                                         weak_from_this(), "reset:");
        reset->bezelStyle = NSBezelStyle::inline_;
        reset->identifier = raw;
        reset->toolTip = "Back to the default";
        line->addArrangedSubview(reset);
    }
    // Rows are 600 points wide and names at most 300, matching the wrap width set above.
    NSLayoutConstraint::activate({line->widthAnchor().constraintEqualToConstant(600),
                                  name->widthAnchor().constraintLessThanOrEqualToConstant(300)});
    return line;
}

ActionMethod ShortcutsWindow::actionMethod(std::string_view selector) {
    if (selector == "record:") return [this](NSObject* sender) { record(sender); };
    if (selector == "reset:") return [this](NSObject* sender) { reset(sender); };
    if (selector == "restoreAll") return [this](NSObject*) { restoreAll(); };
    if (selector == "toggleDefaults") return [this](NSObject*) { render(); };
    return NSObject::actionMethod(selector);
}

void ShortcutsWindow::record(NSObject* sender) {
    auto command = commandOf(sender);
    if (!command) return;
    // Any earlier learner is cleared before another command starts recording.
    stopListening();
    recording = command;
    message->setStringValue("Press the new shortcut for “" + title(*command) + "”. Esc cancels.");
    // Re-rendered before listening, so the clicked row already reads "Press keys…".
    render();
    listen();
}

void ShortcutsWindow::recorded(int64_t code, CGEventFlags flags) {
    // A press that arrives when nothing is being recorded is ignored.
    if (!recording) return;
    const Command command = *recording;
    // Only a bare Esc cancels. Esc with a modifier goes on to be checked and saved like any other
    // binding.
    if (code == escapeKey && (flags & anyModifier) == 0) {
        stopListening();
        recording.reset();
        message->setStringValue("");
        render();
        return;
    }
    KeyBinding binding = KeyBinding::recording(code, flags);
    // A refused press leaves `recording` as it is and calls `listen` again, so the next press is
    // tried.
    if (auto problem = typingProblem(code, binding)) {
        message->setStringValue(*problem);
        listen();
        return;
    }
    auto [current, keys, spaces] = tap->state.withLock([](const HotkeyTap::State& state) {
        return std::tuple(state.keymap, state.workspaceKeys, state.spaces);
    });
    // A conflict is checked against a fresh copy of the tap's state; a hit names the other command
    // and calls `listen` again.
    if (auto other = current.conflict(binding, command, keys, spaces)) {
        message->setStringValue("That's already “" + title(*other) +
                                "”. Press a different shortcut, or change that one first.");
        listen();
        return;
    }
    // Choosing the default removes the override instead of storing a copy of it.
    if (binding == Keymap::defaultBinding(command))
        current.overrides.erase(command);
    else
        current.overrides[command] = binding;
    // `store` runs before the learner is cleared and the row is redrawn with the saved keys.
    store(current);
    stopListening();
    recording.reset();
    message->setStringValue("Saved. " + joined(Keymap::keycaps(binding, keys), " ") + " now " +
                            text::lowercased(title(command)) + ".");
    render();
}

std::optional<std::string> ShortcutsWindow::typingProblem(int64_t code, const KeyBinding& binding) {
    // Codes from 0 to 50 and from 65 to 92 count as typing keys. Any of ⌘, ⌥ or ⌃ makes a binding
    // usable, and Shift with `spaceKey` alone is let through. Code 49 with Shift gives nothing;
    // code 0 with Shift only gives the message; code 60 with no modifiers gives nothing.
    const bool typingKey = (code >= 0 && code <= 50) || (code >= 65 && code <= 92);
    if (!typingKey || binding.command || binding.option || binding.control) return std::nullopt;
    if (code == spaceKey && binding.shift) return std::nullopt;
    return typingMessage;
}

void ShortcutsWindow::reset(NSObject* sender) {
    auto command = commandOf(sender);
    if (!command) return;
    // Reads the key map fresh from the tap, not from what was last rendered.
    Keymap current = keymap();
    current.overrides.erase(*command);
    store(current);
    message->setStringValue("“" + title(*command) + "” is back to its default.");
    render();
}

void ShortcutsWindow::restoreAll() {
    // A default-constructed key map replaces every override.
    store(Keymap{});
    message->setStringValue("Every shortcut is back to its default.");
    render();
}

// The learner is cleared on close, so no press is captured once the window has gone.
void ShortcutsWindow::windowWillClose(NSWindow&) {
    stopListening();
    recording.reset();
}

void ShortcutsWindow::listen() {
    // The learner holds the editor weakly. If the editor is gone, the press is dropped and the tap
    // does not keep the editor alive.
    HotkeyTap::Learner learner = [weak = weak_from_this()](int64_t code, CGEventFlags flags) {
        if (auto editor = weak.lock()) editor->recorded(code, flags);
    };
    tap->state.withLock([&learner](HotkeyTap::State& state) { state.learner = std::move(learner); });
}

void ShortcutsWindow::stopListening() {
    tap->state.withLock([](HotkeyTap::State& state) { state.learner = nullptr; });
}

void ShortcutsWindow::store(const Keymap& keymap) {
    // The lock is released before `onChange` runs.
    tap->state.withLock([&keymap](HotkeyTap::State& state) { state.keymap = keymap; });
    if (onChange) onChange(keymap);
}

Keymap ShortcutsWindow::keymap() const {
    return tap->state.withLock([](const HotkeyTap::State& state) { return state.keymap; });
}

}  // namespace corvalen
