/*
 * Routes keys to the practice desk's two overlays. keyDown turns the editing and arrow keys into
 * press names and passes other text typed without Command to type. type appends the filtered text
 * to whichever overlay is open, the Summon first. refreshSummon rebuilds the Summon's rows from
 * fuzzy matches against the catalog. runSummon acts on the selected row: it opens a window, or it
 * focuses an existing one and switches Workspace if needed. The overlays' hidden state is what
 * decides where input goes.
 */
#include <algorithm>

#include "CorvalenCore/Fuzzy.h"
#include "CorvalenCore/Text.h"
#include "CorvalenWM/Playground.h"
#include "Platform/Graphics/Unicode.h"

namespace corvalen {

namespace {

// Line breaks, tabs, and the characters the platform gives keys that type nothing
// (arrows, function keys), which would otherwise land in the query as invisible text.
bool isTypeable(std::string_view character) {
    const std::u32string points = decodeUTF8(character);
    // Only the first code point is checked; text that decodes to nothing is not typeable.
    if (points.empty()) return false;
    const char32_t first = points.front();
    if ((first >= 0x0A && first <= 0x0D) || first == 0x85 || first == 0x2028 || first == 0x2029 ||
        first == '\t')
        return false;
    // Code points from 0xF700 through 0xF8FF are the ones the platform gives to keys that type
    // nothing.
    return first < 0xF700 || first > 0xF8FF;
}

// Only spaces and tabs are trimmed, so "  no tes " becomes "no tes", and an all-blank query
// becomes empty.
std::string trimmed(const std::string& query) {
    const auto first = query.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return query.substr(first, query.find_last_not_of(" \t") - first + 1);
}

// Removes the last whole character as text::characterViews splits the text, so a multi-byte
// character goes at once rather than byte by byte. An empty query is left unchanged.
void dropLastCharacter(std::string& query) {
    auto characters = text::characterViews(query);
    if (characters.empty()) return;
    query.resize(query.size() - characters.back().size());
}

}  // namespace

void Playground::keyDown(const NSEvent& event) {
    const uint64_t flags = event.modifierFlags();
    // Key codes are checked before the characters, so return, delete, escape and the arrows never
    // reach type.
    switch (event.keyCode()) {
        case 36:
        // Both codes mean return; with Shift held they become "shift-return", which opens a new
        // window.
        case 76: return press(flags & NSEventModifierFlags::shift ? "shift-return" : "return");
        case 51: return press("delete");
        case 53: return press("escape");
        case 125: return press("down");
        case 126: return press("up");
        default: break;
    }
    // Keys typed with Command, or keys that give no characters, go on to NSView::keyDown.
    if (!(flags & NSEventModifierFlags::command) && !event.characters().empty())
        type(event.characters());
    else
        NSView::keyDown(event);
}

void Playground::type(const std::string& typed) {
    std::string kept;
    for (std::string_view character : text::characterViews(typed))
        if (isTypeable(character)) kept += character;
    // If filtering removes everything, no overlay changes.
    if (kept.empty()) return;
    // When both overlays are open the Summon gets the text. When neither is open the text is
    // dropped.
    if (!summon->isHidden()) {
        summon->query += kept;
        // The rows are about to be re-scored, so the selection goes back to the top.
        summon->selection = 0;
        refreshSummon();
    } else if (!cheatSheet->isHidden()) {
        cheatSheet->query += kept;
        refreshCheatSheet();
    }
}

void Playground::press(const std::string& key) {
    // Escape closes the overlays whichever one is open.
    if (key == "escape") return closeOverlays();
    if (!summon->isHidden()) {
        FakeSummon& panel = *summon;
        // last is kept at 0 or more, so the selection never goes negative when there are no rows.
        // With 3 rows last is 2, and down from 2 stays at 2.
        const int last = std::max(static_cast<int>(panel.rows.size()) - 1, 0);
        if (key == "down") {
            panel.selection = std::min(panel.selection + 1, last);
        } else if (key == "up") {
            panel.selection = std::max(panel.selection - 1, 0);
        } else if (key == "delete") {
            dropLastCharacter(panel.query);
            panel.selection = 0;
        } else if (key == "return" || key == "shift-return") {
            return runSummon(key == "shift-return");
        } else {
            // Any other key returns without re-rendering.
            return;
        }
        refreshSummon();
    } else if (!cheatSheet->isHidden() && key == "delete") {
        dropLastCharacter(cheatSheet->query);
        refreshCheatSheet();
    }
}

void Playground::refreshSummon() {
    FakeSummon& panel = *summon;
    const std::string query = trimmed(panel.query);
    std::vector<FakeSummon::Row> rows;
    // A blank query leaves no rows, and the panel then shows its hint line.
    if (!query.empty()) {
        std::vector<std::pair<int64_t, const FakeApp*>> scored;
        for (const FakeApp& app : catalog())
            if (auto score = Fuzzy::score(query, app.name)) scored.emplace_back(*score, &app);
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        if (scored.size() > 4) scored.resize(4);
        for (const auto& [score, app] : scored) {
            // Only a window the desk still shows counts: closed ones stay in the table.
            const bool hasWindow = std::any_of(windowApp.begin(), windowApp.end(), [&](const auto& entry) {
                return entry.second == app->name && isLive(entry.first);
            });
            if (hasWindow)
                rows.push_back({app->name, "Go to its window", app->icon, "New " + app->name + " window"});
            else
                rows.push_back({app->name, "Open", app->icon});
        }
        // When no app matches, a single row with its web flag set offers a web search.
        if (rows.empty())
            rows.push_back({"Search the web for \u201C" + query + "\u201D", "Opens a tab in your browser",
                            NSColor::calibratedRGB(0.2, 0.78, 0.86), std::nullopt, true});
    }
    panel.rows = std::move(rows);
    // The selection is clamped to the new row count: a selection of 3 with 2 rows becomes 1.
    panel.selection = std::min(panel.selection, std::max(static_cast<int>(panel.rows.size()) - 1, 0));
    // Rendering under the light appearance makes dynamic colours resolve the way the light-styled
    // panel expects.
    practicePanel::lightAppearance().performAsCurrentDrawingAppearance([&] { panel.render(); });
    // The Summon's height depends on its rows and selection, so its frame is set again.
    layoutOverlays();
}

void Playground::refreshCheatSheet() {
    // The entries come from the cheatEntries callback on every refresh; by default it returns
    // none.
    const CheatSheetSearch::Result found = CheatSheetSearch::search(cheatSheet->query, cheatEntries());
    practicePanel::lightAppearance().performAsCurrentDrawingAppearance(
        [&] { cheatSheet->render(found.entries, found.closest); });
}

void Playground::runSummon(bool newWindow) {
    const FakeSummon& panel = *summon;
    if (panel.selection < 0 || panel.selection >= static_cast<int>(panel.rows.size())) return;
    // Row and query are copied before closeOverlays runs, so what follows no longer reads the
    // panel.
    const FakeSummon::Row row = panel.rows[panel.selection];
    const std::string query = panel.query;
    closeOverlays();
    // A web row opens a window of the catalog's second app, titled with the untrimmed query.
    if (row.web) return openWindow(catalog()[1], query);
    const auto& apps = catalog();
    auto app =
        std::find_if(apps.begin(), apps.end(), [&](const FakeApp& entry) { return entry.name == row.title; });
    if (app == apps.end()) return;
    // Its windows the desk still holds, lowest id first (the table is ordered by id).
    std::vector<uint32_t> live;
    for (const auto& [id, name] : windowApp)
        if (name == app->name && isLive(id)) live.push_back(id);
    // Shift-return, or an app with no live window, opens a new window.
    if (newWindow || live.empty()) return openWindow(*app, std::nullopt);
    auto here =
        std::find_if(live.begin(), live.end(), [&](uint32_t id) { return workspaces[current].contains(id); });
    // A window on the shown Workspace is preferred; otherwise the one with the lowest id is used.
    const uint32_t target = here != live.end() ? *here : live.front();
    // The target is live, so some Workspace holds it.
    auto holder = std::find_if(workspaces.begin(), workspaces.end(),
                               [&](const Layout& layout) { return layout.contains(target); });
    const int index = static_cast<int>(holder - workspaces.begin());
    // On another Workspace, switchTo shows that Workspace and focuses the target there.
    if (index != current) return switchTo(index, target);
    focused = target;
    apply(true);
}

}  // namespace corvalen
