#pragma once

// The platform's text forms of geometry, as log lines show frames:
// "{10, 20}", "{300, 400}" and "{{10, 20}, {300, 400}}". Numbers are written in
// their shortest exact form ("0.5", "1e+20").

#include <string>

#include "Geometry/Geometry.h"

namespace corvalen {

std::string NSStringFromPoint(CGPoint point);
std::string NSStringFromSize(CGSize size);
std::string NSStringFromRect(CGRect rect);

}  // namespace corvalen
