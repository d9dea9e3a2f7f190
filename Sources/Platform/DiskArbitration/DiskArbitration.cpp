/*
 * Answers the mount-list and disk-arbitration calls from the installed disks::State, and each call
 * holds that state's mutex while it reads it. getmntinfo_r_np copies the mount list into a new
 * array of statfs. A session keeps a reference to the state it was made under, a disk keeps its
 * session and BSD name, and DADiskCopyDescription reaches the state through that chain. Failure
 * flags in the state make a call answer null or 0, and counters record every mount-list read and
 * disk request.
 */
#include "Platform/DiskArbitration/DiskArbitration.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/DiskArbitration/DiskState.h"
#include "Platform/Foundation/Installed.h"

namespace corvalen {

namespace {

// Copies at most size - 1 bytes and always ends with a NUL, so a 20-character type name in the
// 16-byte field keeps 15 characters; size must be nonzero.
void copyName(char* field, std::size_t size, const std::string& name) {
    const std::size_t length = std::min(name.size(), size - 1);
    std::memcpy(field, name.data(), length);
    field[length] = '\0';
}

}  // namespace

int getmntinfo_r_np(statfs** buffer, int) {
    if (!buffer) return 0;
    *buffer = nullptr;
    auto state = InstalledState<disks::State>::current();
    std::lock_guard lock(state->mutex);
    // Counted before the failure checks, so failed and empty reads count too.
    ++state->mountListReads;
    // An empty mount list answers 0 with a null buffer, the same as a failure.
    if (state->mountListFails || state->mounts.empty()) return 0;
    // calloc zeroes each entry, so f_flags stays 0 and the unused bytes of every name stay NUL.
    auto* entries = static_cast<statfs*>(std::calloc(state->mounts.size(), sizeof(statfs)));
    if (!entries) return 0;
    for (std::size_t index = 0; index < state->mounts.size(); ++index) {
        const disks::Mount& mount = state->mounts[index];
        copyName(entries[index].f_fstypename, MFSTYPENAMELEN, mount.type);
        copyName(entries[index].f_mntonname, MAXPATHLEN, mount.on);
        copyName(entries[index].f_mntfromname, MAXPATHLEN, mount.from);
    }
    *buffer = entries;
    return static_cast<int>(state->mounts.size());
}

DASessionRef DASessionCreate(CFAllocatorRef) {
    auto state = InstalledState<disks::State>::current();
    std::lock_guard lock(state->mutex);
    // The session never touches the allocator; only the sessionsFail flag decides a null answer.
    if (state->sessionsFail) return nullptr;
    return std::make_shared<const DASession>(state);
}

DADiskRef DADiskCreateFromBSDName(CFAllocatorRef, const DASessionRef& session, const char* name) {
    if (!session || !name) return nullptr;
    disks::State& state = *session->service();
    std::lock_guard lock(state.mutex);
    ++state.diskRequests;
    // The request is counted even when an empty or failing name is refused.
    if (*name == '\0' || state.failingDisks.contains(name)) return nullptr;
    return std::make_shared<const DADisk>(session, name);
}

CFTypeRef DADiskCopyDescription(const DADiskRef& disk) {
    if (!disk) return nullptr;
    disks::State& state = *disk->session()->service();
    std::lock_guard lock(state.mutex);
    // Descriptions are keyed by the disk's BSD name alone, so any disk made under a session whose
    // state holds that name finds it.
    auto found = state.descriptions.find(disk->bsdName());
    if (found == state.descriptions.end()) return nullptr;
    return found->second;
}

}  // namespace corvalen
