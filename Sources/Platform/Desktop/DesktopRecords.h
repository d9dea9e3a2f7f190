#pragma once

// What the simulated desktop records of the calls made to it, for tests to assert.

#include <cstdint>
#include <vector>

#include "Platform/ProcessFocus.h"

namespace corvalen {

enum class FocusCallKind { processForPID, setFrontProcess, postEventRecord };

// One call of the private process-focus functions.
struct FocusCall {
    FocusCallKind kind = FocusCallKind::processForPID;
    int32_t pid = 0;  // the process the serial number stands for; 0 when unknown
    uint32_t window = 0;
    uint32_t options = 0;
    std::vector<uint8_t> record = {};  // the posted event record, byte for byte
    int32_t result = 0;
};

}  // namespace corvalen
