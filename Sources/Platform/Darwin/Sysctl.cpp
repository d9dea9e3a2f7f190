/*
 * Answers sysctlbyname from the locked desktop's machine record. valueOf renders a known name into
 * the bytes the kernel would hand out, and sysctlbyname applies the size-query and copy protocol
 * to those bytes. Any request carrying a new value is refused.
 */
#include "Platform/Darwin/Sysctl.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

namespace {

std::vector<uint8_t> bytesOf(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    return {first, first + size};
}

std::vector<uint8_t> text(const std::string& value) { return bytesOf(value.c_str(), value.size() + 1); }

// The value of a name as the kernel hands it out; none for a name it does not know.
std::optional<std::vector<uint8_t>> valueOf(const desktop::Machine& machine, const std::string& name) {
    // A name marked as failing answers as an unknown one does, with ENOENT.
    if (machine.failing.contains(name)) return std::nullopt;
    if (name == "kern.boottime") {
        // Rounded to whole microseconds, then split; for example, 12.5 s gives tv_sec 12 and
        // tv_usec 500000.
        const int64_t microseconds = std::llround(machine.bootTime * 1e6);
        timeval boot;
        boot.tv_sec = microseconds / 1'000'000;
        boot.tv_usec = static_cast<int32_t>(microseconds % 1'000'000);
        std::vector<uint8_t> bytes(sizeof boot, 0);  // the padding is zero
        std::memcpy(bytes.data(), &boot.tv_sec, sizeof boot.tv_sec);
        std::memcpy(bytes.data() + sizeof boot.tv_sec, &boot.tv_usec, sizeof boot.tv_usec);
        return bytes;
    }
    if (name == "kern.osversion") return text(machine.osVersion);
    if (name == "hw.model") return text(machine.hardwareModel);
    return std::nullopt;
}

int fail(int code) {
    errno = code;
    return -1;
}

}  // namespace

int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, const void* newp, size_t) {
    if (!name) return fail(EINVAL);
    if (newp) return fail(EPERM);
    std::optional<std::vector<uint8_t>> value;
    {
        // The lock is released before anything is copied into the caller's buffer.
        desktop::Locked locked;
        value = valueOf(locked->machine, name);
    }
    if (!value) return fail(ENOENT);
    if (!oldlenp) return fail(EINVAL);
    // A null oldp is a size query: *oldlenp gets the bytes needed, including a text's terminating
    // zero.
    if (!oldp) {
        *oldlenp = value->size();
        return 0;
    }
    if (*oldlenp < value->size()) return fail(ENOMEM);
    std::memcpy(oldp, value->data(), value->size());
    *oldlenp = value->size();
    return 0;
}

}  // namespace corvalen
