#pragma once

// The window server's private process calls, found at run time the way a Mac finds
// them in its private frameworks: open a framework by path, look a symbol up by name.
// Here both look-ups go to the stand-in's own table, which the simulated desktop can
// strip of any framework or symbol.

#include <cstdint>

namespace corvalen {

using SymbolHandle = void*;

// The handle that searches the process's default symbol scope.
inline SymbolHandle defaultSymbolScope() { return reinterpret_cast<SymbolHandle>(intptr_t{-2}); }

// Opens a framework by path; null when there is none. `mode` 1 binds lazily.
SymbolHandle dynamicOpen(const char* path, int mode);
// A symbol of an opened framework, or of the default scope; null when missing.
void* dynamicSymbol(SymbolHandle handle, const char* name);

struct ProcessSerialNumber {
    uint32_t highLongOfPSN = 0;
    uint32_t lowLongOfPSN = 0;
};

// The calls the table hands out, with the signatures a caller casts the symbols to.
// 0 is success.
using GetProcessForPIDFunction = int32_t (*)(int32_t pid, ProcessSerialNumber* psn);
using SetFrontProcessFunction = int32_t (*)(const ProcessSerialNumber* psn, uint32_t windowID,
                                            uint32_t options);
using PostEventRecordFunction = int32_t (*)(const ProcessSerialNumber* psn, const uint8_t* record);

inline constexpr const char* skyLightPath = "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";

}  // namespace corvalen
