/*
 * Draws a session from a seed with one mt19937_64, in a fixed order: first whether there are two
 * displays, then for each event its step, three raw numbers and a gap. Because each event uses the
 * same number of draws, the same seed with a smaller count gives a prefix of the longer session.
 * `name` turns a step into its text.
 */
#include "SessionEvents.h"

#include <array>
#include <random>
#include <utility>

namespace corvalen::sessions {

namespace {

// How often each step comes, out of the sum: mostly windows and keys, as a working day.
constexpr std::array<std::pair<Step, int>, 22> weights{{
    {Step::launch, 5},   {Step::quit, 3},       {Step::open, 13},  {Step::burst, 3},    {Step::close, 8},
    {Step::minimize, 3}, {Step::fullScreen, 2}, {Step::hide, 3},   {Step::activate, 5}, {Step::hang, 2},
    {Step::selfMove, 4}, {Step::tab, 1},        {Step::key, 22},   {Step::channel, 2},  {Step::display, 2},
    {Step::space, 2},    {Step::settings, 1},   {Step::summon, 3}, {Step::drag, 3},     {Step::dock, 2},
    {Step::quiet, 5},    {Step::restart, 1},
}};

}  // namespace

Session generate(uint64_t seed, std::size_t count, Gestures gestures) {
    std::mt19937_64 random(seed);
    int total = 0;
    for (const auto& [step, weight] : weights) total += weight;
    Session session{.seed = seed, .twoDisplays = random() % 2 == 0, .gestures = gestures};
    session.events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Weighted lottery over `weights`, whose sum is 95. For example, pick 20 skips launch
        // (20−5=15) and quit (15−3=12), then 12 < 13 selects open.
        int pick = static_cast<int>(random() % static_cast<uint64_t>(total));
        Event event;
        for (const auto& [step, weight] : weights) {
            if (pick < weight) {
                event.step = step;
                break;
            }
            pick -= weight;
        }
        // All three values are drawn for every step, used or not, so each event consumes the same
        // draws and the prefix property holds.
        event.a = static_cast<uint32_t>(random());
        event.b = static_cast<uint32_t>(random());
        event.c = static_cast<uint32_t>(random());
        // A third of the gaps are closer than every debounce and grace period.
        double unit = static_cast<double>(random() % 10'000) / 10'000;
        // Gap bands: 0–0.06 s, 0.06–0.66 s, 0.66–3.06 s.
        switch (random() % 3) {
            case 0: event.gap = 0.06 * unit; break;
            case 1: event.gap = 0.06 + 0.6 * unit; break;
            default: event.gap = 0.66 + 2.4 * unit; break;
        }
        session.events.push_back(event);
    }
    return session;
}

std::string name(Step step) {
    static constexpr std::array<const char*, 22> names{
        "launch",   "quit",   "open",     "burst", "close", "minimize", "fullScreen", "hide",
        "activate", "hang",   "selfMove", "tab",   "key",   "channel",  "display",    "space",
        "settings", "summon", "drag",     "dock",  "quiet", "restart"};
    // Indexed by the enum's underlying value, so this list must follow Step's declaration order.
    return names[static_cast<std::size_t>(step)];
}

}  // namespace corvalen::sessions
