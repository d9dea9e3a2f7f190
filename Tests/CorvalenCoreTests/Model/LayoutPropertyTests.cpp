/*
 * Runs many random sequences of layout operations and checks every invariant after each step. Each
 * seed builds its own world and runs 1 to 40 operations, picked in proportion to the weights they
 * carry. Each step adds any violations the operation reported itself to those of
 * invariantViolations. The first violation fails the test with the seed, the environment settings
 * that replay it, the violations, the step history and the final layout as JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>

#include "CorvalenCoreTests/LayoutSequences.h"

using namespace corvalen;
using namespace corvalen::sequences;

namespace {

// CORVALEN_PROPERTY_SEQUENCES runs more sequences (millions, locally) and
// CORVALEN_PROPERTY_SEED starts them elsewhere; a failure names the seed that
// replays it.
uint64_t setting(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    // An unset or empty variable keeps the fallback.
    if (!text || !*text) return fallback;
    char* end = nullptr;
    uint64_t value = std::strtoull(text, &end, 10);
    // strtoull leaves end at the first character it could not read, so trailing text such as "12x"
    // falls back instead of yielding 12.
    return *end == '\0' ? value : fallback;
}

// The longest run of operations in one sequence; each run has 1 to this many steps.
constexpr int longestSequence = 40;

}  // namespace

TEST(LayoutProperties, RandomSequencesKeepEveryInvariant) {
    const uint64_t sequences = setting("CORVALEN_PROPERTY_SEQUENCES", 3000);
    const uint64_t firstSeed = setting("CORVALEN_PROPERTY_SEED", 20240601);
    const std::vector<Operation> operations = layoutOperations();
    std::vector<double> weights;
    for (const Operation& operation : operations) weights.push_back(operation.weight);
    // Index i is drawn with probability weight_i divided by the sum of all the weights.
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());

    // Seeds are consecutive, so a failing seed is replayed alone by starting at it with one
    // sequence.
    for (uint64_t seed = firstSeed; seed < firstSeed + sequences; ++seed) {
        Random random(seed);
        World world = randomWorld(random);
        std::ostringstream history;
        history << "start " << world.layout.toJSON().dump() << "\n";
        // The step count comes from the same stream as the operations, so a replay reproduces the
        // same steps only when the draws happen in the same order.
        for (int step = uniformInt(random, 1, longestSequence); step > 0; --step) {
            Violations violations;
            // apply returns the history line and may add violations found by the operation's own
            // checks.
            history << operations[pick(random)].apply(world, random, violations) << "\n";
            Violations broken = invariantViolations(world);
            violations.insert(violations.end(), broken.begin(), broken.end());
            if (violations.empty()) continue;
            std::ostringstream report;
            for (const std::string& violation : violations) report << "  " << violation << "\n";
            // FAIL returns from the test, so only the first broken step of the first failing seed
            // is reported.
            FAIL() << "seed " << seed << " (CORVALEN_PROPERTY_SEED=" << seed
                   << " CORVALEN_PROPERTY_SEQUENCES=1 replays it)\n"
                   << report.str() << "after:\n"
                   << history.str() << "layout " << world.layout.toJSON().dump();
        }
    }
}
