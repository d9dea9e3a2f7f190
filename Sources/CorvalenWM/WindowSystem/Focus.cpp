/*
 * Brings a process and one of its windows to the front through three private calls, each resolved
 * lazily once per FocusSymbols: two from the SkyLight framework and one from the default symbol
 * scope. focus() needs all three, turns the pid into a process serial number, fronts the process
 * with the window, then posts two event records built by eventRecord(). A missing symbol or a
 * nonzero status from the first two calls returns false.
 */
#include "CorvalenWM/Focus.h"

namespace corvalen {

template <class T, class Resolve>
T FocusSymbols::get(Lazy<T>& lazy, Resolve resolve) {
    // The once-token runs resolve at most once per Lazy even with concurrent callers; a null
    // result is stored and returned from then on, so a failed lookup is not tried again.
    lazy.once.perform([&] { lazy.value = resolve(); });
    return lazy.value;
}

template <class Function>
Function FocusSymbols::fromSkyLight(const char* name) {
    SymbolHandle framework = skyLight();
    // With the framework unopened, every symbol from it is null and dynamicSymbol is not called.
    return framework ? reinterpret_cast<Function>(dynamicSymbol(framework, name)) : nullptr;
}

SymbolHandle FocusSymbols::skyLight() {
    return get(skyLight_, [] { return dynamicOpen(skyLightPath, 1); });
}

SetFrontProcessFunction FocusSymbols::setFrontProcess() {
    return get(setFrontProcess_,
               [this] { return fromSkyLight<SetFrontProcessFunction>("_SLPSSetFrontProcessWithOptions"); });
}

PostEventRecordFunction FocusSymbols::postEventRecord() {
    return get(postEventRecord_,
               [this] { return fromSkyLight<PostEventRecordFunction>("SLPSPostEventRecordTo"); });
}

GetProcessForPIDFunction FocusSymbols::processForPID() {
    return get(processForPID_, [] {
        return reinterpret_cast<GetProcessForPIDFunction>(
            dynamicSymbol(defaultSymbolScope(), "GetProcessForPID"));
    });
}

FocusSymbols& WindowFocus::symbols() {
    static FocusSymbols shared;
    return shared;
}

bool WindowFocus::focus(int32_t pid, uint32_t windowID) { return focus(symbols(), pid, windowID); }

bool WindowFocus::focus(FocusSymbols& symbols, int32_t pid, uint32_t windowID) {
    SetFrontProcessFunction setFrontProcess = symbols.setFrontProcess();
    if (!setFrontProcess) return false;
    PostEventRecordFunction postEventRecord = symbols.postEventRecord();
    if (!postEventRecord) return false;
    GetProcessForPIDFunction processForPID = symbols.processForPID();
    if (!processForPID) return false;

    ProcessSerialNumber psn{};
    if (processForPID(pid, &psn) != 0) return false;
    if (setFrontProcess(&psn, windowID, frontProcessOptions) != 0) return false;
    // The window server wants both halves of a key-window event before it moves focus.
    for (uint8_t sequence : {uint8_t{1}, uint8_t{2}}) {
        auto record = eventRecord(windowID, sequence);
        // The post's status is not read; once both records are posted focus reports true.
        postEventRecord(&psn, record.data());
    }
    return true;
}

std::array<uint8_t, WindowFocus::recordLength> WindowFocus::eventRecord(uint32_t windowID, uint8_t sequence) {
    std::array<uint8_t, recordLength> record{};
    // recordLength is 248, which fits in the one byte written here.
    record[0x04] = recordLength;
    record[0x08] = sequence;
    for (size_t i = 0x20; i < 0x30; ++i) record[i] = 0xff;
    record[0x3a] = 0x10;
    // The window number goes in low byte first at 0x3c to 0x3f: 0x12345678 gives 0x78, 0x56, 0x34,
    // 0x12.
    for (size_t i = 0; i < 4; ++i) record[0x3c + i] = static_cast<uint8_t>(windowID >> (8 * i));
    return record;
}

}  // namespace corvalen
