/*
 * Each control edits or reads the disks state that the object installs, holding that state's mutex
 * for the whole step so that code taking the same mutex sees each change whole. attachDiskImage is
 * built from describe and mount, each of which takes the lock on its own, and the two counters are
 * only read here.
 */
#include "Platform/Controls/Disks.h"

#include <algorithm>

#include "Platform/DiskArbitration/DiskState.h"

namespace corvalen {

Disks::Disks() = default;
Disks::~Disks() = default;

void Disks::mount(std::string from, std::string on, std::string type) {
    std::lock_guard lock(installation.state().mutex);
    // Appends without checking for an existing mount on the same point, so mounting twice leaves
    // two entries.
    installation.state().mounts.push_back({std::move(from), std::move(on), std::move(type)});
}

void Disks::unmount(const std::string& on) {
    std::lock_guard lock(installation.state().mutex);
    // Removes every mount on that point, duplicates included; nothing happens when there is none.
    std::erase_if(installation.state().mounts, [&on](const disks::Mount& mount) { return mount.on == on; });
}

void Disks::describe(const std::string& bsdName, CFTypeRef::Dictionary description) {
    std::lock_guard lock(installation.state().mutex);
    // The whole dictionary replaces the old one; keys are not merged.
    installation.state().descriptions[bsdName] = std::move(description);
}

void Disks::attachDiskImage(const std::string& bsdName, const std::string& volumeName,
                            std::string mountPoint) {
    describe(bsdName, {{kDADiskDescriptionDeviceModelKey, "Disk Image"},
                       {kDADiskDescriptionVolumeNameKey, volumeName},
                       {kDADiskDescriptionMediaNameKey, "Apple UDIF read-only Media"}});
    // For "disk4s1" this mounts "/dev/disk4s1" with type "hfs".
    mount("/dev/" + bsdName, std::move(mountPoint), "hfs");
}

void Disks::failMountList(bool fails) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().mountListFails = fails;
}

void Disks::failSessions(bool fail) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().sessionsFail = fail;
}

void Disks::failDisk(const std::string& bsdName, bool fails) {
    std::lock_guard lock(installation.state().mutex);
    if (fails)
        installation.state().failingDisks.insert(bsdName);
    else
        installation.state().failingDisks.erase(bsdName);
}

int Disks::mountListReads() const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().mountListReads;
}

int Disks::diskRequests() const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().diskRequests;
}

}  // namespace corvalen
