/*
 * Shows and drives the Summon panel. show rescans a stale catalogue, reads the open windows,
 * ranks, and places the panel on the screen under the pointer. render rebuilds the row views from
 * `results` and resizes a visible panel from its top edge. Field-editor commands and a local key
 * monitor move the selection, hide the panel or open the selected row.
 */
#include "CorvalenWM/Launcher.h"

#include "CorvalenCore/Text.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Graphics/Unicode.h"
#include "Platform/Views/TextView.h"

namespace corvalen {

namespace {

// Hardware key codes for the main Return key and keypad Enter, compared in keyDown.
constexpr uint16_t returnKey = 36, keypadEnter = 76;
// How far below the top of the visible area the panel's top edge sits, as a share of
// the visible height.
constexpr double drop = 0.22;

bool isShiftHeld(uint64_t flags) { return (flags & NSEventModifierFlags::shift) != 0; }

}  // namespace

Launcher::Launcher(Token, std::shared_ptr<Tiler> owner) : tiler(std::move(owner)) {}

std::shared_ptr<Launcher> Launcher::make(std::shared_ptr<Tiler> tiler) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto launcher = std::make_shared<Launcher>(Token{}, std::move(tiler));
    launcher->reloadApps();
    // The monitor holds the launcher weakly, so it does not keep the launcher alive. Once the
    // launcher is gone, events pass through untouched. Returning nullopt from keyDown drops the
    // event.
    launcher->keyMonitor = NSEvent::addLocalMonitorForEvents(
        NSEventMask::keyDown,
        [weak = launcher->weak_from_this()](const NSEvent& event) -> std::optional<NSEvent> {
            if (auto owner = weak.lock()) return owner->keyDown(event);
            return event;
        });
    return launcher;
}

Launcher::~Launcher() {
    if (keyMonitor) NSEvent::removeMonitor(*keyMonitor);
}

void Launcher::show(const std::string& text) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Rescans when there was never a scan or the last one began more than 30 seconds ago. The scan
    // is asynchronous, so this show ranks the old catalogue, and the new one re-ranks the panel
    // only if it is still visible.
    if (!appsLoadedAt || currentDate() - *appsLoadedAt > catalogueLifetime) reloadApps();
    const std::optional<NSScreen> screen = LauncherPanel::screenUnderPointer();
    if (!screen) {
        tilerLog().log("no screen to show Summon on");
        return;
    }
    if (!panel) panel = makePanel();
    // The text and the windows are set before update, so the first ranking reads this query and
    // these windows.
    field->setStringValue(text);
    setWindows(tiler->openWindows());
    snapshotWindows();
    update(std::nullopt);
    const CGRect visible = screen->visibleFrame();
    const double height = panelHeight();
    // Example: visible frame at origin 0, 1440×900, with no rows (height 56): x = 720 − 320 = 400,
    // y = 900 − 198 − 56 = 646.
    panel->setFrame(
        {visible.midX() - width / 2, visible.maxY() - drop * visible.height() - height, width, height},
        false);
    panel->setAlphaValue(1);
    panel->makeKeyAndOrderFront();
    panel->makeFirstResponder(field.get());
    // Puts the caret at the end instead of selecting the text. Editor positions count UTF-16
    // units, so the length is measured after decoding UTF-8: "é" is two bytes but one unit.
    if (NSTextView* editor = field->currentEditor())
        editor->setSelectedRange({utf16Length(decodeUTF8(editor->string())), 0});
}

std::shared_ptr<LauncherPanel> Launcher::makePanel() {
    // Starts at the field's height; show and render set the real frame.
    auto made = LauncherPanel::makeFloating({width, fieldHeight}, 0.75);
    made->delegate = weak_from_this();
    auto content = made->contentView();

    field->isBordered = false;
    field->drawsBackground = false;
    field->focusRingType = NSFocusRingType::none;
    field->font = NSFont::systemFont(24);
    field->placeholderString = "Summon an app, window or website";
    field->delegate = weak_from_this();
    field->usesSingleLineMode = true;
    field->lineBreakMode = NSLineBreakMode::byClipping;
    field->translatesAutoresizingMaskIntoConstraints = false;

    rows->orientation = NSUserInterfaceLayoutOrientation::vertical;
    rows->spacing = 0;
    rows->alignment = NSLayoutAttribute::leading;
    rows->distribution = NSStackViewDistribution::fill;
    rows->translatesAutoresizingMaskIntoConstraints = false;

    content->addSubview(field);
    content->addSubview(rows);
    // Rows start 60 below the top, which is fieldHeight (56) plus rowsMargin (12) less the 8 left
    // below the last row. panelHeight relies on this sum.
    NSLayoutConstraint::activate({field->leadingAnchor().constraint(content->leadingAnchor(), 20),
                                  field->trailingAnchor().constraint(content->trailingAnchor(), -20),
                                  field->topAnchor().constraint(content->topAnchor(), 13),
                                  rows->leadingAnchor().constraint(content->leadingAnchor(), 6),
                                  rows->trailingAnchor().constraint(content->trailingAnchor(), -6),
                                  rows->topAnchor().constraint(content->topAnchor(), 60)});
    return made;
}

// Example: two rows, one for an application with a new-window hint: 56 + 12 + heightWithSecondLine
// + height.
double Launcher::panelHeight() const {
    if (results.empty()) return fieldHeight;
    double height = fieldHeight + rowsMargin;
    for (const Result& result : results) {
        const Result::AppRow* app = result.appRow();
        height += app && app->newWindow ? ResultRow::heightWithSecondLine : ResultRow::height;
    }
    return height;
}

void Launcher::render() {
    // removeArrangedSubview only takes a view out of the stack's layout; removeFromSuperview is
    // also needed to take it out of the view hierarchy.
    for (const auto& view : rowViews) {
        rows->removeArrangedSubview(view.get());
        view->removeFromSuperview();
    }
    rowViews.clear();
    for (size_t i = 0; i < results.size(); ++i) {
        const Description description = describe(results[i]);
        std::optional<ResultRow::SecondLine> secondLine;
        if (const Result::AppRow* app = results[i].appRow(); app && app->newWindow)
            secondLine = ResultRow::SecondLine{
                "New " + std::string(text::leadingCodePoints(app->app.name)) + " window",
                "plus.rectangle.on.rectangle"};
        auto view =
            ResultRow::make(description.title, description.subtitle, icon(description.icon), secondLine);
        view->isSelected = i == selected;
        view->refresh();
        // The click reads `results` when it happens, by index and bounds-checked, and holds the
        // launcher only weakly.
        view->onClick = [weak = weak_from_this(), i](bool newWindow) {
            auto owner = weak.lock();
            if (owner && i < owner->results.size()) owner->open(owner->results[i], newWindow);
        };
        rows->addArrangedSubview(view);
        rowViews.push_back(std::move(view));
    }
    rows->setHidden(results.empty());
    // Rows of a hidden panel are rebuilt, but its frame is left alone; show sets the frame itself.
    if (!panel || !panel->isVisible()) return;
    const CGRect old = panel->frame();
    const double height = panelHeight();
    // Keeps maxY fixed, so the panel grows or shrinks at its bottom, animated.
    panel->setFrame({old.minX(), old.maxY() - height, old.width(), height}, true);
}

void Launcher::controlTextDidChange(NSTextField&) { update(std::nullopt); }

// Returning true tells the field editor that the command was handled. Selectors not listed return
// false and keep their default behaviour.
bool Launcher::control(NSTextField&, NSTextView&, std::string_view selector) {
    if (selector == "moveDown:") {
        moveSelection(1);
    } else if (selector == "moveUp:") {
        moveSelection(-1);
    } else if (selector == "insertNewline:" || selector == "insertLineBreak:" ||
               selector == "insertNewlineIgnoringFieldEditor:") {
        // Shift counts if it is held now or was held on the event being handled.
        const std::optional<NSEvent> current = NSApplication::shared().currentEvent();
        const bool newWindow = isShiftHeld(NSEvent::currentModifierFlags()) ||
                               (current && isShiftHeld(current->modifierFlags()));
        if (selected < results.size()) open(results[selected], newWindow);
    } else if (selector == "cancelOperation:") {
        // Escape only hides the panel; the panel is kept for the next show.
        if (panel) panel->orderOut();
    } else {
        return false;
    }
    return true;
}

void Launcher::moveSelection(int by) {
    if (results.empty()) return;
    const auto count = static_cast<int64_t>(results.size());
    // Wraps around. With 3 rows, selected 0 and by −1: (0 − 1 + 3) % 3 = 2. Adding count keeps the
    // left side non-negative. Only the highlight changes; the views are not rebuilt.
    selected = static_cast<size_t>((static_cast<int64_t>(selected) + by + count) % count);
    for (size_t i = 0; i < rowViews.size(); ++i) {
        rowViews[i]->isSelected = i == selected;
        rowViews[i]->refresh();
    }
}

void Launcher::windowDidResignKey(NSWindow&) {
    if (panel) panel->orderOut();
}

std::optional<NSEvent> Launcher::keyDown(const NSEvent& event) {
    // Keys for other windows, or while the panel is hidden, pass through.
    if (!panel || !panel->isVisible() || event.window() != panel.get()) return event;
    const bool enter = event.keyCode() == returnKey || event.keyCode() == keypadEnter;
    const uint64_t held =
        event.modifierFlags() & (NSEventModifierFlags::shift | NSEventModifierFlags::command);
    // Among Shift and Command only Shift may be held, so Shift+Command+Return passes on; other
    // modifiers are masked out and do not matter.
    if (!enter || held != NSEventModifierFlags::shift) return event;
    if (selected < results.size()) open(results[selected], true);
    // The event is dropped so the field editor never sees it.
    return std::nullopt;
}

std::optional<std::string> Launcher::selectedKey() const {
    if (selected < results.size()) return results[selected].key();
    return std::nullopt;
}

}  // namespace corvalen
