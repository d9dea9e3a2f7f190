#pragma once

// The general pasteboard: what the application copies for the user to paste
// elsewhere, by type. Clearing it takes it over and counts a change. Safe from
// any thread.

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Views/Dragging.h"

namespace corvalen {

class NSPasteboard {
public:
    static NSPasteboard& general();

    // Empties the pasteboard; answers the new change count.
    int clearContents();
    // Puts `text` on the pasteboard under `type`, replacing what that type held.
    bool setString(const std::string& text, const NSPasteboardType& type);
    std::optional<std::string> stringForType(const NSPasteboardType& type) const;
    // The types the pasteboard holds, in the order they were first put on it.
    std::vector<NSPasteboardType> types() const;
    int changeCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<NSPasteboardType, std::string>> contents_;
    int changeCount_ = 0;
};

}  // namespace corvalen
