#pragma once

// What the program's bundle says of itself, shared by its control
// (Controls/BundleInfo.h) and Foundation/Bundle.h. Application code never includes
// this header.

#include <mutex>
#include <optional>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CFType.h"

namespace corvalen::bundle {

struct State {
    std::mutex mutex;
    CFTypeRef::Dictionary info{{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}};
    // None: the folder of the program's executable, as for a command-line tool.
    std::optional<BundleLocation> location = std::nullopt;
};

}  // namespace corvalen::bundle
