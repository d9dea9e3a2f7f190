#include "CorvalenWM/Brand.h"

#include "Platform/Graphics/Unicode.h"

namespace corvalen {

NSColor Brand::blue() {
    static const NSColor color = NSColor::dynamic("CorvalenWMBlue", [](const NSAppearance& appearance) {
        using Name = NSAppearance::Name;
        if (appearance.bestMatch({Name::aqua, Name::darkAqua}) == Name::darkAqua)
            return NSColor::srgb(0.43, 0.61, 1.0, 1.0);
        return NSColor::srgb(0.18, 0.42, 1.0, 1.0);
    });
    return color;
}

NSAttributedString Brand::wordmark(const std::string& text, const NSFont& font, const NSColor& color) {
    NSMutableAttributedString marked(text, {.font = font, .foregroundColor = color});
    constexpr std::size_t letters = 2;  // "WM"
    // Ranges count UTF-16 units, the search bytes: the units are counted on from one
    // occurrence to the next, never again from the start.
    const std::string_view whole(text);
    std::size_t counted = 0, units = 0;
    for (std::size_t found = text.find(name); found != std::string::npos;
         found = text.find(name, found + name.size())) {
        units += utf16Length(decodeUTF8(whole.substr(counted, found - counted)));
        counted = found;
        marked.addForegroundColor(blue(), {units + name.size() - letters, letters});
    }
    return marked;
}

}  // namespace corvalen
