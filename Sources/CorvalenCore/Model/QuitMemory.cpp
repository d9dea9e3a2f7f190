/*
 * Keeps, per app, where its windows stood when it quit, so a later window of that app can be given
 * one of those spots. closed notes each window as it closes; quit turns those closed within
 * closingWindow of the quit into a record that lasts for lifetime. spot and take read only a live
 * record, and take removes what it hands out.
 */
#include "CorvalenCore/QuitMemory.h"

#include <algorithm>
#include <cmath>

namespace corvalen {

namespace {

bool matches(const CGRect& remembered, const CGRect& frame) {
    auto near = [](CGFloat a, CGFloat b) { return std::abs(a - b) <= QuitMemory::frameTolerance; };
    return near(remembered.minX(), frame.minX()) && near(remembered.minY(), frame.minY()) &&
           near(remembered.width(), frame.width()) && near(remembered.height(), frame.height());
}

}  // namespace

void QuitMemory::closed(const std::string& app, Spot spot, double at) {
    std::vector<ClosedWindow>& recent = closedWindows[app];
    // Drops entries that are not strictly younger than closingWindow, since only those could still
    // belong to a quit.
    std::erase_if(recent, [at](const ClosedWindow& entry) { return !(at - entry.at < closingWindow); });
    recent.push_back({.at = at, .spot = std::move(spot)});
}

void QuitMemory::quit(const std::string& app, double at) {
    // Extracting removes the closed list whether or not a record results, so each close counts
    // toward at most one quit.
    auto node = closedWindows.extract(app);
    std::vector<Spot> spots;
    if (!node.empty()) {
        for (ClosedWindow& entry : node.mapped())
            if (at - entry.at < closingWindow) spots.push_back(std::move(entry.spot));
    }
    // Spots marked usedLast move to the front, each group keeping its closing order, so the
    // fallback in spot favours them.
    std::ranges::stable_partition(spots, &Spot::usedLast);

    if (spots.empty())
        quits.erase(app);
    else
        quits[app] = {.at = at, .spots = std::move(spots)};
    // Every app's expired record goes here, not only this app's.
    std::erase_if(quits, [at](const auto& entry) { return !(at - entry.second.at < lifetime); });
}

const QuitMemory::QuitRecord* QuitMemory::liveRecord(const std::string& app, double now) const {
    auto found = quits.find(app);
    if (found == quits.end() || !(now - found->second.at < lifetime)) return nullptr;
    return &found->second;
}

std::optional<QuitMemory::Spot> QuitMemory::spot(const std::string& app, CGRect frame, double now) const {
    const QuitRecord* record = liveRecord(app, now);
    if (!record || record->spots.empty()) return std::nullopt;
    auto match =
        std::ranges::find_if(record->spots, [&](const Spot& spot) { return matches(spot.frame, frame); });
    // With no spot within frameTolerance on all of x, y, width and height, the front spot is used.
    return match != record->spots.end() ? *match : record->spots.front();
}

std::optional<QuitMemory::Spot> QuitMemory::take(const std::string& app, CGRect frame, double now,
                                                 std::optional<uint32_t> preferring) {
    const QuitRecord* record = liveRecord(app, now);
    if (!record) return std::nullopt;
    std::optional<Spot> chosen;
    if (preferring) {
        auto preferred = std::ranges::find(record->spots, *preferring, &Spot::window);
        if (preferred != record->spots.end()) chosen = *preferred;
    }
    if (!chosen) chosen = spot(app, frame, now);
    if (!chosen) return std::nullopt;

    std::vector<Spot>& spots = quits.at(app).spots;
    // Removing by window number keeps one spot from being taken twice.
    std::erase_if(spots, [&](const Spot& spot) { return spot.window == chosen->window; });
    if (spots.empty()) quits.erase(app);
    return chosen;
}

Layout QuitMemory::layout(const Spot& spot, uint32_t window) {
    Layout layout = spot.layout;
    // When replace refuses, the stored layout comes back unchanged.
    layout.replace(spot.window, window);
    return layout;
}

}  // namespace corvalen
