#pragma once

// The update framework's standard controller, as far as the application uses it:
// made at start, with or without starting its updater and its delegates, and
// asked to check for updates ("checkForUpdates:"). What the framework then looks
// for and shows lies outside the system: the stand-in records every call in
// order, for the control Controls/UpdateFramework.h to read back.

#include <memory>
#include <string_view>

#include "Platform/Foundation/Object.h"

namespace corvalen {

class SPUUpdaterDelegate {
public:
    virtual ~SPUUpdaterDelegate() = default;
};

class SPUStandardUserDriverDelegate {
public:
    virtual ~SPUStandardUserDriverDelegate() = default;
};

class SPUStandardUpdaterController : public NSObject {
public:
    // Null delegates are none.
    static std::shared_ptr<SPUStandardUpdaterController> make(
        bool startingUpdater, const std::shared_ptr<SPUUpdaterDelegate>& updaterDelegate,
        const std::shared_ptr<SPUStandardUserDriverDelegate>& userDriverDelegate);
    SPUStandardUpdaterController(bool startingUpdater,
                                 const std::shared_ptr<SPUUpdaterDelegate>& updaterDelegate,
                                 const std::shared_ptr<SPUStandardUserDriverDelegate>& userDriverDelegate);

    // Starts the updater, once.
    void startUpdater();
    bool isUpdaterStarted() const { return isStarted_; }
    void checkForUpdates(NSObject* sender);
    ActionMethod actionMethod(std::string_view selector) override;

    // Held weakly, as the framework holds them.
    std::weak_ptr<SPUUpdaterDelegate> updaterDelegate;
    std::weak_ptr<SPUStandardUserDriverDelegate> userDriverDelegate;

private:
    bool isStarted_ = false;
};

}  // namespace corvalen
