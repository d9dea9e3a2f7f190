// The simulated Mac's processes and the system's own process: the kernel's table,
// applications that quit at a time of the test's choosing, the environment and the
// user, and notices other processes post.

#include <algorithm>
#include <mutex>

#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

int32_t Desktop::addProcess(ProcessSpec setup) {
    std::lock_guard lock(state_->mutex);
    auto& s = *state_;
    const int32_t pid = setup.pid.value_or(s.nextPid);
    s.nextPid = std::max(s.nextPid, pid + 1);
    desktop::ProcessEntry entry{.pid = pid, .path = std::move(setup.path)};
    if (setup.startsAt) entry.startsAt = *setup.startsAt;
    if (setup.endsAt) entry.endsAt = *setup.endsAt;
    s.processes.push_back(std::move(entry));
    return pid;
}

void Desktop::quitAt(int32_t pid, double time) {
    {
        std::lock_guard lock(state_->mutex);
        desktop::App* app = state_->app(pid);
        if (!app || !app->running) return;
        state_->scheduleQuit(*app, time);
        state_->settleQuits(CACurrentMediaTime());
    }
    flush();
}

void Desktop::setEnvironment(std::string name, std::optional<std::string> value) {
    std::lock_guard lock(state_->mutex);
    auto& environment = state_->context.environment;
    if (value)
        environment[std::move(name)] = std::move(*value);
    else
        environment.erase(name);
}

void Desktop::setUserID(uint32_t uid) {
    std::lock_guard lock(state_->mutex);
    state_->context.uid = uid;
}

void Desktop::postDistributedNotification(std::string name, CFTypeRef object) {
    {
        std::lock_guard lock(state_->mutex);
        state_->postNotice(desktop::Center::distributed,
                           {.name = std::move(name), .object = std::move(object)});
    }
    flush();
}

}  // namespace corvalen
