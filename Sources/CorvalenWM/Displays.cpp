/*
 * Picks the point used for hiding windows and compares rectangles within a tolerance.
 */
#include "CorvalenWM/Displays.h"

#include <cmath>

namespace corvalen {

CGPoint Display::hidingSpot(const std::vector<Display>& displays) {
    if (displays.empty()) return {10000, 10000};
    const Display* best = &displays.front();
    for (const Display& display : displays) {
        CGFloat right = display.frame.maxX(), bestRight = best->frame.maxX();
        // The display reaching furthest right wins, and a tie goes to the larger maxY. The point
        // returned lies one unit inside that display's far corner.
        if (right > bestRight || (right == bestRight && display.frame.maxY() > best->frame.maxY()))
            best = &display;
    }
    return {best->frame.maxX() - 1, best->frame.maxY() - 1};
}

bool isClose(const CGRect& rect, const CGRect& other, CGFloat tolerance) {
    for (CGFloat difference :
         {rect.minX() - other.minX(), rect.minY() - other.minY(), rect.width() - other.width(),
          rect.height() - other.height()})
        if (!(std::abs(difference) <= tolerance)) return false;
    return true;
}

}  // namespace corvalen
