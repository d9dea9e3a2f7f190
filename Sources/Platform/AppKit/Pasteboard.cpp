/*
 * Holds one process-wide pasteboard as a list of type and string pairs, kept in first-insertion
 * order, with a change count. Every method holds the one mutex for its whole body.
 */
#include "Platform/AppKit/Pasteboard.h"

#include <algorithm>

namespace corvalen {

NSPasteboard& NSPasteboard::general() {
    static NSPasteboard pasteboard;
    return pasteboard;
}

int NSPasteboard::clearContents() {
    std::lock_guard lock(mutex_);
    contents_.clear();
    // Only clearing counts a change; setString leaves the count alone.
    return ++changeCount_;
}

bool NSPasteboard::setString(const std::string& text, const NSPasteboardType& type) {
    std::lock_guard lock(mutex_);
    auto held = std::find_if(contents_.begin(), contents_.end(),
                             [&type](const auto& entry) { return entry.first == type; });
    // An existing type is overwritten in place, keeping its position in types(), and the call
    // answers true in every case.
    if (held != contents_.end())
        held->second = text;
    else
        contents_.emplace_back(type, text);
    return true;
}

std::optional<std::string> NSPasteboard::stringForType(const NSPasteboardType& type) const {
    std::lock_guard lock(mutex_);
    auto held = std::find_if(contents_.begin(), contents_.end(),
                             [&type](const auto& entry) { return entry.first == type; });
    if (held == contents_.end()) return std::nullopt;
    return held->second;
}

std::vector<NSPasteboardType> NSPasteboard::types() const {
    std::lock_guard lock(mutex_);
    std::vector<NSPasteboardType> result;
    for (const auto& entry : contents_) result.push_back(entry.first);
    return result;
}

int NSPasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

}  // namespace corvalen
