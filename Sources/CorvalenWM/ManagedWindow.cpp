/*
 * Starts tracking a window with its handle and frame, the time it was first seen and the size it
 * opened with.
 */
#include "CorvalenWM/ManagedWindow.h"

#include "Platform/Clock.h"

namespace corvalen {

ManagedWindow::ManagedWindow(std::shared_ptr<WindowHandle> handle, CGRect frame)
    : handle(std::move(handle)), frame(frame), seenAt(CACurrentMediaTime()), openedSize(frame.size) {}

}  // namespace corvalen
