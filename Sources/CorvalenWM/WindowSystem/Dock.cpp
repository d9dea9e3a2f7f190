/*
 * Finds the application whose Dock icon lies under a point in two passes: the system-wide hit test
 * with a short walk up through parents, then, only when that walk meets no application item, a
 * scan of the running Dock's own lists by item rectangle. Both passes read the answer through
 * url(). app() must not be called on the main queue.
 */
#include "CorvalenWM/Dock.h"

#include "CorvalenWM/AX.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// The element hit, its parent and its grandparent.
constexpr int walkedElements = 3;

bool isApplicationItem(const AXUIElement& element) {
    return ax::string(element, "AXSubrole") == Dock::applicationItem;
}

}  // namespace

std::optional<NSRunningApplication> Dock::running() {
    for (const NSRunningApplication& dock :
         NSRunningApplication::runningApplicationsWithBundleIdentifier(std::string(bundleID)))
        if (!dock.isTerminated()) return dock;
    return std::nullopt;
}

std::optional<std::string> Dock::app(CGPoint point) {
    dispatchPrecondition(DispatchPredicate::notOnQueue(DispatchQueue::main()));
    // A hit on an application item decides even when its URL is missing (the inner optional is
    // empty); only a walk that met no item at all falls through to the scan.
    if (Walk walked = hitAt(point)) return *walked;
    return scan(point);
}

// Walks up from the element under the point; any element of any process with the
// application-item subrole decides.
Dock::Walk Dock::hitAt(CGPoint point) {
    std::optional<AXUIElement> hit;
    if (AXUIElementCopyElementAtPosition(AXUIElementCreateSystemWide(), static_cast<float>(point.x),
                                         static_cast<float>(point.y), &hit) != AXError::success ||
        !hit)
        return std::nullopt;
    std::optional<AXUIElement> current = hit;
    for (int depth = 0; current && depth < walkedElements; ++depth) {
        if (isApplicationItem(*current)) return Walk(url(*current));
        // A parent is fetched only while another step remains, so at most two "AXParent" reads
        // follow the hit; a missing parent ends the walk early.
        if (depth + 1 < walkedElements) current = ax::element(*current, "AXParent");
    }
    return std::nullopt;
}

// The first item of the Dock's lists whose rectangle holds the point decides.
std::optional<std::string> Dock::scan(CGPoint point) {
    auto dock = running();
    if (!dock) return std::nullopt;
    for (const AXUIElement& list :
         ax::elements(AXUIElementCreateApplication(dock->processIdentifier()), "AXChildren"))
        for (const AXUIElement& item : ax::elements(list, "AXChildren")) {
            auto origin = ax::position(item);
            auto extent = ax::size(item);
            if (!origin || !extent || !CGRect(*origin, *extent).contains(point)) continue;
            // The first item holding the point ends the scan even when it is not an application
            // item, so a folder or the Trash gives none rather than a later item.
            return isApplicationItem(item) ? url(item) : std::nullopt;
        }
    return std::nullopt;
}

std::optional<std::string> Dock::url(const AXUIElement& element) {
    CFTypeRef value;
    if (AXUIElementCopyAttributeValue(element, "AXURL", &value) != AXError::success ||
        CFGetTypeID(value) != CFURLGetTypeID())
        return std::nullopt;
    return value.url();
}

}  // namespace corvalen
