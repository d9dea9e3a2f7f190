#pragma once

// The application's brand colour, and its name drawn as a wordmark inside a text:
// wherever "CorvalenWM" occurs, its "WM" takes the brand colour.

#include <string>
#include <string_view>

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"

namespace corvalen {

struct Brand {
    Brand() = delete;

    static constexpr std::string_view name = "CorvalenWM";

    // "CorvalenWMBlue": a deeper blue in the light appearance, a lighter one in the dark.
    // One colour object for the life of the process; it resolves per appearance.
    static NSColor blue();

    // `text` in `font` and `color`, with the last two letters of every occurrence of
    // the application's name in the brand colour.
    static NSAttributedString wordmark(const std::string& text, const NSFont& font, const NSColor& color);
};

}  // namespace corvalen
