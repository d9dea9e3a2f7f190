#pragma once

// Bringing one window of another application to the front and giving it focus, by
// process and window number, through the window server's private process calls.

#include <array>
#include <cstdint>

#include "Platform/Dispatch/Once.h"
#include "Platform/WindowServer/ProcessFocus.h"

namespace corvalen {

// The private calls, each looked up once, on first use, from any thread. A framework
// that fails to open is not tried again.
class FocusSymbols {
public:
    SymbolHandle skyLight();
    SetFrontProcessFunction setFrontProcess();
    PostEventRecordFunction postEventRecord();
    GetProcessForPIDFunction processForPID();

private:
    template <class T>
    struct Lazy {
        DispatchOnce once;
        T value = nullptr;
    };
    template <class T, class Resolve>
    static T get(Lazy<T>& lazy, Resolve resolve);
    // A symbol of the SkyLight framework; null when the framework or the symbol is missing.
    template <class Function>
    Function fromSkyLight(const char* name);

    Lazy<SymbolHandle> skyLight_;
    Lazy<SetFrontProcessFunction> setFrontProcess_;
    Lazy<PostEventRecordFunction> postEventRecord_;
    Lazy<GetProcessForPIDFunction> processForPID_;
};

struct WindowFocus {
    static constexpr size_t recordLength = 248;
    static constexpr uint32_t frontProcessOptions = 0x200;

    // True once the window server took the process and window to the front.
    static bool focus(int32_t pid, uint32_t windowID);
    // The same with symbols of the caller's own, so tests can start from nothing resolved.
    static bool focus(FocusSymbols& symbols, int32_t pid, uint32_t windowID);

    // The event record that makes `windowID` key; `sequence` is 1 for the first post, 2
    // for the second.
    static std::array<uint8_t, recordLength> eventRecord(uint32_t windowID, uint8_t sequence);

    // The process-wide symbols `focus(pid:windowID:)` uses.
    static FocusSymbols& symbols();
};

}  // namespace corvalen
