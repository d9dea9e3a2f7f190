#pragma once

// Deterministic text measurement. The stand-in does not ask a font engine how wide
// a text is: every width follows from the rules below, so that a test can work out
// a badge's or a notice's width by hand. The renderer draws each run of text
// stretched to exactly the width measured here.
//
// Advance of one character, in ems (multiples of the point size):
//   space and no-break space                          0.28
//   i l j I . , : ; ' ! | `                            0.26
//   f t r ( ) [ ] { } / \ -                            0.36
//   m w                                                0.86
//   M W                                                0.92
//   decimal digits (all equal, so numbers line up)     0.60
//   other upper-case letters                           0.68
//   other lower-case letters                           0.54
//   other ASCII punctuation and symbols                0.50
//   East Asian wide and full-width characters, emoji   1.00
//   combining marks, format and control characters     0.00
//   any other character                                0.72
// The sum is multiplied by the point size and by the weight factor 1 + 0.2 × weight
// (1.06 for semibold, 1.046 for medium, 1 for regular). Widths are not rounded.
//
// Vertical metrics (NSFont): ascender 0.95, descender −0.25, cap height 0.7 and
// line height 1.2 of the point size.
//
// Text that does not fit is shortened at whole characters and marked with "…"
// (U+2026, measured like any other character); wrapping breaks at spaces, and a word
// wider than the line is broken between characters.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Graphics/Font.h"

namespace corvalen {

enum class NSLineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

struct TextMetrics {
    static double advance(char32_t character, const NSFont& font);
    static double width(std::string_view text, const NSFont& font);

    // `text` shortened to fit `width` the way `mode` truncates; unchanged when it fits
    // or when the mode does not truncate.
    static std::string truncated(std::string_view text, const NSFont& font, double width,
                                 NSLineBreakMode mode);

    // `text` broken into lines no wider than `width`; explicit line breaks always break.
    static std::vector<std::string> wrapped(std::string_view text, const NSFont& font, double width);
};

}  // namespace corvalen
