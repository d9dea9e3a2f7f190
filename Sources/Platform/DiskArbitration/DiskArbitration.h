#pragma once

// The mounted file systems and the disk-arbitration service that describes the
// devices behind them, both simulated (Controls/Disks.h). Safe from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Foundation/CFType.h"

namespace corvalen {

// --- The mounted file systems

// Modes of getmntinfo_r_np: ask every file system afresh, or take the statistics the
// system has at hand.
inline constexpr int MNT_WAIT = 1;
inline constexpr int MNT_NOWAIT = 2;

inline constexpr std::size_t MFSTYPENAMELEN = 16;
inline constexpr std::size_t MAXPATHLEN = 1024;

// One mounted file system; the names are NUL-terminated (cut to fit).
struct statfs {
    uint32_t f_flags;
    char f_fstypename[MFSTYPENAMELEN];
    char f_mntonname[MAXPATHLEN];    // the path it is mounted on
    char f_mntfromname[MAXPATHLEN];  // what it is mounted from: a device, a server
};

// Points `*buffer` at a new array of the mounted file systems, which the caller
// releases with free(), and answers their count; 0 (and no buffer) on failure.
int getmntinfo_r_np(statfs** buffer, int mode);

// --- Disk arbitration

using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

class DASession;
class DADisk;
// Released when the last reference goes.
using DASessionRef = std::shared_ptr<const DASession>;
using DADiskRef = std::shared_ptr<const DADisk>;

// Keys of a disk's description.
inline constexpr const char* kDADiskDescriptionDeviceModelKey = "DADeviceModel";
inline constexpr const char* kDADiskDescriptionVolumeNameKey = "DAVolumeName";
inline constexpr const char* kDADiskDescriptionVolumeKindKey = "DAVolumeKind";
inline constexpr const char* kDADiskDescriptionMediaNameKey = "DAMediaName";

// Null when the service can't be reached.
DASessionRef DASessionCreate(CFAllocatorRef allocator);
// The disk of a BSD device name ("disk4s1"); null without a session or a name.
DADiskRef DADiskCreateFromBSDName(CFAllocatorRef allocator, const DASessionRef& session, const char* name);
// A dictionary of what the service knows of the disk; null when it knows nothing.
CFTypeRef DADiskCopyDescription(const DADiskRef& disk);

namespace disks {
struct State;
}

class DASession {
public:
    explicit DASession(std::shared_ptr<disks::State> service) : service_(std::move(service)) {}
    const std::shared_ptr<disks::State>& service() const { return service_; }

private:
    std::shared_ptr<disks::State> service_;
};

class DADisk {
public:
    DADisk(DASessionRef session, std::string bsdName)
        : session_(std::move(session)), name_(std::move(bsdName)) {}
    const DASessionRef& session() const { return session_; }
    const std::string& bsdName() const { return name_; }

private:
    DASessionRef session_;
    std::string name_;
};

}  // namespace corvalen
