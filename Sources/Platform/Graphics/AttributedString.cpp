/*
 * Keeps UTF-8 text together with its length in UTF-16 units and a list of attribute runs. The
 * constructor gives a non-empty text one run over all of it. change() rebuilds the runs when a
 * range gets new attributes, splitting runs at the range's edges and merging equal neighbours. So
 * the runs stay in order, cover the text, and no run borders another with equal attributes.
 */
#include "Platform/Graphics/AttributedString.h"

#include <algorithm>

#include "Platform/Graphics/Unicode.h"

namespace corvalen {

NSAttributedString::NSAttributedString(std::string string, TextAttributes attributes)
    : string_(std::move(string)), length_(utf16Length(decodeUTF8(string_))) {
    // An empty text has no runs at all.
    if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

TextAttributes NSAttributedString::attributes(std::size_t index, NSRange* effectiveRange) const {
    if (runs_.empty()) return {};
    // The first run ending after the index holds it: with runs {0,3} and {3,2}, index 3 gives the
    // second.
    auto run = std::find_if(runs_.begin(), runs_.end(),
                            [index](const Run& candidate) { return index < candidate.range.end(); });
    if (run == runs_.end()) run = std::prev(runs_.end());
    if (effectiveRange) *effectiveRange = run->range;
    return run->attributes;
}

std::string NSAttributedString::substring(NSRange range) const {
    std::u32string characters = decodeUTF8(string_);
    std::u32string result;
    std::size_t unit = 0;
    for (char32_t character : characters) {
        if (unit >= range.location && unit < range.end()) result.push_back(character);
        // Code points above 0xFFFF take two units, and one is kept only when its first unit lies
        // in the range: for "a", U+1F600, "b", the range {2,2} keeps only "b".
        unit += character > 0xFFFF ? 2 : 1;
    }
    return encodeUTF8(result);
}

bool operator==(const NSAttributedString& a, const NSAttributedString& b) {
    if (a.string_ != b.string_ || a.runs_.size() != b.runs_.size()) return false;
    for (std::size_t index = 0; index < a.runs_.size(); ++index)
        if (a.runs_[index].range != b.runs_[index].range ||
            a.runs_[index].attributes != b.runs_[index].attributes)
            return false;
    return true;
}

template <class Change>
void NSMutableAttributedString::change(NSRange range, Change change) {
    // A range reaching past the end is cut there, and one that is empty after cutting changes
    // nothing.
    const std::size_t end = std::min(range.end(), length_);
    if (range.location >= end) return;
    std::vector<Run> result;
    for (const Run& run : runs_) {
        // Split the run at the edges of the range, then change the inside part.
        const std::size_t pieces[] = {run.range.location,
                                      std::clamp(range.location, run.range.location, run.range.end()),
                                      std::clamp(end, run.range.location, run.range.end()), run.range.end()};
        // For one run {0,10} and the range {3,4}, the pieces are 0,3,7,10: {0,3} unchanged, {3,4}
        // changed and {7,3} unchanged.
        for (int piece = 0; piece < 3; ++piece) {
            if (pieces[piece + 1] == pieces[piece]) continue;
            Run part{{pieces[piece], pieces[piece + 1] - pieces[piece]}, run.attributes};
            if (piece == 1) change(part.attributes);
            // Neighbours with equal attributes become one run.
            if (!result.empty() && result.back().attributes == part.attributes)
                result.back().range.length += part.range.length;
            else
                result.push_back(std::move(part));
        }
    }
    runs_ = std::move(result);
}

void NSMutableAttributedString::addFont(const NSFont& font, NSRange range) {
    change(range, [&](TextAttributes& attributes) { attributes.font = font; });
}

void NSMutableAttributedString::addForegroundColor(const NSColor& color, NSRange range) {
    change(range, [&](TextAttributes& attributes) { attributes.foregroundColor = color; });
}

}  // namespace corvalen
