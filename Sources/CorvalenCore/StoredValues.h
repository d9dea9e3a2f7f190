#pragma once

// Readers for the values that stored JSON forms share. They accept exactly what
// the system itself writes and turn anything else into "absent", so a corrupt or
// hostile stored value can never wrap, truncate or crash.

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace corvalen {

// A whole number that fits in 64 bits: 12 and 12.0, not 12.5 or 2^63.
std::optional<int64_t> storedInteger(const nlohmann::json& value);

// A window identifier: a whole number in 0 ..< 2^32. -1, 1.5 and 4294967296 fail.
std::optional<uint32_t> storedWindowID(const nlohmann::json& value);

// Any JSON number (integer or floating), as a double; not-a-number is kept as read.
std::optional<double> storedNumber(const nlohmann::json& value);

// A member of an object, or null when the object lacks it (or is no object).
const nlohmann::json* storedMember(const nlohmann::json& object, const char* key);

}  // namespace corvalen
