#include "Platform/Views/AccessibilityDisplay.h"

#include <atomic>

namespace corvalen {

namespace {
// Atomic: the setting may be read from any queue while a test flips it.
std::atomic<bool> reduceMotion{false};
}  // namespace

bool AccessibilityDisplay::shouldReduceMotion() { return reduceMotion.load(std::memory_order_relaxed); }

void AccessibilityDisplay::setShouldReduceMotion(bool reduce) {
    reduceMotion.store(reduce, std::memory_order_relaxed);
}

}  // namespace corvalen
