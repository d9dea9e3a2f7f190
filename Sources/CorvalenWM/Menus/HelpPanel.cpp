/*
 * Builds and drives the Cheat Sheet panel. `show` pulls the key map and Workspace keys from the
 * source and turns them into entries, using the tiler's Workspace count, or `defaultWorkspaces`
 * when no tiler is alive. It builds the panel on the first call only, then renders. `render`
 * empties the stack view and refills it from a search over those entries: section headings appear
 * only while the field holds no typed text, and each entry becomes a `HelpRow` placed with fixed
 * offsets. Once `makePanel` has made this object the field's delegate, each edit re-renders and
 * Esc clears the text, then hides the panel; losing key status or pressing Customize… hides it
 * too.
 */
#include "CorvalenWM/HelpPanel.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "CorvalenCore/CheatSheetContent.h"
#include "CorvalenCore/Text.h"
#include "CorvalenWM/FlippedView.h"
#include "CorvalenWM/Keycap.h"
#include "CorvalenWM/Tiler.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Views/Box.h"
#include "Platform/Views/Button.h"
#include "Platform/Views/ImageView.h"
#include "Platform/Views/ScrollView.h"

namespace corvalen {

namespace {

// Row geometry in points. A title starts 200 in, and while the section is shown it leaves 76 at
// the right, so its wrap width is 560 − 200 = 360, or 284 while searching.
constexpr double rowWidth = 560;
constexpr double titleInset = 200;
constexpr double groupRoom = 76;

// Turning autoresizing constraints off leaves the label placed only by the explicit constraints
// its caller activates.
std::shared_ptr<NSTextField> label(std::string text, NSFont font, NSColor color) {
    auto field = NSTextField::labelWithString(std::move(text));
    field->font = font;
    field->textColor = color;
    field->translatesAutoresizingMaskIntoConstraints = false;
    return field;
}

// Reads the intrinsic size, which is known before any layout pass, so rows and bands can be given
// fixed heights and offsets while they are being built.
double heightOf(const NSView& view) { return view.intrinsicContentSize().height; }

// Whether the text holds anything but white space.
bool isTyped(std::string_view query) {
    // Each character is tested on its own. An empty query, or one of spaces only, counts as not
    // typed, so the list keeps its sections.
    auto characters = text::characterViews(query);
    return std::ranges::any_of(characters,
                               [](std::string_view character) { return !text::isWhitespace(character); });
}

// One entry: its keys at the left, its title from 200 points in, and its section at
// the right while the list is searched. Every subview is placed against the row, whose
// height is what the taller of keys and title needs.
class HelpRow final : public NSView {
public:
    // The row starts from an empty frame; the width and height constraints from `build` give it
    // its size.
    static std::shared_ptr<HelpRow> make(const CheatEntry& entry, bool showGroup) {
        auto row = std::make_shared<HelpRow>(CGRect{});
        row->build(entry, showGroup);
        return row;
    }
    using NSView::NSView;

private:
    void build(const CheatEntry& entry, bool showGroup) {
        translatesAutoresizingMaskIntoConstraints = false;
        auto keys = NSStackView::make();
        keys->spacing = 4;
        keys->translatesAutoresizingMaskIntoConstraints = false;
        // A "then" in the key list is drawn as plain secondary text between keycaps instead of as
        // a keycap of its own.
        for (const std::string& key : entry.keys) {
            if (key == "then")
                keys->addArrangedSubview(
                    label("then", NSFont::systemFont(12), NSColor::secondaryLabelColor()));
            else
                keys->addArrangedSubview(Keycap::make(key));
        }
        auto title = NSTextField::wrappingLabelWithString(entry.title);
        title->font = NSFont::systemFont(13);
        title->textColor = NSColor::labelColor();
        // The wrap width has to match the title's leading and trailing constraints below, or the
        // height measured next would be for a different number of lines.
        title->preferredMaxLayoutWidth = rowWidth - titleInset - (showGroup ? groupRoom : 0);
        title->translatesAutoresizingMaskIntoConstraints = false;
        addSubview(keys);
        addSubview(title);
        // The wrap width is set before this point, so the measured height counts every wrapped
        // line.
        const double titleHeight = heightOf(*title);
        // The row is as tall as the taller of title and keys with their padding. A 16-point title
        // needs 7 + 16 + 6 = 29 and keys of 20 need 5 + 20 + 5 = 30, so the row is 30.
        const double rowHeight = std::max(7 + titleHeight + 6, 5 + heightOf(*keys) + 5);
        // Every subview is pinned to the row's top and edges. The title's trailing edge stops 76
        // short of the row's edge when the section label sits there.
        std::vector<std::shared_ptr<NSLayoutConstraint>> constraints{
            widthAnchor().constraintEqualToConstant(rowWidth),
            heightAnchor().constraintEqualToConstant(rowHeight),
            keys->leadingAnchor().constraint(leadingAnchor()),
            keys->topAnchor().constraint(topAnchor(), 5),
            title->leadingAnchor().constraint(leadingAnchor(), titleInset),
            title->topAnchor().constraint(topAnchor(), 7),
            title->trailingAnchor().constraint(trailingAnchor(), showGroup ? -groupRoom : 0),
        };
        // The section appears only while searching, since the list then has no headings to show
        // it.
        if (showGroup) {
            auto group = label(entry.group, NSFont::systemFont(11), NSColor::tertiaryLabelColor());
            addSubview(group);
            // Level with the title's first line.
            const double lineHeight = heightOf(*label("X", NSFont::systemFont(13), NSColor::labelColor()));
            constraints.push_back(group->trailingAnchor().constraint(trailingAnchor()));
            // The section's centre sits at 7 plus half the height of a throwaway one-letter title
            // label, so it stays beside the first line of a title that wraps. A line height of 16
            // puts it 15 points down.
            constraints.push_back(group->centerYAnchor().constraint(topAnchor(), 7 + lineHeight / 2));
        }
        NSLayoutConstraint::activate(constraints);
    }
};

}  // namespace

// The private `Token` keeps construction to this function, so the panel always lives in a
// `shared_ptr`, which `weak_from_this` in `makePanel` needs.
std::shared_ptr<HelpPanel> HelpPanel::make(KeymapSource source) {
    return std::make_shared<HelpPanel>(Token{}, std::move(source));
}

// The field, list and note are made here and reused on every show; only the panel waits for the
// first show.
HelpPanel::HelpPanel(Token, KeymapSource keymapSource)
    : field(NSTextField::make()),
      list(NSStackView::make()),
      note(NSTextField::labelWithString("")),
      source(std::move(keymapSource)) {}

void HelpPanel::show(const std::string& query) {
    // Views are touched below, so this must run on the main queue.
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto [keymap, workspaceKeys] = source();
    // The tiler is held weakly. With none alive, the sheet lists `defaultWorkspaces` Workspaces.
    auto tiler = Tiler::shared.lock();
    entries =
        CheatSheetContent::entries(keymap, workspaceKeys, tiler ? tiler->spaceCount : defaultWorkspaces);
    if (!panel) panel = makePanel();
    // `render` reads the query back from the field, so the text is set before it runs.
    field->setStringValue(query);
    render();
    // With no screen under the pointer, the panel keeps the frame it already has.
    if (auto screen = LauncherPanel::screenUnderPointer()) {
        const CGRect visible = screen->visibleFrame();
        // Centred on the visible frame. For a visible area at 0, 25, 1440 × 875, the origin is 720
        // − 310 = 410 and 462.5 − 330 = 132.5.
        panel->setFrame({visible.midX() - width / 2, visible.midY() - height / 2, width, height}, false);
    }
    panel->makeKeyAndOrderFront();
    // Gives the search field the keys, so typing filters at once.
    panel->makeFirstResponder(field.get());
}

void HelpPanel::render() {
    // The subviews are copied first, because removing each one changes the list being walked.
    for (const auto& view : std::vector(list->arrangedSubviews())) {
        list->removeArrangedSubview(view.get());
        view->removeFromSuperview();
    }
    const std::string query = field->stringValue();
    CheatSheetSearch::Result result = CheatSheetSearch::search(query, entries);
    // The closest note is shown only when the search fell back to near matches.
    note->setStringValue(result.closest ? closestNote : "");
    note->setHidden(!result.closest);
    // An empty result replaces whatever was set above with the nothing note, so this check has to
    // come second.
    if (result.entries.empty()) {
        note->setStringValue(nothingNote);
        note->setHidden(false);
    }
    const bool typed = isTyped(query);
    // Starts empty, so the first entry always gets a heading.
    std::optional<std::string> group;
    for (const CheatEntry& entry : result.entries) {
        // A heading is added at each change of section, but only while nothing is typed. Its
        // spacer is 2 points above the first section and 12 above the others.
        if (!typed && entry.group != group) {
            auto spacer = NSView::make();
            spacer->translatesAutoresizingMaskIntoConstraints = false;
            NSLayoutConstraint::activate({spacer->heightAnchor().constraintEqualToConstant(
                list->arrangedSubviews().empty() ? 2 : 12)});
            list->addArrangedSubview(spacer);
            list->addArrangedSubview(label(text::uppercased(entry.group),
                                           NSFont::systemFont(11, NSFontWeight::semibold),
                                           NSColor::secondaryLabelColor()));
        }
        group = entry.group;
        // Rows show their own section only while searching, when there are no headings.
        list->addArrangedSubview(HelpRow::make(entry, typed));
    }
}

std::shared_ptr<LauncherPanel> HelpPanel::makePanel() {
    // The panel's delegate is held weakly, so the panel does not keep this object alive.
    auto made = LauncherPanel::makeFloating({width, height}, 0.82);
    made->delegate = weak_from_this();
    auto content = made->contentView();

    auto heading = label("CorvalenWM Cheat Sheet", NSFont::systemFont(13, NSFontWeight::semibold),
                         NSColor::secondaryLabelColor());
    // The button's action is the selector "customize", which `actionMethod` maps to `customize()`.
    auto customize = NSButton::make("Customize…", weak_from_this(), "customize");
    customize->bezelStyle = NSBezelStyle::inline_;
    customize->toolTip = "Change any shortcut, or restore the defaults";
    auto icon = NSImageView::make(NSImage::systemSymbol("magnifyingglass", std::nullopt));
    // If the symbol gives no image, an empty 18 × 18 image keeps the icon's place.
    if (!icon->image) icon->image = std::make_shared<NSImage>(CGSize{18, 18});
    icon->contentTintColor = NSColor::secondaryLabelColor();

    field->isBordered = false;
    field->drawsBackground = false;
    field->focusRingType = NSFocusRingType::none;
    field->font = NSFont::systemFont(20);
    field->placeholderString = "Search, like \"hide\", \"bigger\" or \"desktop 2\"";
    // Delegate of the field: edits reach `controlTextDidChange` and Esc reaches `control`.
    field->delegate = weak_from_this();
    auto separator = NSBox::make();
    separator->boxType = NSBoxType::separator;
    note->font = NSFont::systemFont(12, NSFontWeight::medium);
    note->textColor = NSColor::secondaryLabelColor();
    // Hidden until `render` decides whether a note applies.
    note->setHidden(true);

    auto scroll = FlippedView::scrolling(list, 2);

    for (const auto& view :
         std::vector<std::shared_ptr<NSView>>{heading, customize, icon, field, separator, note, scroll}) {
        view->translatesAutoresizingMaskIntoConstraints = false;
        content->addSubview(view);
    }
    // Placed against the content view: each band's height is known from its font.
    const double headingHeight = heightOf(*heading);
    // Each band sits below the one above it. With a 16-point heading, a 25-point field and a
    // 15-point note: field at 42, separator at 79, note at 90, list at 109. The note's band is
    // reserved even while hidden, so the list never moves.
    const double fieldTop = 16 + headingHeight + 10;
    const double fieldHeight = heightOf(*field);
    const double separatorTop = fieldTop + fieldHeight + 12;
    const double noteTop = separatorTop + 1 + 10;
    const double scrollTop = noteTop + heightOf(*note) + 4;
    NSLayoutConstraint::activate({
        heading->topAnchor().constraint(content->topAnchor(), 16),
        heading->leadingAnchor().constraint(content->leadingAnchor(), 22),
        customize->centerYAnchor().constraint(content->topAnchor(), 16 + headingHeight / 2),
        customize->trailingAnchor().constraint(content->trailingAnchor(), -18),
        icon->leadingAnchor().constraint(content->leadingAnchor(), 22),
        icon->widthAnchor().constraintEqualToConstant(18),
        icon->heightAnchor().constraintEqualToConstant(18),
        icon->centerYAnchor().constraint(content->topAnchor(), fieldTop + fieldHeight / 2),
        field->topAnchor().constraint(content->topAnchor(), fieldTop),
        field->leadingAnchor().constraint(content->leadingAnchor(), 22 + 18 + 10),
        field->trailingAnchor().constraint(content->trailingAnchor(), -22),
        separator->topAnchor().constraint(content->topAnchor(), separatorTop),
        separator->leadingAnchor().constraint(content->leadingAnchor()),
        separator->trailingAnchor().constraint(content->trailingAnchor()),
        separator->heightAnchor().constraintEqualToConstant(1),
        note->topAnchor().constraint(content->topAnchor(), noteTop),
        note->leadingAnchor().constraint(content->leadingAnchor(), 22),
        scroll->topAnchor().constraint(content->topAnchor(), scrollTop),
        scroll->leadingAnchor().constraint(content->leadingAnchor(), 10),
        scroll->trailingAnchor().constraint(content->trailingAnchor(), -10),
        scroll->bottomAnchor().constraint(content->bottomAnchor(), -10),
    });
    return made;
}

// Every edit rebuilds the whole list.
void HelpPanel::controlTextDidChange(NSTextField&) { render(); }

// Only Esc is handled here. A non-empty field is cleared and re-rendered; an empty one hides the
// panel. Returning true stops the field from handling the key itself.
bool HelpPanel::control(NSTextField&, NSTextView&, std::string_view selector) {
    if (selector != "cancelOperation:") return false;
    if (field->stringValue().empty()) {
        panel->orderOut();
    } else {
        field->setStringValue("");
        render();
    }
    return true;
}

// Clicking elsewhere hides the panel, which is kept for the next show.
void HelpPanel::windowDidResignKey(NSWindow&) { panel->orderOut(); }

ActionMethod HelpPanel::actionMethod(std::string_view selector) {
    // The closure captures `this`, which stays valid while the panel's button can send the action.
    if (selector == "customize") return [this](NSObject*) { customize(); };
    return NSObject::actionMethod(selector);
}

// The sheet hides before `onCustomize` runs. That callback is optional; when it is unset, the
// button only hides the sheet.
void HelpPanel::customize() {
    panel->orderOut();
    if (onCustomize) onCustomize();
}

}  // namespace corvalen
