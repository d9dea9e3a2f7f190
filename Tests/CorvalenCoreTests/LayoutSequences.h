#pragma once

// Random sequences of layout operations for the property tests: the world a
// sequence acts on, the operations it draws from, and the invariants checked
// after every step. New layout operations join `layoutOperations()`.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CorvalenCore/Layout.h"

namespace corvalen::sequences {

using Random = std::mt19937_64;
using Violations = std::vector<std::string>;

// One layout on one display, with everything its frames depend on.
struct World {
    Layout layout = {};
    WindowLimits limits = {};
    CGRect display = {};
    CGFloat gap = 8;
    uint32_t nextWindow = 1;
    int64_t placeholders = 0;
};

// One kind of step: `apply` changes the world, adds what the operation itself
// promised and did not keep to `violations`, and says what it did.
struct Operation {
    double weight = 1;  // how often it is drawn, relative to the others
    std::function<std::string(World&, Random&, Violations&)> apply;
};

std::vector<Operation> layoutOperations();
// Removal, moves, resizes, Tidy, Focus mode, adoption and edge drags
// (LayoutChangeSequences.cpp); part of `layoutOperations()`.
std::vector<Operation> changingOperations();
// An empty layout or a random valid one, on a random display.
World randomWorld(Random& random);
// What every operation keeps: the layout's invariants, and a whole frame for
// every window, inside the display where it is roomy enough.
Violations invariantViolations(const World& world);

int uniformInt(Random& random, int least, int most);
double uniformReal(Random& random, double least, double most);
bool chance(Random& random, double probability);
// Mostly a window of the layout, at times one that is not in it.
uint32_t someWindow(const World& world, Random& random);

}  // namespace corvalen::sequences
