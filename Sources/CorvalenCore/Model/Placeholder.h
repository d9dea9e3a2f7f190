#pragma once

#include <cstdint>

namespace corvalen {

// Identifiers for windows that are about to appear. They share every table with
// real window numbers, which the window server keeps below `firstID`.
struct Placeholder {
    Placeholder() = delete;

    static constexpr uint32_t firstID = 0xFFFF0000;

    static constexpr bool isPlaceholder(uint32_t window) { return window >= firstID; }

    // The n-th placeholder. Only the low 32 bits of n count, and the identifiers
    // repeat after 65535 so that 0xFFFFFFFF is never handed out.
    static constexpr uint32_t id(int64_t n) { return firstID + static_cast<uint32_t>(n) % 65535; }
};

}  // namespace corvalen
