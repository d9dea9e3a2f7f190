#include "Platform/Application.h"

#include "Platform/Dispatch/Executor.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DefaultsStore.h"
#include "Platform/Log/LogStore.h"

namespace corvalen {

void setUpPlatformForApplication(const std::string& bundleIdentifier, const std::string& folderName) {
    // The executor made on first use is a real one whose main thread is the caller.
    Executor::current();
    setMainBundleIdentifier(bundleIdentifier);
    DefaultsStore::install(DefaultsStore::inFolder(DefaultsStore::applicationFolder(folderName)));
    LogStore::shared().echoToStandardError();
}

}  // namespace corvalen
