#pragma once

// Text with fonts and colours over ranges, counted in UTF-16 units as the
// platform's ranges are.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"

namespace corvalen {

struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

// The attributes the application sets on text; an absent one takes the default of
// whatever draws the text.
struct TextAttributes {
    std::optional<NSFont> font = std::nullopt;
    std::optional<NSColor> foregroundColor = std::nullopt;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

class NSAttributedString {
public:
    struct Run {
        NSRange range;
        TextAttributes attributes;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string string, TextAttributes attributes = {});

    const std::string& string() const { return string_; }
    // Length in UTF-16 units.
    std::size_t length() const { return length_; }

    // The attributes at a UTF-16 index, with the range over which they hold; an index
    // at or past the end gives the attributes of the last unit.
    TextAttributes attributes(std::size_t index, NSRange* effectiveRange = nullptr) const;
    // Runs of equal attributes, in order, covering the whole text.
    const std::vector<Run>& runs() const { return runs_; }
    // The text of a run (the UTF-8 of its UTF-16 range).
    std::string substring(NSRange range) const;

    friend bool operator==(const NSAttributedString&, const NSAttributedString&);

protected:
    std::string string_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
};

class NSMutableAttributedString : public NSAttributedString {
public:
    using NSAttributedString::NSAttributedString;

    // Ranges reaching past the end are cut at the end.
    void addFont(const NSFont& font, NSRange range);
    void addForegroundColor(const NSColor& color, NSRange range);

private:
    template <class Change>
    void change(NSRange range, Change change);
};

}  // namespace corvalen
