#include "CorvalenCore/StoredValues.h"

#include <cmath>

namespace corvalen {

std::optional<uint32_t> storedWindowID(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto whole = value.get<uint64_t>();
        if (whole <= UINT32_MAX) return static_cast<uint32_t>(whole);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        auto whole = value.get<int64_t>();
        if (whole >= 0 && whole <= int64_t{UINT32_MAX}) return static_cast<uint32_t>(whole);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        // 305.0 is the same identifier as 305; a fraction or anything out of range is not one.
        if (std::isfinite(number) && number >= 0 && number <= double{UINT32_MAX} &&
            std::floor(number) == number)
            return static_cast<uint32_t>(number);
    }
    return std::nullopt;
}

std::optional<double> storedNumber(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

const nlohmann::json* storedMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace corvalen
