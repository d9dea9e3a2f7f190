#pragma once

// The simulated disks' state, shared by their control and the calls. Application
// code never includes this header.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/CFType.h"

namespace corvalen::disks {

struct Mount {
    std::string from;
    std::string on;
    std::string type;
};

struct State {
    std::mutex mutex;
    std::vector<Mount> mounts = {{"/dev/disk3s1s1", "/", "apfs"}};
    std::map<std::string, CFTypeRef::Dictionary> descriptions = {};  // by BSD name
    bool mountListFails = false;
    bool sessionsFail = false;
    std::set<std::string> failingDisks = {};
    int mountListReads = 0;
    int diskRequests = 0;
};

}  // namespace corvalen::disks
