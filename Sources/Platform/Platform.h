#pragma once

// The stand-in for the platform services, as application code sees them. The test
// controls (driving the deterministic executor, reading the log back, in-memory
// defaults, the simulated desktop, disks, programs, screen capture, pointer, menus,
// appearance, system identity and update framework) live apart, in
// Platform/Controls/.

#include "Platform/AX/AXError.h"
#include "Platform/AX/AXValue.h"
#include "Platform/AX/Accessibility.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Clock.h"
#include "Platform/DiskArbitration/DiskArbitration.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Dispatch/DispatchSource.h"
#include "Platform/Dispatch/DispatchTime.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Locks.h"
#include "Platform/Dispatch/Once.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Dispatch/Thread.h"
#include "Platform/Dispatch/Timer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CFType.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/GeometryStrings.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SysctlByName.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Log/LogStore.h"
#include "Platform/Log/Logger.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"
#include "Platform/Updates/StandardUpdaterController.h"
#include "Platform/WindowServer/ProcessFocus.h"
#include "Platform/WindowServer/WindowServer.h"
