#pragma once

// Case lists and raw values for the payload-free enumerations.
//
// Each enumeration specialises `EnumCases` with its cases in declaration order and
// provides a free function `rawValue(value)`; `allCases` and `fromRawValue` then
// work for it without further code.

#include <array>
#include <optional>
#include <string_view>

namespace corvalen {

template <class E>
struct EnumCases;

template <class E>
constexpr const auto& allCases() {
    return EnumCases<E>::all;
}

template <class E>
std::optional<E> fromRawValue(std::string_view raw) {
    for (E value : allCases<E>())
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

}  // namespace corvalen
