/*
 * Implements the three steps behind `nearest`. `qualifies` filters the candidates for one pass,
 * `score` measures a qualifying candidate against the reference, and `isBetter` ranks two scores
 * in turn: overlap across the direction, then gap, then centre offset, then leading-edge position.
 */
#include "CorvalenCore/Direction.h"

#include <cmath>

namespace corvalen::nearestDetail {

namespace {

// Gaps and offsets closer than this count as equal.
constexpr CGFloat sameDistance = 0.5;
// How far a centre must lie beyond the reference's centre in the loose pass.
constexpr CGFloat beyondCentre = 1;

}  // namespace

bool qualifies(const CGRect& from, const CGRect& candidate, Direction direction, Pass pass,
               CGFloat tolerance) {
    // The strict pass compares facing edges. Example, going left with tolerance 2 from minX 100: a
    // candidate whose maxX is 102 still qualifies.
    if (pass == Pass::strict) {
        switch (direction) {
            case Direction::left: return candidate.maxX() <= from.minX() + tolerance;
            case Direction::right: return candidate.minX() >= from.maxX() - tolerance;
            case Direction::up: return candidate.maxY() <= from.minY() + tolerance;
            case Direction::down: return candidate.minY() >= from.maxY() - tolerance;
        }
    }
    // Reached only for the loose pass, because every strict case returns above; centres are
    // compared instead of edges.
    switch (direction) {
        case Direction::left: return candidate.midX() < from.midX() - beyondCentre;
        case Direction::right: return candidate.midX() > from.midX() + beyondCentre;
        case Direction::up: return candidate.midY() < from.midY() - beyondCentre;
        case Direction::down: return candidate.midY() > from.midY() + beyondCentre;
    }
    return false;
}

Score score(const CGRect& from, const CGRect& candidate, Direction direction) {
    if (isHorizontal(direction)) {
        // The gap is negative when the candidate reaches past the facing edge, as tolerance or the
        // loose pass allow, and is clamped to 0 below.
        CGFloat gap =
            direction == Direction::left ? from.minX() - candidate.maxX() : candidate.minX() - from.maxX();
        // Rects that only touch give an overlap of 0, which counts as no overlap.
        CGFloat overlap = std::min(candidate.maxY(), from.maxY()) - std::max(candidate.minY(), from.minY());
        return {.overlaps = overlap > 0,
                .gap = std::max(gap, 0.0),
                .offset = std::abs(candidate.midY() - from.midY()),
                .position = candidate.minY()};
    }
    CGFloat gap =
        direction == Direction::up ? from.minY() - candidate.maxY() : candidate.minY() - from.maxY();
    CGFloat overlap = std::min(candidate.maxX(), from.maxX()) - std::max(candidate.minX(), from.minX());
    return {.overlaps = overlap > 0,
            .gap = std::max(gap, 0.0),
            .offset = std::abs(candidate.midX() - from.midX()),
            .position = candidate.minX()};
}

bool isBetter(const Score& candidate, const Score& best) {
    if (candidate.overlaps != best.overlaps) return candidate.overlaps;
    // Example: gaps of 10 and 10.4 count as equal, so the offset decides.
    if (std::abs(candidate.gap - best.gap) > sameDistance) return candidate.gap < best.gap;
    if (std::abs(candidate.offset - best.offset) > sameDistance) return candidate.offset < best.offset;
    return candidate.position < best.position;
}

}  // namespace corvalen::nearestDetail
