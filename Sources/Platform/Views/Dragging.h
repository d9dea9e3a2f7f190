#pragma once

// Drag and drop as a destination sees it. A view registers the pasteboard types it
// cares about; while a drag whose pasteboard holds one of them moves over the view,
// the simulated pointer (Controls/Pointer.h) calls its dragging handlers:
// draggingEntered when the drag reaches it, draggingUpdated as it moves on within
// it, draggingExited when it leaves or is dropped where the last answer offered no
// operation, prepareForDragOperation and performDragOperation (and then
// concludeDragOperation when both accepted) for a drop that was offered one, and
// draggingEnded once the drag is over.

#include <string>
#include <vector>

#include "Geometry/Geometry.h"

namespace corvalen {

class NSWindow;

using NSPasteboardType = std::string;

struct NSPasteboardTypes {
    static inline const NSPasteboardType fileURL = "public.file-url";
    static inline const NSPasteboardType URL = "public.url";
    static inline const NSPasteboardType string = "public.utf8-plain-text";
    static inline const NSPasteboardType tiff = "public.tiff";
    static inline const NSPasteboardType png = "public.png";
    static inline const NSPasteboardType pdf = "com.adobe.pdf";
    static inline const NSPasteboardType rtf = "public.rtf";
    static inline const NSPasteboardType html = "public.html";
    static inline const NSPasteboardType color = "com.apple.cocoa.pasteboard.color";
};

// Bits of the operations a drag may end in; a destination answers one of them.
struct NSDragOperation {
    static constexpr unsigned none = 0;
    static constexpr unsigned copy = 1;
    static constexpr unsigned link = 2;
    static constexpr unsigned generic = 4;
    static constexpr unsigned private_ = 8;
    static constexpr unsigned move = 16;
    static constexpr unsigned delete_ = 32;
};

class NSDraggingInfo {
public:
    NSDraggingInfo(CGPoint location, NSWindow* window, std::vector<NSPasteboardType> types,
                   int sequenceNumber)
        : location_(location), window_(window), types_(std::move(types)), sequence_(sequenceNumber) {}

    // In the base coordinates of the destination window.
    CGPoint draggingLocation() const { return location_; }
    NSWindow* draggingDestinationWindow() const { return window_; }
    // The types the dragged pasteboard holds.
    const std::vector<NSPasteboardType>& pasteboardTypes() const { return types_; }
    int draggingSequenceNumber() const { return sequence_; }

private:
    CGPoint location_;
    NSWindow* window_;
    std::vector<NSPasteboardType> types_;
    int sequence_;
};

class NSDraggingDestination {
public:
    virtual ~NSDraggingDestination() = default;

    virtual unsigned draggingEntered(const NSDraggingInfo&) { return NSDragOperation::none; }
    virtual unsigned draggingUpdated(const NSDraggingInfo&) { return NSDragOperation::none; }
    virtual void draggingExited(const NSDraggingInfo*) {}
    virtual bool prepareForDragOperation(const NSDraggingInfo&) { return true; }
    virtual bool performDragOperation(const NSDraggingInfo&) { return false; }
    virtual void concludeDragOperation(const NSDraggingInfo*) {}
    virtual void draggingEnded(const NSDraggingInfo&) {}

    // Adds to the types registered so far, keeping their order and no repeats.
    void registerForDraggedTypes(const std::vector<NSPasteboardType>& types);
    void unregisterDraggedTypes() { registered_.clear(); }
    const std::vector<NSPasteboardType>& registeredDraggedTypes() const { return registered_; }
    // Whether a drag holding these types is one this destination hears of.
    bool takesAny(const std::vector<NSPasteboardType>& types) const;

private:
    std::vector<NSPasteboardType> registered_;
};

// Receives files that a drag source promises to write.
struct NSFilePromiseReceiver {
    static std::vector<NSPasteboardType> readableDraggedTypes();
};

}  // namespace corvalen
