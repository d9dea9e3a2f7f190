#pragma once

// Where a panel reads the shortcuts in force: the key map and the Workspace keys, as
// copied from the hotkey tap's state. The application delegate makes the source.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "CorvalenCore/Keymap.h"

namespace corvalen {

using KeymapSource = std::function<std::pair<Keymap, std::vector<int64_t>>()>;

}  // namespace corvalen
