/*
 * Makes a window record stamped with media-clock now; the opening frame serves as both frame and
 * openedSize.
 */
#include "CorvalenWM/ManagedWindow.h"

#include "Platform/Clock.h"

namespace corvalen {

ManagedWindow::ManagedWindow(std::shared_ptr<WindowHandle> window, CGRect opened)
    : handle(std::move(window)), frame(opened), seenAt(CACurrentMediaTime()), openedSize(opened.size) {}

}  // namespace corvalen
