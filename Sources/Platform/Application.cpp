#include "Platform/Application.h"

#include "Platform/Dispatch/Executor.h"
#include "Platform/Foundation/DefaultsStore.h"
#include "Platform/Log/LogStore.h"

namespace corvalen {

void setUpPlatformForApplication() {
    // The executor made on first use is a real one whose main thread is the caller.
    Executor::current();
    DefaultsStore::install(DefaultsStore::inFolder(DefaultsStore::applicationFolder()));
    LogStore::shared().echoToStandardError();
}

}  // namespace corvalen
