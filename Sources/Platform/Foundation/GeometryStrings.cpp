/*
 * Points and sizes print as two numbers in braces, and a rect prints as its origin and size inside
 * one more pair; fmt writes doubled braces literally.
 */
#include "Platform/Foundation/GeometryStrings.h"

#include <fmt/format.h>

namespace corvalen {

std::string NSStringFromPoint(CGPoint point) { return fmt::format("{{{}, {}}}", point.x, point.y); }

std::string NSStringFromSize(CGSize size) { return fmt::format("{{{}, {}}}", size.width, size.height); }

std::string NSStringFromRect(CGRect rect) {
    return fmt::format("{{{}, {}}}", NSStringFromPoint(rect.origin), NSStringFromSize(rect.size));
}

}  // namespace corvalen
