/*
 * Answers the private process look-ups from a table of its own. dynamicOpen hands out the one
 * framework the table holds, and dynamicSymbol hands out that framework's functions, or
 * GetProcessForPID from the default scope. Both give null for any name the desktop state lists as
 * missing. Each of the three handed-out functions takes the desktop lock, records the call and its
 * result in focusCalls, and answers 0 on success.
 */
#include "Platform/WindowServer/ProcessFocus.h"

#include <cstring>
#include <mutex>
#include <string>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

namespace {

using desktop::App;
using desktop::State;

constexpr int32_t procNotFound = -600;
constexpr size_t eventRecordLength = 248;

// Succeeds only for a running app and a non-null psn. The serial number is 0 high and psnBase plus
// the pid low, so pid 42 gives psnBase + 42. A failed look-up leaves *psn untouched.
int32_t getProcessForPID(int32_t pid, ProcessSerialNumber* psn) {
    desktop::Locked locked;
    State& s = *locked;
    App* app = s.app(pid);
    int32_t result = app && app->running && psn ? 0 : procNotFound;
    if (result == 0) *psn = {0, desktop::psnBase + static_cast<uint32_t>(pid)};
    s.focusCalls.push_back({.kind = FocusCallKind::processForPID, .pid = pid, .result = result});
    return result;
}

// Brings the process forward; a window it owns also comes to the front and takes focus,
// one it does not own is passed over.
int32_t setFrontProcess(const ProcessSerialNumber* psn, uint32_t windowID, uint32_t options) {
    // Holding the shared_ptr keeps the state alive after the lock scope closes, through
    // deliverOutbox below.
    const std::shared_ptr<State> held = desktop::current();
    State& s = *held;
    {
        std::lock_guard lock(s.mutex);
        App* app = s.app(psn);
        // An unknown process answers procNotFound. A known one answers whatever
        // frontProcessRefusal holds, so a nonzero value there refuses the call after it is
        // recorded and before anything is activated.
        int32_t result = !app ? procNotFound : s.frontProcessRefusal;
        s.focusCalls.push_back({.kind = FocusCallKind::setFrontProcess,
                                .pid = app ? app->pid : 0,
                                .window = windowID,
                                .options = options,
                                .result = result});
        if (result != 0) return result;
        s.activate(*app);
        desktop::Window* window = s.windowNumbered(windowID);
        if (window && window->open && window->pid == app->pid) s.raiseAndFocus(*window);
    }
    // Runs after the lock_guard's scope ends, so the mutex is not held while the outbox goes out.
    desktop::deliverOutbox(s);
    return 0;
}

// Only records the call; nothing is delivered. A non-null record is read as eventRecordLength
// bytes, so the caller's buffer must be at least that long. The window number is copied from
// offset 0x3c with memcpy, which needs no alignment. The result depends only on whether the
// process is known, not whether it runs.
int32_t postEventRecord(const ProcessSerialNumber* psn, const uint8_t* record) {
    desktop::Locked locked;
    State& s = *locked;
    App* app = s.app(psn);
    std::vector<uint8_t> bytes;
    if (record) bytes.assign(record, record + eventRecordLength);
    uint32_t window = 0;
    if (record) std::memcpy(&window, record + 0x3c, sizeof window);
    s.focusCalls.push_back({.kind = FocusCallKind::postEventRecord,
                            .pid = app ? app->pid : 0,
                            .window = window,
                            .record = std::move(bytes),
                            .result = app ? 0 : procNotFound});
    return app ? 0 : procNotFound;
}

// Every framework the table knows and the symbols it exports.
struct Framework {
    const char* path;
    // symbols[i] is exported as functions[i], so the two arrays must stay in step.
    const char* symbols[2];
    void* functions[2];
};

const Framework skyLight{
    skyLightPath,
    {"_SLPSSetFrontProcessWithOptions", "SLPSPostEventRecordTo"},
    {reinterpret_cast<void*>(&setFrontProcess), reinterpret_cast<void*>(&postEventRecord)}};

// Whether the desktop stripped the name from one of the table's sets.
bool isMissing(std::set<std::string> State::*stripped, const char* name) {
    desktop::Locked locked;
    State& s = *locked;
    // The member pointer picks the set, so this one helper serves both missingFrameworks and
    // missingSymbols.
    return (s.*stripped).contains(name);
}

}  // namespace

// The mode is ignored. Only an exact match of skyLightPath opens, and the handle is the table's
// own address, which dynamicSymbol compares against.
SymbolHandle dynamicOpen(const char* path, int) {
    if (!path || std::strcmp(path, skyLight.path) != 0 || isMissing(&State::missingFrameworks, path))
        return nullptr;
    return const_cast<Framework*>(&skyLight);
}

void* dynamicSymbol(SymbolHandle handle, const char* name) {
    // A stripped name is refused for every handle, the default scope included.
    if (!handle || !name || isMissing(&State::missingSymbols, name)) return nullptr;
    if (handle == defaultSymbolScope())
        return std::strcmp(name, "GetProcessForPID") == 0 ? reinterpret_cast<void*>(&getProcessForPID)
                                                          : nullptr;
    if (handle != &skyLight) return nullptr;
    // Linear search over the names; a match answers the function at the same index.
    for (size_t i = 0; i < std::size(skyLight.symbols); ++i)
        if (std::strcmp(name, skyLight.symbols[i]) == 0) return skyLight.functions[i];
    return nullptr;
}

}  // namespace corvalen
