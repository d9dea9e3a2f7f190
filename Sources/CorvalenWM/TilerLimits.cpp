#include "CorvalenWM/Tiler.h"

#include "Platform/Darwin/Sysctl.h"
#include "Platform/Dispatch/Locks.h"

namespace corvalen {

namespace {

// The boot time read, shared by every thread that asks.
OSAllocatedUnfairLock<std::optional<double>>& bootTimeRead() {
    static OSAllocatedUnfairLock<std::optional<double>> read;
    return read;
}

}  // namespace

double Tiler::bootTime() {
    return bootTimeRead().withLock([](std::optional<double>& read) {
        if (!read) {
            // A failed call leaves the value at 0, which saving and loading compare like any other.
            timeval boot{};
            size_t length = sizeof boot;
            sysctlbyname("kern.boottime", &boot, &length, nullptr, 0);
            read = static_cast<double>(boot.tv_sec);
        }
        return *read;
    });
}

void Tiler::resetBootTime() {
    bootTimeRead().withLock([](std::optional<double>& read) { read.reset(); });
}

void Tiler::learnLimits(uint32_t, CGRect) {}

void Tiler::reconsiderColumn(uint32_t) {}

}  // namespace corvalen
