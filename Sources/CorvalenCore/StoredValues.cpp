/*
 * Reads the number forms that stored JSON uses and answers absent for every kind or range the
 * target type cannot hold.
 */
#include "CorvalenCore/StoredValues.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace corvalen {

std::optional<int64_t> storedInteger(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto whole = value.get<uint64_t>();
        // A parsed unsigned above INT64_MAX, such as 2^63, fails instead of wrapping.
        if (whole <= uint64_t{INT64_MAX}) return static_cast<int64_t>(whole);
        return std::nullopt;
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        double number = value.get<double>();
        // -2^63 is exact as a double; 2^63 is the first value beyond the range.
        if (std::floor(number) == number && number >= -0x1p63 && number < 0x1p63)
            return static_cast<int64_t>(number);
    }
    return std::nullopt;
}

std::optional<uint32_t> storedWindowID(const nlohmann::json& value) {
    auto whole = storedInteger(value);
    // The range is checked on the 64-bit value before narrowing, so 4294967296 fails instead of
    // becoming 0.
    if (!whole || *whole < 0 || *whole > int64_t{UINT32_MAX}) return std::nullopt;
    return static_cast<uint32_t>(*whole);
}

std::optional<double> storedNumber(const nlohmann::json& value) {
    // Integers are converted to double, so those beyond 2^53 can lose precision.
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

const nlohmann::json* storedMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    // The pointer refers into object and lives only as long as it does.
    return found == object.end() ? nullptr : &*found;
}

}  // namespace corvalen
