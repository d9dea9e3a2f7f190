#pragma once

// Random sequences of layout operations for the property tests: a world that a
// sequence acts on, the operations it draws from, and the invariants that hold
// after every step. New layout operations join `layoutOperations()`.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CorvalenCore/Layout.h"

namespace corvalen::sequences {

using Random = std::mt19937_64;

// One layout on one display, with everything its frames depend on.
struct World {
    Layout layout;
    WindowLimits limits;
    CGRect display;
    CGFloat gap = 8;
    uint32_t nextWindow = 1;
    int64_t placeholderCount = 0;
};

// Violations of what one step promised, in words.
using Violations = std::vector<std::string>;

// One kind of step. `apply` changes the world, adds to `violations` whatever the
// operation itself promised and did not hold, and describes what it did.
struct Operation {
    const char* name = "";
    double weight = 1;  // how often it is drawn, relative to the others
    std::function<std::string(World&, Random&, Violations&)> apply;
};

std::vector<Operation> layoutOperations();

// An empty layout or a random valid one, on a random display.
World randomWorld(Random& random);

// The invariants that every operation keeps, checked on the layout and its frames.
Violations invariantViolations(const World& world);

// Drawing helpers for operations.
int uniformInt(Random& random, int least, int most);
double uniformReal(Random& random, double least, double most);
bool chance(Random& random, double probability);
// A window of the layout, a fresh one, or one that never was there.
uint32_t someWindow(const World& world, Random& random);
// A random display with whole-number edges, at times tiny, at times huge.
CGRect randomDisplay(Random& random);
SizeLimits randomLimits(Random& random);

}  // namespace corvalen::sequences
