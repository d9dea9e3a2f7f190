/*
 * Reads a recorded call's written value back as a point or a size, empty when AXValueGetValue
 * cannot extract that type.
 */
#include "Platform/Desktop/DesktopRecords.h"

#include "Platform/AX/AXValue.h"

namespace corvalen {

std::optional<CGPoint> AXCall::point() const {
    CGPoint point;
    if (!AXValueGetValue(value, point)) return std::nullopt;
    return point;
}

std::optional<CGSize> AXCall::size() const {
    CGSize size;
    if (!AXValueGetValue(value, size)) return std::nullopt;
    return size;
}

}  // namespace corvalen
