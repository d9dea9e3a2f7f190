/*
 * Checks the simulated mount list behind getmntinfo_r_np: the root volume comes first, a
 * 2000-character mount point is cut to MAXPATHLEN − 1 characters, and a forced failure returns 0
 * with a null buffer.
 */
#include <cstdlib>
#include <cstring>

#include "TestSupport.h"

using namespace corvalen;

TEST(MountedFileSystems, ListsEveryMountWithItsNamesCutToFit) {
    Disks disks;
    disks.mount("/dev/disk4s1", "/Volumes/" + std::string(2000, 'v'));
    disks.mount("//guest@nas/share", "/Volumes/share", "smbfs");
    statfs* buffer = nullptr;
    const int count = getmntinfo_r_np(&buffer, MNT_NOWAIT);
    // The call allocates the array for the caller, which frees it with std::free.
    const std::unique_ptr<statfs, decltype(&std::free)> mounts(buffer, &std::free);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(mounts.get()[0].f_mntonname, "/");
    EXPECT_STREQ(mounts.get()[0].f_mntfromname, "/dev/disk3s1s1");
    EXPECT_EQ(std::strlen(mounts.get()[1].f_mntonname), MAXPATHLEN - 1);
    EXPECT_STREQ(mounts.get()[2].f_fstypename, "smbfs");
    disks.unmount("/Volumes/share");
    disks.failMountList(true);
    EXPECT_EQ(getmntinfo_r_np(&buffer, MNT_NOWAIT), 0);
    EXPECT_EQ(buffer, nullptr);
    // Both calls count, the failed one included.
    EXPECT_EQ(disks.mountListReads(), 2);
}
