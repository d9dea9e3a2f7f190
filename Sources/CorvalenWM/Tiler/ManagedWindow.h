#pragma once

// The tiler's record of one window it manages: its handle, where it is and where the
// tiler last asked it to be, and what the last reading said of it. Owned by the
// tiler's window table from the window's registration until it is forgotten; other
// code holds it for one operation at most. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CorvalenWM/Apps.h"
#include "Geometry/Geometry.h"

namespace corvalen {

class ManagedWindow {
public:
    // Seen now, with the size it opened with.
    ManagedWindow(std::shared_ptr<WindowHandle> window, CGRect opened);
    ManagedWindow(const ManagedWindow&) = delete;
    ManagedWindow& operator=(const ManagedWindow&) = delete;

    const std::shared_ptr<WindowHandle> handle;
    // Last known frame, global top-left coordinates.
    CGRect frame;
    // The tile relayout last asked for while shown, the parking spot while hidden;
    // none until relayout places the window, and cleared to have it sent again.
    std::optional<CGRect> target = std::nullopt;
    // Parked out of sight by the tiler: a window of another Workspace, or one the user hid.
    bool hidden = false;
    bool minimized = false;
    bool fullScreen = false;
    // When it last came back from the Dock, or was gathered from a display that went
    // (media-clock seconds): untiled, it is rescanned for a while after.
    double restoredAt = 0;
    bool standard = false;
    int tabs = 0;
    bool resizable = true;
    // The size it had when the animator last reported it settled.
    std::optional<CGSize> settledSize = std::nullopt;
    // When the record was made (media-clock seconds).
    double seenAt;
    // The size it opened with, which it gets back when it floats.
    CGSize openedSize;
    bool openedWhileRunning = false;
    std::optional<std::string> title = std::nullopt;

    uint32_t id() const { return handle->id; }
    const std::shared_ptr<AppHandle>& app() const { return handle->app; }
    // The target while there is one, else the frame: where the window is, or is going.
    CGRect targetOrFrame() const { return target.value_or(frame); }
};

}  // namespace corvalen
