#pragma once

// TEST CONTROL: not for application code.
//
// The screen-capture service behind ScreenCapture/ScreenCaptureKit.h, installed for
// the life of the object (the newest one alive is in force; without one the user
// has not allowed Screen Recording). Captures read the windows of the current
// simulated desktop (Controls/Desktop.h).
//
//     ScreenCapture capture;
//     capture.setAllowed(true);
//     capture.setCaptureDelay(window, 0.2);       // its picture comes 0.2 s late
//     capture.failCapture(other);                 // its capture answers an error
//     ... capture.captures()[0].width, capture.accessRequests() ...

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Installed.h"
#include "Platform/ScreenCapture/CaptureState.h"

namespace corvalen {

class ScreenCapture {
public:
    ScreenCapture();
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // The user's Screen Recording permission.
    void setAllowed(bool allowed);
    // How often the system was asked to prompt for it.
    int accessRequests() const;
    // How often the shareable content was asked for.
    int contentRequests() const;
    // Makes the shareable-content call fail with this description (none: it works again).
    void failContent(std::optional<std::string> description);
    void failCapture(uint32_t window, bool fails = true);
    // Seconds between a capture of the window and its answer (0 at first).
    void setCaptureDelay(uint32_t window, double seconds);
    std::vector<CaptureRecord> captures() const;

private:
    StateInstallation<capture::State> installation;
};

}  // namespace corvalen
