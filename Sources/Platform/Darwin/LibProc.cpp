/*
 * Answers the libproc calls from a snapshot of the simulated desktop. On each call, table() builds
 * a pid-sorted list of live processes with their resolved executable paths, and proc_listallpids
 * and proc_pidpath read only that list. Each call takes the desktop lock afresh, so two calls may
 * see different tables.
 */
#include "Platform/Darwin/LibProc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Desktop/DesktopState.h"
#include "Platform/Foundation/Bundle.h"

namespace corvalen {

namespace {

using Table = std::vector<std::pair<int32_t, std::optional<std::string>>>;

// Every process alive now, by identifier: the running applications, the system's own
// process (its executable the program's bundle's, unless it is an application of the
// desktop) and the added ones within their times.
Table table() {
    // Read once, so every added process is judged against the same instant; an entry is alive over
    // the half-open span from startsAt up to endsAt.
    const double now = CACurrentMediaTime();
    std::optional<std::string> ownExecutable = NSBundle::mainBundle().executablePath();
    Table processes;
    desktop::Locked locked(desktop::settled());
    const desktop::State& s = *locked;
    for (const auto& [pid, app] : s.apps)
        if (app.running) processes.emplace_back(pid, s.executableOf(app));
    // The own pid is added from the bundle only when the desktop does not already list it as a
    // running application, so it appears once; a pid of 0 or less adds nothing.
    const desktop::App* ownApp = s.apps.contains(s.ownPid) ? &s.apps.at(s.ownPid) : nullptr;
    if (s.ownPid > 0 && !(ownApp && ownApp->running)) processes.emplace_back(s.ownPid, ownExecutable);
    for (const desktop::ProcessEntry& entry : s.processes)
        if (entry.startsAt <= now && now < entry.endsAt) processes.emplace_back(entry.pid, entry.path);
    // The kernel knows each executable by where it really is.
    for (auto& [pid, path] : processes)
        if (path) path = s.files.tree.resolveAsFarAsPossible(*path);
    std::ranges::sort(processes, {}, &Table::value_type::first);
    return processes;
}

}  // namespace

int proc_listallpids(void* buffer, int buffersize) {
    const Table processes = table();
    if (!buffer) return static_cast<int>(processes.size());
    // A negative size counts as no room; for example, 10 bytes with 4-byte ints fits 2 pids.
    const auto room = static_cast<size_t>(std::max(buffersize, 0)) / sizeof(int);
    const size_t count = std::min(room, processes.size());
    auto* pids = static_cast<int*>(buffer);
    for (size_t i = 0; i < count; ++i) pids[i] = processes[i].first;
    return static_cast<int>(count);
}

int proc_pidpath(int pid, void* buffer, uint32_t buffersize) {
    const Table processes = table();
    auto found = std::ranges::find(processes, pid, &Table::value_type::first);
    if (found == processes.end() || !found->second) {
        errno = ESRCH;
        return 0;
    }
    const std::string& path = *found->second;
    // A path of n characters needs n+1 bytes for its zero, and buffers under PROC_PIDPATHINFO_SIZE
    // are refused even when the path would fit.
    if (!buffer || buffersize < PROC_PIDPATHINFO_SIZE || path.size() + 1 > buffersize) {
        errno = ENOMEM;
        return 0;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
}

}  // namespace corvalen
