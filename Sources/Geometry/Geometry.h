#pragma once

// Screen geometry in points, shaped like the platform's floating-point types so
// that the layout code reads like the platform code that calls it.

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvalen {

using CGFloat = double;

// Nearest whole number, halves away from zero: the one rounding the layout uses.
inline double rounded(double value) { return std::round(value); }

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;

    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;

    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr CGRect() = default;
    constexpr CGRect(CGPoint at, CGSize extent) : origin(at), size(extent) {}
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
        : origin{x, y}, size{width, height} {}

    // The rectangle with no position, as the platform returns for an empty intersection.
    static constexpr CGRect null() {
        constexpr CGFloat inf = std::numeric_limits<CGFloat>::infinity();
        return {inf, inf, 0, 0};
    }

    // Edges and sizes are those of the standardized rectangle (non-negative size).
    CGFloat minX() const { return std::min(origin.x, origin.x + size.width); }
    CGFloat maxX() const { return std::max(origin.x, origin.x + size.width); }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat minY() const { return std::min(origin.y, origin.y + size.height); }
    CGFloat maxY() const { return std::max(origin.y, origin.y + size.height); }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGFloat width() const { return std::abs(size.width); }
    CGFloat height() const { return std::abs(size.height); }

    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    // Half-open, as the platform's: the left and top edges belong to the rectangle,
    // the right and bottom edges do not.
    bool contains(CGPoint point) const {
        return !isEmpty() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }
    bool contains(const CGRect& other) const {
        return !isEmpty() && !other.isEmpty() && other.minX() >= minX() && other.maxX() <= maxX() &&
               other.minY() >= minY() && other.maxY() <= maxY();
    }

    CGRect intersection(const CGRect& other) const {
        if (isNull() || other.isNull()) return null();
        CGFloat left = std::max(minX(), other.minX());
        CGFloat right = std::min(maxX(), other.maxX());
        CGFloat top = std::max(minY(), other.minY());
        CGFloat bottom = std::min(maxY(), other.maxY());
        if (left > right || top > bottom) return null();
        return {left, top, right - left, bottom - top};
    }
    bool intersects(const CGRect& other) const { return !intersection(other).isEmpty(); }

    CGRect insetBy(CGFloat dx, CGFloat dy) const {
        return {minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy};
    }
    CGRect offsetBy(CGFloat dx, CGFloat dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }

    friend bool operator==(const CGRect&, const CGRect&) = default;
};

// The rectangle in whole points: its origin and size each `rounded`.
inline CGRect rounded(const CGRect& rect) {
    return {rounded(rect.origin.x), rounded(rect.origin.y), rounded(rect.size.width),
            rounded(rect.size.height)};
}

}  // namespace corvalen
