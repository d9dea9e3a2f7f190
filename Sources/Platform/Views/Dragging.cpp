/*
 * Keeps the pasteboard types a dragging destination registered, in the order they were registered,
 * and tests a drag's types against them.
 */
#include "Platform/Views/Dragging.h"

#include <algorithm>

namespace corvalen {

void NSDraggingDestination::registerForDraggedTypes(const std::vector<NSPasteboardType>& types) {
    for (const NSPasteboardType& type : types)
        if (std::find(registered_.begin(), registered_.end(), type) == registered_.end())
            registered_.push_back(type);
}

bool NSDraggingDestination::takesAny(const std::vector<NSPasteboardType>& types) const {
    // True as soon as one type is shared; an empty list of types gives false.
    return std::any_of(types.begin(), types.end(), [this](const NSPasteboardType& type) {
        return std::find(registered_.begin(), registered_.end(), type) != registered_.end();
    });
}

std::vector<NSPasteboardType> NSFilePromiseReceiver::readableDraggedTypes() {
    // Two fixed types, returned as a new vector on each call.
    return {"com.apple.NSFilePromiseItemMetaData", "com.apple.pasteboard.promised-file-content-type"};
}

}  // namespace corvalen
