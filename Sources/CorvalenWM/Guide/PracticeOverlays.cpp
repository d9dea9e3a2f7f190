/*
 * Builds the two imitation panels of the practice desk, the Summon and the cheat sheet, out of
 * AppKit views. Both use styleAsPanel's light rounded look and placeHeader's field-above-separator
 * header. Each shows its query in a label with a drawn caret, and keeps a vertical stack list that
 * render empties and refills on every call. FakeSummon::height adds up the same row heights that
 * SummonRow::make constrains, so Playground can size the Summon's frame itself. Accent and icon
 * colours are resolved against the light appearance, so they are taken as they look in light mode.
 */
#include "CorvalenWM/PracticeOverlays.h"

#include "CorvalenCore/Text.h"
#include "CorvalenWM/FlippedView.h"
#include "CorvalenWM/Keycap.h"
#include "Platform/Views/Box.h"

namespace corvalen {

namespace practicePanel {
// Fixed greys rather than dynamic system colours keep the text dark on the light panel.
NSColor textColor() { return NSColor::calibratedWhite(0.12); }
NSColor secondary() { return NSColor::calibratedWhite(0.45); }
NSColor placeholder() { return NSColor::calibratedWhite(0.55); }
NSAppearance lightAppearance() { return NSAppearance::named(NSAppearance::Name::aqua); }
}  // namespace practicePanel

namespace {

using namespace practicePanel;

// rowSpacing and listTop serve both as layout values and in FakeSummon::height; changing one
// without the other leaves the Summon's frame out of step with its rows.
constexpr double rowSpacing = 2;
constexpr double listTop = 58;
constexpr double listBottom = 8;

// Autoresizing is off because every label is placed by constraints; long text is cut at the end.
std::shared_ptr<NSTextField> label(const std::string& text, NSFont font, NSColor colour) {
    auto field = NSTextField::labelWithString(text);
    field->font = font;
    field->textColor = colour;
    field->lineBreakMode = NSLineBreakMode::byTruncatingTail;
    field->translatesAutoresizingMaskIntoConstraints = false;
    return field;
}

std::shared_ptr<NSBox> separator() {
    auto line = NSBox::make();
    line->boxType = NSBoxType::separator;
    line->translatesAutoresizingMaskIntoConstraints = false;
    return line;
}

std::shared_ptr<Keycap> accentKeycap(const std::string& text, bool onAccent) {
    auto cap = Keycap::make(text);
    cap->onAccent = onAccent;
    cap->refresh();
    return cap;
}

// The imitation field: the query with a drawn caret, or the placeholder.
void showQuery(NSTextField& field, const std::string& query, const std::string& placeholder, double size) {
    // The placeholder shows in placeholder grey without a caret. Typed text gets the caret
    // appended after it.
    field.font = NSFont::systemFont(size);
    field.setStringValue(query.empty() ? placeholder : query + "\u258F");
    field.textColor = query.empty() ? practicePanel::placeholder() : textColor();
}

void clear(NSStackView& list) {
    // The arranged views are copied first, because removing them changes the list being walked.
    // Both removals are needed: removeArrangedSubview only stops the stack from arranging a view,
    // which stays a subview until removeFromSuperview.
    for (const ViewRef& view : std::vector<ViewRef>(list.arrangedSubviews())) {
        list.removeArrangedSubview(view.get());
        view->removeFromSuperview();
    }
}

// The field is inset 16 on both sides and the line spans the full width. Each panel passes its own
// top offsets: 14 and 50 for the Summon, 13 and 44 for the cheat sheet.
void placeHeader(NSView& panel, NSTextField& field, NSView& line, double fieldTop, double lineTop) {
    NSLayoutConstraint::activate({
        field.leadingAnchor().constraint(panel.leadingAnchor(), 16),
        field.trailingAnchor().constraint(panel.trailingAnchor(), -16),
        field.topAnchor().constraint(panel.topAnchor(), fieldTop),
        line.leadingAnchor().constraint(panel.leadingAnchor()),
        line.trailingAnchor().constraint(panel.trailingAnchor()),
        line.topAnchor().constraint(panel.topAnchor(), lineTop),
    });
}

}  // namespace

// Masking is off so the shadow can draw outside the rounded panel. The negative y offset puts the
// shadow below it in bottom-up layer coordinates.
void styleAsPanel(NSView& view) {
    view.appearance = lightAppearance();
    view.setWantsLayer(true);
    CALayer& panel = *view.layer();
    panel.setCornerRadius(12);
    panel.setCornerCurve(CALayerCornerCurve::continuous);
    panel.setBackgroundColor(NSColor::calibratedWhite(0.985).cgColor());
    panel.setBorderWidth(0.5);
    panel.setBorderColor(CGColor::white(0, 0.18));
    panel.setShadowColor(CGColor::white(0));
    panel.setShadowOpacity(0.28);
    panel.setShadowRadius(18);
    panel.setShadowOffset({0, -8});
    panel.setMasksToBounds(false);
}

std::shared_ptr<FakeSummon> FakeSummon::make() {
    auto panel = std::make_shared<FakeSummon>();
    styleAsPanel(*panel);
    panel->field->font = NSFont::systemFont(18);
    // Truncating at the head keeps the end of a long query, where the caret is, in view.
    panel->field->lineBreakMode = NSLineBreakMode::byTruncatingHead;
    panel->field->translatesAutoresizingMaskIntoConstraints = false;
    panel->list->orientation = NSUserInterfaceLayoutOrientation::vertical;
    panel->list->alignment = NSLayoutAttribute::leading;
    panel->list->spacing = rowSpacing;
    panel->list->translatesAutoresizingMaskIntoConstraints = false;
    auto line = separator();
    for (const ViewRef& view : std::initializer_list<ViewRef>{panel->field, line, panel->list})
        panel->addSubview(view);
    placeHeader(*panel, *panel->field, *line, 14, 50);
    // The list has no bottom constraint. Its panel's frame comes from Playground using height(),
    // with the list starting at listTop (58), below the separator at 50.
    NSLayoutConstraint::activate({
        panel->list->leadingAnchor().constraint(panel->leadingAnchor(), 8),
        panel->list->trailingAnchor().constraint(panel->trailingAnchor(), -8),
        panel->list->topAnchor().constraint(panel->topAnchor(), listTop),
    });
    return panel;
}

// With three rows where the selected second row has a newWindow hint, this gives 2 × rowHeight +
// tallRowHeight + 3 × 2 + 8 + 58. With no rows it is emptyHeight, which fits the hint line render
// shows instead.
double FakeSummon::height() const {
    if (rows.empty()) return emptyHeight;
    double total = 0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // Only a selected row with a newWindow hint is tall, the same rule SummonRow::make uses.
        const bool tall = static_cast<int>(index) == selection && rows[index].newWindow;
        total += (tall ? tallRowHeight : rowHeight) + rowSpacing;
    }
    return total + listBottom + listTop;
}

void FakeSummon::render() {
    showQuery(*field, query, "Summon an app, window or website", 18);
    clear(*list);
    // With no rows, a single hint label takes the list's place.
    if (rows.empty()) {
        list->addArrangedSubview(label("Type an app\u2019s name, like \u201Cnotes\u201D or \u201Cmaps\u201D.",
                                       NSFont::systemFont(12), secondary()));
        return;
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        auto row = SummonRow::make(rows[index], static_cast<int>(index) == selection);
        list->addArrangedSubview(row);
        // Pinning each row to the list's width makes the selection highlight span the panel.
        NSLayoutConstraint::activate({row->widthAnchor().constraint(list->widthAnchor())});
    }
}

// A selected row gets an accent background, white text and a visible return keycap. A selected row
// that has a newWindow hint also grows taller, with a second line.
std::shared_ptr<SummonRow> SummonRow::make(const FakeSummon::Row& row, bool selected) {
    auto view = std::make_shared<SummonRow>();
    NSView& self = *view;
    self.setWantsLayer(true);
    self.layer()->setCornerRadius(8);
    if (selected) self.layer()->setBackgroundColor(NSColor::controlAccentColor().resolved(lightAppearance()));
    self.translatesAutoresizingMaskIntoConstraints = false;
    const bool tall = selected && row.newWindow;
    const NSColor titleColour = selected ? NSColor::whiteColor() : textColor();

    auto icon = NSView::make();
    icon->setWantsLayer(true);
    icon->layer()->setCornerRadius(6);
    icon->layer()->setBackgroundColor(row.icon.resolved(lightAppearance()));
    icon->translatesAutoresizingMaskIntoConstraints = false;
    auto title = label(row.title, NSFont::systemFont(13, NSFontWeight::semibold), titleColour);
    auto subtitle =
        label(row.subtitle, NSFont::systemFont(11), selected ? NSColor::white(1, 0.8) : secondary());
    auto returnKey = accentKeycap("\u21A9", selected);
    // The return keycap is always added and only hidden, so the title's trailing constraint always
    // has an anchor to hold against.
    returnKey->setHidden(!selected);
    for (const ViewRef& part : std::initializer_list<ViewRef>{icon, title, subtitle, returnKey})
        self.addSubview(part);
    NSLayoutConstraint::activate({
        self.heightAnchor().constraintEqualToConstant(tall ? FakeSummon::tallRowHeight
                                                           : FakeSummon::rowHeight),
        icon->widthAnchor().constraintEqualToConstant(24),
        icon->heightAnchor().constraintEqualToConstant(24),
        icon->leadingAnchor().constraint(self.leadingAnchor(), 8),
        icon->topAnchor().constraint(self.topAnchor(), 8),
        title->leadingAnchor().constraint(icon->trailingAnchor(), 10),
        title->topAnchor().constraint(self.topAnchor(), 4),
        title->trailingAnchor().constraintLessThanOrEqual(returnKey->leadingAnchor(), -8),
        subtitle->leadingAnchor().constraint(title->leadingAnchor()),
        subtitle->topAnchor().constraint(title->bottomAnchor(), 1),
        returnKey->trailingAnchor().constraint(self.trailingAnchor(), -8),
        returnKey->topAnchor().constraint(self.topAnchor(), 9),
    });
    if (!tall) return view;
    // The hint line shows the newWindow text after a plus sign. Its shift-return cap is always
    // drawn for an accent background, since only selected rows reach this point.
    auto hint = label("\uFF0B " + *row.newWindow, NSFont::systemFont(12), titleColour);
    auto shiftReturn = accentKeycap("\u21E7\u21A9", true);
    self.addSubview(hint);
    self.addSubview(shiftReturn);
    NSLayoutConstraint::activate({
        hint->leadingAnchor().constraint(title->leadingAnchor()),
        hint->bottomAnchor().constraint(self.bottomAnchor(), -7),
        shiftReturn->trailingAnchor().constraint(self.trailingAnchor(), -8),
        shiftReturn->centerYAnchor().constraint(hint->centerYAnchor()),
    });
    return view;
}

std::shared_ptr<FakeCheatSheet> FakeCheatSheet::make() {
    auto panel = std::make_shared<FakeCheatSheet>();
    styleAsPanel(*panel);
    panel->field->font = NSFont::systemFont(16);
    panel->field->translatesAutoresizingMaskIntoConstraints = false;
    panel->list->orientation = NSUserInterfaceLayoutOrientation::vertical;
    panel->list->alignment = NSLayoutAttribute::leading;
    panel->list->spacing = 3;
    panel->list->translatesAutoresizingMaskIntoConstraints = false;
    // Rows that do not fit are cut off at the bottom.
    auto clip = FlippedView::make();
    clip->setWantsLayer(true);
    clip->layer()->setMasksToBounds(true);
    clip->clipsToBounds = true;
    clip->translatesAutoresizingMaskIntoConstraints = false;
    clip->addSubview(panel->list);
    auto line = separator();
    for (const ViewRef& view : std::initializer_list<ViewRef>{panel->field, line, clip})
        panel->addSubview(view);
    placeHeader(*panel, *panel->field, *line, 13, 44);
    // The clip ends 10 above the panel's bottom. The list has no bottom constraint, so it can grow
    // past the clip and is cut there.
    NSLayoutConstraint::activate({
        clip->leadingAnchor().constraint(panel->leadingAnchor(), 16),
        clip->trailingAnchor().constraint(panel->trailingAnchor(), -16),
        clip->topAnchor().constraint(panel->topAnchor(), 52),
        clip->bottomAnchor().constraint(panel->bottomAnchor(), -10),
        panel->list->leadingAnchor().constraint(clip->leadingAnchor()),
        panel->list->trailingAnchor().constraint(clip->trailingAnchor()),
        panel->list->topAnchor().constraint(clip->topAnchor()),
    });
    return panel;
}

void FakeCheatSheet::render(const std::vector<CheatEntry>& entries, bool closest) {
    showQuery(*field, query, "Search shortcuts, in your own words", 16);
    clear(*list);
    // When the search found no exact match, a note comes before the closest entries.
    if (closest)
        list->addArrangedSubview(
            label("No exact match. These are the closest:", NSFont::systemFont(11), secondary()));
    // A new group header appears only where the group changes between neighbouring entries.
    // Entries are not sorted here, so a group that comes back later gets a second header. The
    // pointer stays valid because entries outlives the loop.
    const std::string* group = nullptr;
    for (const CheatEntry& entry : entries) {
        if (!group || *group != entry.group) {
            // Adds extra space of 10 after the previous row before a new header; the first header
            // gets none.
            if (!list->arrangedSubviews().empty())
                list->setCustomSpacing(10, list->arrangedSubviews().back().get());
            list->addArrangedSubview(label(text::uppercased(entry.group),
                                           NSFont::systemFont(10, NSFontWeight::semibold), secondary()));
        }
        group = &entry.group;
        auto caps = NSStackView::make();
        caps->spacing = 3;
        caps->translatesAutoresizingMaskIntoConstraints = false;
        for (const std::string& key : entry.keys) {
            // "then" between keys separates a sequence of chords, and it is drawn as a word rather
            // than as a keycap.
            if (key == "then")
                caps->addArrangedSubview(label("then", NSFont::systemFont(11), secondary()));
            else
                caps->addArrangedSubview(Keycap::make(key));
        }
        auto holder = NSView::make();
        holder->translatesAutoresizingMaskIntoConstraints = false;
        holder->addSubview(caps);
        // A fixed 176 by 22 holder for the keycaps lines every entry's title up in one column.
        NSLayoutConstraint::activate({
            holder->widthAnchor().constraintEqualToConstant(176),
            holder->heightAnchor().constraintEqualToConstant(22),
            caps->leadingAnchor().constraint(holder->leadingAnchor()),
            caps->centerYAnchor().constraint(holder->centerYAnchor()),
        });
        auto row = NSStackView::make(
            std::vector<ViewRef>{holder, label(entry.title, NSFont::systemFont(12), textColor())});
        row->spacing = 12;
        list->addArrangedSubview(row);
    }
}

}  // namespace corvalen
