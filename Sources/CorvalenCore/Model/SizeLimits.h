#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "Geometry/Geometry.h"

namespace corvalen {

// The least and greatest size a window takes, learned by watching it; each bound
// is absent until learned. A minimum above its maximum is allowed: the minimum wins.
struct SizeLimits {
    std::optional<CGFloat> minWidth = std::nullopt;
    std::optional<CGFloat> maxWidth = std::nullopt;
    std::optional<CGFloat> minHeight = std::nullopt;
    std::optional<CGFloat> maxHeight = std::nullopt;

    bool isEmpty() const { return !minWidth && !maxWidth && !minHeight && !maxHeight; }

    // Limits of a window whose size cannot change.
    static SizeLimits fixed(CGSize size);

    CGSize clamp(CGSize size) const;

    // These limits updated from one observation: the tiler asked for `asked` and
    // the window took `got`.
    SizeLimits learning(CGSize asked, CGSize got, CGFloat tolerance, CGFloat slack) const;

    nlohmann::json toJSON() const;
    static std::optional<SizeLimits> fromJSON(const nlohmann::json& json);

    friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

// Learned limits by window; a window without an entry has none known. Only ever
// looked up by window, so unordered.
using WindowLimits = std::unordered_map<uint32_t, SizeLimits>;

}  // namespace corvalen
