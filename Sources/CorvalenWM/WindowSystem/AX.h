#pragma once

// Reading and writing other applications' windows through Accessibility, and asking
// the window server which windows it shows and which Spaces hold them. Nothing here
// keeps state, logs or retries: an error, a missing value or a value of the wrong
// type becomes none, false or an empty collection, and the caller decides what that
// means. Element operations usually run on the queue of the application or window
// concerned.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvalenWM/WindowNumbers.h"
#include "Geometry/Geometry.h"
#include "Platform/AX/Accessibility.h"

namespace corvalen {

namespace ax {

// Typed reads: one copy of the attribute each.
std::optional<std::string> string(const AXUIElement& element, std::string_view attribute);
// (`bool` is taken by the language.)
bool boolean(const AXUIElement& element, std::string_view attribute);
std::optional<AXUIElement> element(const AXUIElement& element, std::string_view attribute);
std::vector<AXUIElement> elements(const AXUIElement& element, std::string_view attribute);
// The same, with no list at all when the application did not answer.
std::optional<std::vector<AXUIElement>> answeredElements(const AXUIElement& element,
                                                         std::string_view attribute);
std::optional<CGPoint> position(const AXUIElement& element);
std::optional<CGSize> size(const AXUIElement& element);
// Both, read one after the other; none unless both answer.
std::optional<CGRect> frame(const AXUIElement& element);

// One write of "AXPosition" or "AXSize"; its result is not looked at, since only a
// read-back tells where the window went.
void writePosition(const AXUIElement& element, CGPoint origin);
void writeSize(const AXUIElement& element, CGSize size);

// Writes the frame and answers the frame read back, or none when it can't be read.
// An application that keeps a size of its own gets its window centred in the frame.
// At most four writes and three reads.
std::optional<CGRect> place(const AXUIElement& element, CGRect frame, bool sizeFirst);

}  // namespace ax

// The window server's window list.
WindowNumbers onScreenWindowIDs();
std::map<uint32_t, CGRect> onScreenWindowBounds();
// The frontmost window of the normal layer shown at the point (global top-left
// coordinates): the one a press there lands on.
std::optional<uint32_t> windowAt(CGPoint point);
// One reading of the on-screen list, for several questions about the same moment.
class OnScreenList {
public:
    OnScreenList();
    // As onScreenWindowIDs.
    WindowNumbers ids() const;
    // As onScreenWindowBounds for one window: none when it is not listed.
    std::optional<CGRect> bounds(uint32_t id) const;
    // The owning process of each window of `ids()` that tells it, in ascending order of
    // window number.
    std::vector<std::pair<uint32_t, int32_t>> owners() const;

private:
    struct Numbered {
        uint32_t number;
        uint32_t position;  // in the list
        bool normalLayer;
        std::optional<int32_t> owner;
        const CFTypeRef* bounds;  // within list_; none when the entry has none
    };
    struct ByNumber {
        bool operator()(const Numbered& listed, uint32_t number) const { return listed.number < number; }
        bool operator()(uint32_t number, const Numbered& listed) const { return number < listed.number; }
    };
    CFTypeRef list_;
    // The numbered entries of the list by number, each read once; entries of one number
    // keep the list's order.
    std::vector<Numbered> numbered_;
};
std::set<uint32_t> allWindowIDs();
// The same, or none when the window server gave no list.
std::optional<std::set<uint32_t>> answeredWindowIDs();
bool isOnScreen(uint32_t id);
// Whether the window, or a window of its process a little larger than `frame` and
// centred on it (a sheet or a dialog standing in for it), is on screen.
bool isDialogShowing(uint32_t id, int32_t pid, CGRect frame);

// Spaces.
std::set<int64_t> shownSpaces();
std::vector<int64_t> windowSpaces(uint32_t id);
// Whether the window lies only on Spaces that are not shown; a window whose Spaces the
// window server doesn't tell counts as in view.
bool isOutOfView(uint32_t id, const std::set<int64_t>& shown);

}  // namespace corvalen
