/*
 * Answers whether a name belongs to a mounted disk image, rescanning at most once every maximumAge
 * seconds under the cache's lock. A scan lists the mounted file systems and keeps those mounted in
 * /Volumes/ from a /dev/ device. For each one it asks Disk Arbitration for the device's model. A
 * device whose trimmed model reads "Disk Image" adds both its volume name and its mount folder's
 * name. Callers share one static cache unless they pass their own.
 */
#include "CorvalenWM/DiskImages.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "Platform/Clock.h"
#include "Platform/DiskArbitration/DiskArbitration.h"

namespace corvalen {

namespace {

constexpr std::string_view volumesFolder = "/Volumes/";
constexpr std::string_view devicesFolder = "/dev/";

template <std::size_t N>
std::string_view field(const char (&name)[N]) {
    // The fixed-size name fields may fill all N bytes with no terminator, so the length is capped
    // at N rather than found by strlen.
    return {name, strnlen(name, N)};
}

// Spaces and tabs, not line breaks.
bool isBlank(UChar32 character) {
    // A negative (malformed) code point is never passed to u_charType. A tab is a control
    // character, not a space separator, so it is tested on its own.
    return character == '\t' || (character >= 0 && u_charType(character) == U_SPACE_SEPARATOR);
}

std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t start = 0, end = static_cast<int32_t>(text.size());
    // Steps over whole UTF-8 characters from each end, so a multi-byte blank is trimmed and no
    // character is cut in half; a malformed byte stops trimming on that side.
    while (start < end) {
        int32_t next = start;
        UChar32 character;
        U8_NEXT(bytes, next, end, character);
        if (!isBlank(character)) break;
        start = next;
    }
    while (end > start) {
        int32_t previous = end;
        UChar32 character;
        U8_PREV(bytes, start, previous, character);
        if (!isBlank(character)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// For example, "/Volumes/Install/" gives "Install", "/" stays "/", and a text with no slash comes
// back whole.
std::string_view lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

}  // namespace

bool DiskImages::isMounted(const std::string& name) {
    static DiskImageCache shared;
    return isMounted(shared, name);
}

// The clock is the monotonic one: a wall clock set back would keep an old scan for good.
bool DiskImages::isMounted(DiskImageCache& cache, const std::string& name) {
    std::lock_guard guard(cache.lock);
    const double now = CACurrentMediaTime();
    // A scan exactly maximumAge old is still used. The lock is held across the scan, so concurrent
    // callers wait for one scan rather than each starting their own.
    if (!cache.cache || now - cache.cache->at > maximumAge)
        cache.cache = DiskImageCache::Scan{now, mountedNames()};
    return cache.cache->names.contains(name);
}

std::set<std::string> DiskImages::mountedNames() {
    statfs* buffer = nullptr;
    const int count = getmntinfo_r_np(&buffer, MNT_NOWAIT);
    const std::unique_ptr<statfs, decltype(&std::free)> mounts(buffer, &std::free);
    // A failed listing yields no names, and that empty set is cached like any other scan until it
    // ages out.
    if (count < 1 || !mounts) return {};
    const DASessionRef session = DASessionCreate(kCFAllocatorDefault);
    if (!session) return {};

    std::set<std::string> names;
    for (int index = 0; index < count; ++index) {
        const std::string_view mountPoint = field(mounts.get()[index].f_mntonname);
        const std::string_view source = field(mounts.get()[index].f_mntfromname);
        if (!mountPoint.starts_with(volumesFolder) || !source.starts_with(devicesFolder)) continue;
        // The BSD name is the source without its folder, so "/dev/disk4s1" becomes "disk4s1".
        const std::string device(source.substr(devicesFolder.size()));
        const DADiskRef disk = DADiskCreateFromBSDName(kCFAllocatorDefault, session, device.c_str());
        if (!disk) continue;
        const CFTypeRef description = DADiskCopyDescription(disk);
        const auto model = description[kDADiskDescriptionDeviceModelKey].string();
        if (!model || trimmed(*model) != "Disk Image") continue;
        if (auto volume = description[kDADiskDescriptionVolumeNameKey].string()) names.insert(*volume);
        // Both names go in because a title may match either, and the mount folder's name need not
        // equal the volume name.
        names.emplace(lastPathComponent(mountPoint));
    }
    return names;
}

}  // namespace corvalen
