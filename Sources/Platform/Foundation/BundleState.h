#pragma once

// What the program's bundle says of itself, shared by its control
// (Controls/BundleInfo.h) and Foundation/Bundle.h. Application code never includes
// this header.

#include <mutex>

#include "Platform/Foundation/CFType.h"

namespace corvalen::bundle {

struct State {
    std::mutex mutex;
    CFTypeRef::Dictionary info{{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}};
};

}  // namespace corvalen::bundle
