#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

// A failure a platform call reports instead of its result.
struct NSError {
    std::string domain = {};
    int64_t code = 0;
    std::string localizedDescription = {};

    friend bool operator==(const NSError&, const NSError&) = default;
};

}  // namespace corvalen
