#pragma once

// TEST CONTROL: not for application code.
//
// Everything a test of the application's code needs from the stand-in, in one
// object: deterministic dispatch, fresh in-memory user defaults, an empty log and a
// fresh temporary home folder, removed afterwards.
//
//     TestPlatform platform;
//     ... platform.dispatch.runUntilIdle(); platform.log.messages("tiler") ...

#include "Platform/Controls/DeterministicDispatch.h"
#include "Platform/Controls/Home.h"
#include "Platform/Controls/MemoryDefaults.h"
#include "Platform/Controls/RecordedLog.h"

namespace corvalen {

struct TestPlatform {
    DeterministicDispatch dispatch;
    MemoryDefaults defaults;
    RecordedLog log;
    TemporaryHome home;
};

}  // namespace corvalen
