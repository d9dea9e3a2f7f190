#pragma once

// The window server: its list of windows, the Spaces of the displays and windows
// (private calls), and the displays' persistent UUIDs. Answers are loosely typed
// values, null when the server gives nothing.

#include <cstdint>
#include <string>

#include "Geometry/Geometry.h"
#include "Platform/Foundation/CFType.h"

namespace corvalen {

// Window-list options; combine with |.
inline constexpr uint32_t kCGWindowListOptionAll = 0;
inline constexpr uint32_t kCGWindowListOptionOnScreenOnly = 1;
inline constexpr uint32_t kCGWindowListExcludeDesktopElements = 16;
inline constexpr uint32_t kCGNullWindowID = 0;

// The layer of the Finder's desktop window, below every other.
inline constexpr int kCGDesktopIconWindowLevel = -2147483603;

// Keys of a window's description.
inline constexpr const char* kCGWindowNumber = "kCGWindowNumber";
inline constexpr const char* kCGWindowLayer = "kCGWindowLayer";
inline constexpr const char* kCGWindowBounds = "kCGWindowBounds";
inline constexpr const char* kCGWindowOwnerPID = "kCGWindowOwnerPID";
inline constexpr const char* kCGWindowOwnerName = "kCGWindowOwnerName";
inline constexpr const char* kCGWindowAlpha = "kCGWindowAlpha";
inline constexpr const char* kCGWindowIsOnscreen = "kCGWindowIsOnscreen";

// An array of window descriptions, front to back.
CFTypeRef CGWindowListCopyWindowInfo(uint32_t option, uint32_t relativeToWindow);
// The descriptions of the windows whose numbers the array holds, in its order.
CFTypeRef CGWindowListCreateDescriptionFromArray(const CFTypeRef& windowArray);

// Rectangles as window descriptions hold them: a dictionary of "X", "Y", "Width" and
// "Height".
CFTypeRef CGRectCreateDictionaryRepresentation(const CGRect& rect);
bool CGRectMakeWithDictionaryRepresentation(const CFTypeRef& dictionary, CGRect* rect);

// Spaces, through the window server's private interface.
using CGSConnectionID = int32_t;
CGSConnectionID CGSMainConnectionID();
// One dictionary per display: "Display Identifier", "Current Space" (a dictionary
// with "ManagedSpaceID") and "Spaces" (the same for each of its Spaces).
CFTypeRef CGSCopyManagedDisplaySpaces(CGSConnectionID connection);
// The Space ids holding any of the windows whose numbers the array holds. The mask
// picks shown Spaces (1), other Spaces (2) or both.
CFTypeRef CGSCopySpacesForWindows(CGSConnectionID connection, int mask, const CFTypeRef& windowIDs);

// A display's persistent UUID (null when the server has none) and its canonical text:
// upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
CFTypeRef CGDisplayCreateUUIDFromDisplayID(uint32_t displayID);
std::string CFUUIDCreateString(const CFTypeRef& uuid);

}  // namespace corvalen
