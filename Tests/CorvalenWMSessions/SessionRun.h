#pragma once

// Plays a session against the whole application on the simulated desktop, under the
// deterministic executor, and checks after every event what must always hold: no
// window lost or held twice, every layout sound, the main queue never held up by
// another application; and after every quiet spell, every pause, every quit and every
// restart, what must hold once things have settled.
//
//     std::optional<Finding> finding = play(generate(seed, 300));
//     std::optional<Finding> shortest = shrink(session);   // the shortest failing prefix

#include <cstddef>
#include <optional>
#include <string>

#include "SessionEvents.h"

namespace corvalen::sessions {

struct Finding {
    // The event after which an invariant broke; the session's length for the checks
    // at its end.
    std::size_t event = 0;
    std::string what = {};
};

// Plays the session, then lets it settle, pauses, resumes, quits and checks once more.
std::optional<Finding> play(const Session& session);

// The shortest prefix (found by halving) that still fails, with its finding; none when
// the whole session passes.
struct Shrunk {
    Session session;
    Finding finding;
};
std::optional<Shrunk> shrink(const Session& session);

// The events of the session, one a line, for a report.
std::string describe(const Session& session);

}  // namespace corvalen::sessions
