#pragma once

// TEST CONTROL: not for application code.
//
// The mounted file systems and the disk-arbitration service behind
// DiskArbitration/DiskArbitration.h, installed for the life of the object (the
// newest one alive is in force). Both start with the startup volume alone, mounted
// on "/" from "/dev/disk3s1s1".
//
//     Disks disks;
//     disks.attachDiskImage("disk4s1", "Installer", "/Volumes/Installer");
//     disks.mount("//guest@nas/share", "/Volumes/share", "smbfs");     // a network volume
//     disks.describe("disk5s2", {{kDADiskDescriptionDeviceModelKey, "Portable SSD"}});
//     ... disks.mountListReads(), disks.diskRequests() ...

#include <string>

#include "Platform/DiskArbitration/DiskArbitration.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

namespace disks {
struct State;
}

class Disks {
public:
    Disks();
    ~Disks();
    Disks(const Disks&) = delete;
    Disks& operator=(const Disks&) = delete;

    void mount(std::string from, std::string on, std::string type = "apfs");
    void unmount(const std::string& on);
    // What disk arbitration tells of a BSD device ("disk4s1"); replaces what it told.
    void describe(const std::string& bsdName, CFTypeRef::Dictionary description);
    // A disk image's volume: described with the device model "Disk Image" and the
    // volume name, and mounted from "/dev/<bsdName>".
    void attachDiskImage(const std::string& bsdName, const std::string& volumeName, std::string mountPoint);

    void failMountList(bool fails);
    void failSessions(bool fail);
    void failDisk(const std::string& bsdName, bool fails = true);

    // How often the mount list was read, and how many disk objects were made.
    int mountListReads() const;
    int diskRequests() const;

private:
    StateInstallation<disks::State> installation;
};

}  // namespace corvalen
