/*
 * Keeps a window's learned size bounds: `clamp` fits a size into them, `learning` updates them
 * from one resize where the tiler asked for one size and the window took another, and the JSON
 * form writes only the bounds that are known. Along each axis a window that came out larger
 * teaches a minimum, one that came out clearly smaller teaches a maximum, and one that took about
 * what was asked drops any bound it contradicts.
 */
#include "CorvalenCore/SizeLimits.h"

#include <nlohmann/json.hpp>

#include "CorvalenCore/StoredValues.h"

namespace corvalen {

namespace {

// A shortfall on an ask narrower or shorter than this many points never teaches a maximum.
constexpr CGFloat leastSizeTeachingMaximum = 300;

// The maximum is applied first and the minimum last, so the minimum wins when they cross: least
// 500, most 400 and value 450 give 400, then 500.
CGFloat clampAxis(CGFloat value, std::optional<CGFloat> least, std::optional<CGFloat> most) {
    if (most && *most < value) value = *most;
    if (least && value <= *least) value = *least;
    return value;
}

// One axis of `learning`. `otherAxisGrew` says whether the window came out larger
// than asked along the other axis, which makes a shortfall here no proof of a maximum.
void learnAxis(std::optional<CGFloat>& least, std::optional<CGFloat>& most, CGFloat asked, CGFloat got,
               bool otherAxisGrew, CGFloat tolerance, CGFloat slack) {
    // Asked 800 and got 1000 with tolerance 4 teaches a minimum of 1000, and drops a maximum of
    // 900 because 996 lies above it.
    if (got > asked + tolerance) {
        least = got;
        if (most && got - tolerance > *most) most.reset();
    } else if (got < asked - slack) {
        // A shortfall between `tolerance` and `slack` below the ask falls through every branch and
        // changes nothing.
        if (otherAxisGrew || asked < leastSizeTeachingMaximum) return;
        most = got;
        if (least && got + tolerance < *least) least.reset();
    } else if (got >= asked - tolerance) {
        if (most && *most + tolerance < got) most.reset();
        if (least && got < *least - tolerance) least.reset();
    }
}

}  // namespace

SizeLimits SizeLimits::fixed(CGSize size) { return {size.width, size.width, size.height, size.height}; }

CGSize SizeLimits::clamp(CGSize size) const {
    return {clampAxis(size.width, minWidth, maxWidth), clampAxis(size.height, minHeight, maxHeight)};
}

SizeLimits SizeLimits::learning(CGSize asked, CGSize got, CGFloat tolerance, CGFloat slack) const {
    SizeLimits learned = *this;
    // Each axis is told whether the other one grew, so a window that keeps its proportions while
    // growing teaches no maximum.
    learnAxis(learned.minWidth, learned.maxWidth, asked.width, got.width,
              got.height > asked.height + tolerance, tolerance, slack);
    learnAxis(learned.minHeight, learned.maxHeight, asked.height, got.height,
              got.width > asked.width + tolerance, tolerance, slack);
    return learned;
}

nlohmann::json SizeLimits::toJSON() const {
    nlohmann::json json = nlohmann::json::object();
    if (minWidth) json["minWidth"] = *minWidth;
    if (maxWidth) json["maxWidth"] = *maxWidth;
    if (minHeight) json["minHeight"] = *minHeight;
    if (maxHeight) json["maxHeight"] = *maxHeight;
    return json;
}

std::optional<SizeLimits> SizeLimits::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    SizeLimits limits;
    for (auto [key, field] :
         {std::pair{"minWidth", &SizeLimits::minWidth}, std::pair{"maxWidth", &SizeLimits::maxWidth},
          std::pair{"minHeight", &SizeLimits::minHeight}, std::pair{"maxHeight", &SizeLimits::maxHeight}}) {
        const nlohmann::json* member = storedMember(json, key);
        // A missing or null member leaves that bound unknown; any other non-number rejects the
        // whole record.
        if (!member || member->is_null()) continue;
        auto number = storedNumber(*member);
        if (!number) return std::nullopt;
        limits.*field = *number;
    }
    return limits;
}

}  // namespace corvalen
