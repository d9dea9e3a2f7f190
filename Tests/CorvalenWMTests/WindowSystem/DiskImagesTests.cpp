/*
 * Checks which names DiskImages::isMounted accepts against a fake disk service and mount list, and
 * how long one scan is reused. Each query goes through a DiskImageCache. A scan reads the mount
 * list, asks the disk service about the mounted devices, and keeps the resulting names for a span
 * of the monotonic clock.
 */
#include <gtest/gtest.h>

#include "CorvalenWM/DiskImages.h"
#include "Platform/Controls/Disks.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

struct DiskImagesTest : ::testing::Test {
    TestPlatform platform;
    Disks disks;
    DiskImageCache cache;

    // Goes through the fixture's own cache, so answers here neither use nor fill the process-wide
    // one.
    bool isMounted(const std::string& name) { return DiskImages::isMounted(cache, name); }
};

}  // namespace

TEST_F(DiskImagesTest, NamesAreTheVolumeNamesAndMountFoldersOfDiskImages) {
    disks.attachDiskImage("disk4s1", "Installer", "/Volumes/Installer");
    disks.attachDiskImage("disk5s1", "Tools", "/Volumes/Tools 1");  // another "Tools" was there first
    disks.describe("disk6s1", {{kDADiskDescriptionDeviceModelKey, "\u00a0 Disk Image\t"},
                               {kDADiskDescriptionVolumeNameKey, " Padded "}});
    disks.mount("/dev/disk6s1", "/Volumes/Padded");
    disks.describe("disk7s1", {{kDADiskDescriptionDeviceModelKey, "Disk Image\n"}});  // a line break stays
    disks.mount("/dev/disk7s1", "/Volumes/Broken");
    disks.describe("disk8s2", {{kDADiskDescriptionDeviceModelKey, "Portable SSD"},
                               {kDADiskDescriptionVolumeNameKey, "Backup"}});
    disks.mount("/dev/disk8s2", "/Volumes/Backup");
    disks.mount("//guest@nas/share", "/Volumes/share", "smbfs");
    disks.describe("disk9s1",
                   {{kDADiskDescriptionDeviceModelKey, 42}, {kDADiskDescriptionVolumeNameKey, "Odd"}});
    disks.mount("/dev/disk9s1", "/Volumes/Odd");
    disks.attachDiskImage("disk10s1", "Elsewhere", "/private/tmp/Elsewhere");

    // A name matches a disk image's volume name exactly, or its mount folder under /Volumes. The
    // model is trimmed of surrounding whitespace, no-break space and tab included, before it is
    // compared; the volume name is not trimmed, so " Padded " matches and "Padded " does not.
    for (const char* name : {"Installer", "Tools", "Tools 1", " Padded ", "Padded"})
        EXPECT_TRUE(isMounted(name)) << name;
    // Rejected: another letter case, a model ending in a line break, a non-disk-image model, a
    // network share, a model that is not a string, a mount outside /Volumes, the /Volumes folder
    // itself and the empty name.
    for (const char* name :
         {"installer", "Padded ", "Broken", "Backup", "share", "Odd", "Elsewhere", "Volumes", ""})
        EXPECT_FALSE(isMounted(name)) << name;
    // All fourteen queries are answered from a single scan.
    EXPECT_EQ(disks.mountListReads(), 1);
}

TEST_F(DiskImagesTest, AScanIsKeptForTwoSecondsOfTheMonotonicClock) {
    EXPECT_FALSE(isMounted("Installer"));  // nothing under /Volumes at all
    platform.dispatch.advance(1);
    disks.attachDiskImage("disk4s1", "Installer", "/Volumes/Installer");
    platform.dispatch.advance(1);  // exactly 2.0 s after the scan: still fresh
    EXPECT_FALSE(isMounted("Installer"));
    EXPECT_EQ(disks.mountListReads(), 1);
    platform.dispatch.setDate(0);  // the wall clock set back changes nothing
    platform.dispatch.advance(0.001);
    EXPECT_TRUE(isMounted("Installer"));
    EXPECT_EQ(disks.mountListReads(), 2);
    // The first scan found nothing under /Volumes, so only the rescan asked the disk service, once
    // for its one disk.
    EXPECT_EQ(disks.diskRequests(), 1);

    // The process's own cache answers the same way.
    disks.attachDiskImage("disk5s1", "Shared Test Volume", "/Volumes/Shared Test Volume");
    platform.dispatch.advance(1e6);  // past whatever an earlier test left in that cache
    EXPECT_TRUE(DiskImages::isMounted("Shared Test Volume"));
}

// A failing disk drops only its own names, while a failed session or mount list yields none. Each
// of those cases uses a fresh cache so that no earlier scan can answer.
TEST_F(DiskImagesTest, PlatformFailuresYieldFewerNames) {
    disks.attachDiskImage("disk4s1", "Installer", "/Volumes/Installer");
    disks.attachDiskImage("disk5s1", "Tools", "/Volumes/Tools");
    disks.failDisk("disk4s1");
    EXPECT_FALSE(isMounted("Installer"));
    EXPECT_TRUE(isMounted("Tools"));

    DiskImageCache noSession;
    disks.failSessions(true);
    EXPECT_FALSE(DiskImages::isMounted(noSession, "Tools"));
    DiskImageCache noList;
    disks.failSessions(false);
    disks.failMountList(true);
    EXPECT_FALSE(DiskImages::isMounted(noList, "Tools"));
}
