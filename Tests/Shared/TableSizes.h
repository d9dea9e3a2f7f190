#pragma once

// The sizes of the tables the window-system layer keeps per window, which tests read to
// see that they follow the windows that exist.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CorvalenWM/Animator.h"
#include "CorvalenWM/Apps.h"

namespace corvalen {

struct TableSizes {
    static std::size_t windowQueues() { return WindowHandle::cachedQueueCount(); }
    // A session played after another in one process starts with the queues of a fresh one.
    static void forgetWindowQueues() { WindowHandle::forgetIdleQueues(); }
    static std::size_t tokens(const Animator& animator) {
        return animator.latest.withLock([](const auto& tokens) { return tokens.size(); });
    }
    // Whether the animator still has a move that can run.
    static bool idle(const Animator& animator) { return tokens(animator) == 0; }
    // The windows it still moves, in order.
    static std::vector<uint32_t> moving(const Animator& animator) {
        std::vector<uint32_t> ids = animator.latest.withLock([](const auto& tokens) {
            std::vector<uint32_t> keys;
            for (const auto& [id, token] : tokens) keys.push_back(id);
            return keys;
        });
        std::ranges::sort(ids);
        return ids;
    }
};

}  // namespace corvalen
