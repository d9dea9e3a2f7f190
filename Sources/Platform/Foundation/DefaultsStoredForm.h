#pragma once

// The stored form of a user-defaults domain: one JSON object whose members are the
// domain's keys. Strings, Booleans, numbers, arrays and dictionaries are their JSON
// selves; data is {"$data": [bytes]}, a date {"$date": seconds since 1970}, and a
// dictionary whose only key starts with "$" is wrapped in {"$dict": ...} so that it
// does not read back as one of those.
//
// What is written is always readable: the reader takes texts of at most
// `largestReadable` bytes nested at most `deepestReadable` levels (the domain's own
// object is the first), and the writer makes no text beyond either.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Platform/Foundation/CFType.h"

namespace corvalen::DefaultsStoredForm {

inline constexpr std::size_t largestReadable = 16 << 20;
inline constexpr std::size_t deepestReadable = 512;

struct Decoded {
    CFTypeRef::Dictionary values;
    // The keys whose values were nested too deep to read; they are left out, the other
    // members are kept.
    std::set<std::string> tooDeep;
};

// None when the text is not a JSON object or is too large. Values a property list
// cannot hold (null) are left out wherever they stand. Never recurses deeper than
// the nesting it keeps.
std::optional<Decoded> decode(std::string_view text);

// Indented two spaces a level, or compact when the indented text would be too large to
// read back; none when even that is too large or a value is nested too deep.
std::optional<std::string> encode(const CFTypeRef::Dictionary& domain);

// Whether a value stored as a member of a domain would nest deeper than the reader
// takes. Looks no deeper than that, so a value of any depth is safe to ask about.
bool isTooDeep(const CFTypeRef& member);

}  // namespace corvalen::DefaultsStoredForm
