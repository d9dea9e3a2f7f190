/*
 * Stands in for the update framework's controller by appending one text line per call to the
 * installed updates state. Construction records its arguments, then starts the updater when asked.
 * The "checkForUpdates:" action reaches checkForUpdates through actionMethod.
 */
#include "Platform/Updates/StandardUpdaterController.h"

#include "Platform/Foundation/Installed.h"
#include "Platform/Updates/UpdatesState.h"

namespace corvalen {

// Each call takes the currently installed state under its lock, so the lines appear in the order
// the calls took the lock.
void updates::record(std::string call) {
    auto state = InstalledState<State>::current();
    std::lock_guard lock(state->mutex);
    state->calls.push_back(std::move(call));
}

std::shared_ptr<SPUStandardUpdaterController> SPUStandardUpdaterController::make(
    bool startingUpdater, const std::shared_ptr<SPUUpdaterDelegate>& updaterDelegate,
    const std::shared_ptr<SPUStandardUserDriverDelegate>& userDriverDelegate) {
    return std::make_shared<SPUStandardUpdaterController>(startingUpdater, updaterDelegate,
                                                          userDriverDelegate);
}

SPUStandardUpdaterController::SPUStandardUpdaterController(
    bool startingUpdater, const std::shared_ptr<SPUUpdaterDelegate>& updater,
    const std::shared_ptr<SPUStandardUserDriverDelegate>& userDriver)
    : updaterDelegate(updater), userDriverDelegate(userDriver) {
    // Delegates are recorded only as present or absent. For example, make(true, delegate, nullptr)
    // records "init(startingUpdater: true, updaterDelegate: a delegate, userDriverDelegate: nil)"
    // followed by "startUpdater".
    auto name = [](bool present) { return present ? "a delegate" : "nil"; };
    updates::record(std::string("init(startingUpdater: ") + (startingUpdater ? "true" : "false") +
                    ", updaterDelegate: " + name(updater != nullptr) +
                    ", userDriverDelegate: " + name(userDriver != nullptr) + ")");
    // The init line is recorded before this, so the start always follows it.
    if (startingUpdater) startUpdater();
}

void SPUStandardUpdaterController::startUpdater() {
    // A second start records nothing.
    if (isStarted_) return;
    isStarted_ = true;
    updates::record("startUpdater");
}

void SPUStandardUpdaterController::checkForUpdates(NSObject* sender) {
    updates::record(sender ? "checkForUpdates: from a sender" : "checkForUpdates: without a sender");
}

ActionMethod SPUStandardUpdaterController::actionMethod(std::string_view selector) {
    // The closure captures the raw this, so it is valid only while the controller lives. Other
    // selectors fall back to the base class.
    if (selector == "checkForUpdates:") return [this](NSObject* sender) { checkForUpdates(sender); };
    return NSObject::actionMethod(selector);
}

}  // namespace corvalen
