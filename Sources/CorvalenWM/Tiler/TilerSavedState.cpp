#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

// The arrangement is kept across restarts in the application's user defaults:
//   "placement"      window number -> "<Workspace>|<display uuid>" (a dictionary of texts)
//   "layouts"        JSON text: placement key -> layout
//   "currentSpace"   integer
//   "hiddenWindows"  window numbers the user hid
//   "adopted"        window numbers tiled although their reading says otherwise
//   "limits"         JSON text of the learned size limits, with the boot that wrote them
// Window numbers start again with every boot of the machine, so what was saved under
// another boot is not restored: its numbers name unrelated windows now.

namespace {

// Whole text as a number of the type, an optional sign first; none for anything else.
template <class Number>
std::optional<Number> decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The text cut at the first separator, empty pieces left out: "0|U" and "|0|U" give
// ["0", "U"], "0||U" gives ["0", "|U"].
std::vector<std::string_view> splitOnce(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != separator) continue;
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + 1;
        if (pieces.size() == 1) break;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

std::optional<std::pair<uint32_t, Placement>> placementFrom(const std::string& key, const CFTypeRef& value,
                                                            int spaceCount) {
    auto window = decimal<uint32_t>(key);
    auto text = value.string();
    if (!window || !text) return std::nullopt;
    auto pieces = splitOnce(*text, '|');
    if (pieces.size() != 2) return std::nullopt;
    auto space = decimal<int64_t>(pieces[0]);
    if (!space) return std::nullopt;
    int below = static_cast<int>(std::clamp<int64_t>(*space, INT_MIN, spaceCount - 1));
    return std::pair{*window, Placement{below, std::string(pieces[1])}};
}

std::map<uint32_t, Placement> storedPlacements(const UserDefaults& defaults, int spaceCount) {
    auto dictionary = defaults.dictionary("placement");
    if (!dictionary) return {};
    if (!std::all_of(dictionary->begin(), dictionary->end(),
                     [](const auto& entry) { return entry.second.string().has_value(); })) {
        tilerLog().error("saved placements are not all texts; starting without them");
        return {};
    }
    std::map<uint32_t, Placement> placements;
    int64_t skipped = 0;
    for (const auto& [key, value] : *dictionary) {
        if (auto entry = placementFrom(key, value, spaceCount))
            placements.insert(*entry);
        else
            ++skipped;
    }
    if (skipped > 0) tilerLog().error("skipped %ld saved placements that don't read", skipped);
    return placements;
}

std::map<std::string, Layout> storedLayouts(const UserDefaults& defaults) {
    auto text = defaults.string("layouts");
    if (!text) return {};
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    std::map<std::string, Layout> layouts;
    bool whole = json.is_object();
    for (auto entry = json.begin(); whole && entry != json.end(); ++entry) {
        auto layout = Layout::fromJSON(entry.value());
        if (layout)
            layouts.emplace(entry.key(), std::move(*layout));
        else
            whole = false;
    }
    if (whole) return layouts;
    tilerLog().error("saved layouts don't read; starting without them");
    return {};
}

// The sizes a saved limit may give: below a point a window would get a tile of no size
// and stay invisible; far beyond any display, it would squeeze its neighbours to slivers.
constexpr CGFloat leastSavedLimit = 1, mostSavedLimit = 100'000;

// Leaves out the saved limits no window could have (not-a-number too). A minimum above
// its maximum stays: the minimum wins. An entry left with no limits goes.
std::map<std::string, SavedLimits::Entry> sizesOnly(std::map<std::string, SavedLimits::Entry> windows) {
    int64_t dropped = 0;
    for (auto entry = windows.begin(); entry != windows.end();) {
        SizeLimits& limits = entry->second.limits;
        for (std::optional<CGFloat>* limit :
             {&limits.minWidth, &limits.maxWidth, &limits.minHeight, &limits.maxHeight})
            if (*limit && !(**limit >= leastSavedLimit && **limit <= mostSavedLimit)) {
                limit->reset();
                ++dropped;
            }
        entry = limits.isEmpty() ? windows.erase(entry) : std::next(entry);
    }
    if (dropped > 0) tilerLog().error("dropped %ld saved size limits below 1 pt or above 100000 pt", dropped);
    return windows;
}

std::string layoutsText(const std::map<std::string, Layout>& layouts) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, layout] : layouts) json[key] = layout.toJSON();
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string Tiler::placementKey(int space, const std::string& display) {
    return std::to_string(space) + "|" + display;
}

std::set<uint32_t> Tiler::storedWindowNumbers(const std::string& key) {
    auto array = UserDefaults::standard().array(key);
    if (!array) return {};
    std::set<uint32_t> numbers;
    int64_t skipped = 0;
    for (const CFTypeRef& entry : *array) {
        auto number = entry.integer<int64_t>();
        if (!number) {
            tilerLog().error("saved %{public}s are not all numbers; starting without them", key);
            return {};
        }
        if (*number >= 0 && *number <= int64_t{UINT32_MAX})
            numbers.insert(static_cast<uint32_t>(*number));
        else
            ++skipped;
    }
    if (skipped > 0) tilerLog().error("skipped %ld saved %{public}s that can't be windows", skipped, key);
    return numbers;
}

void Tiler::clampSavedPlacements() {
    for (auto& [window, placement] : savedPlacement)
        placement.space = std::clamp(placement.space, 0, spaceCount - 1);
}

void Tiler::persist() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    CFTypeRef::Dictionary placements;
    std::map<std::string, Layout> written;
    for (size_t space = 0; space < spaces.size(); ++space)
        for (const auto& [display, layout] : spaces[space]) {
            Layout saved = layout.withoutPlaceholders();
            if (saved.isEmpty()) continue;
            std::string key = placementKey(static_cast<int>(space), display);
            for (uint32_t id : saved.windows()) placements[std::to_string(id)] = key;
            written[key] = std::move(saved);
        }
    // Windows that have not come back since the start keep their places and tiles.
    for (const auto& [id, placement] : savedPlacement)
        placements.try_emplace(std::to_string(id), placementKey(placement.space, placement.display));
    for (const auto& [key, saved] : savedLayouts)
        for (uint32_t id : saved.windows())
            if (savedPlacement.contains(id))
                written.try_emplace(key, Layout({}, emptyScale)).first->second.restore(id, saved);

    CFTypeRef::Array hidden, kept;
    for (const auto& [id, at] : stashed) hidden.emplace_back(id);
    for (uint32_t id : adopted)
        if (windows.contains(id) || savedPlacement.contains(id)) kept.emplace_back(id);
    SavedLimits learned{SavedLimits::currentVersion, bootTime(), {}};
    for (const auto& [id, known] : limits) {
        auto managed = window(id);
        if (managed && managed->app()->bundleID)
            learned.windows[std::to_string(id)] = {*managed->app()->bundleID, managed->frame.width(),
                                                   managed->frame.height(), known};
    }

    UserDefaults defaults = UserDefaults::standard();
    defaults.set(placements, "placement");
    defaults.set(layoutsText(written), "layouts");
    defaults.set(currentSpace, "currentSpace");
    defaults.set(hidden, "hiddenWindows");
    defaults.set(kept, "adopted");
    defaults.set(learned.text(), "limits");
}

void Tiler::loadSaved() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    UserDefaults defaults = UserDefaults::standard();
    auto stored = SavedLimits::fromText(defaults.string("limits").value_or(""));
    if (defaults.string("limits") && !stored)
        tilerLog().error("saved size limits don't read; starting without them");
    double boot = bootTime();
    bool otherBoot = stored && stored->boot != 0 && boot != 0 && stored->boot != boot;

    savedPlacement = otherBoot ? std::map<uint32_t, Placement>{} : storedPlacements(defaults, spaceCount);
    clampSavedPlacements();
    savedLayouts = otherBoot ? std::map<std::string, Layout>{} : storedLayouts(defaults);
    stashed.clear();
    if (!otherBoot)
        for (uint32_t id : storedWindowNumbers("hiddenWindows")) stashed[id] = 0;
    if (otherBoot) {
        adopted.clear();
        tilerLog().log("the saved arrangement is from another boot; its windows are gone");
    }
    limits.clear();
    savedLimits.clear();
    if (stored && stored->version == SavedLimits::currentVersion && stored->boot == boot)
        savedLimits = sizesOnly(std::move(stored->windows));
}

}  // namespace corvalen
