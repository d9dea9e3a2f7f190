/*
 * Each control call takes the installed capture state's mutex and reads or writes one field of it,
 * so the test's settings and the service's counters and records meet in that one shared state.
 */
#include "Platform/Controls/ScreenCapture.h"

#include "Platform/ScreenCapture/CaptureState.h"

namespace corvalen {

ScreenCapture::ScreenCapture() = default;
ScreenCapture::~ScreenCapture() = default;

void ScreenCapture::setAllowed(bool allowed) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().allowed = allowed;
}

int ScreenCapture::accessRequests() const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().accessRequests;
}

int ScreenCapture::contentRequests() const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().contentRequests;
}

void ScreenCapture::failContent(std::optional<std::string> description) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().contentFailure = std::move(description);
}

// Failing windows form a set, so marking a window twice or clearing one never marked changes
// nothing.
void ScreenCapture::failCapture(uint32_t window, bool fails) {
    std::lock_guard lock(installation.state().mutex);
    if (fails)
        installation.state().failingWindows.insert(window);
    else
        installation.state().failingWindows.erase(window);
}

// A later call for the same window replaces its delay; no call removes an entry.
void ScreenCapture::setCaptureDelay(uint32_t window, double seconds) {
    std::lock_guard lock(installation.state().mutex);
    installation.state().delays[window] = seconds;
}

// Returns a copy made under the lock, so the test can read it while further captures are recorded.
std::vector<CaptureRecord> ScreenCapture::captures() const {
    std::lock_guard lock(installation.state().mutex);
    return installation.state().captures;
}

}  // namespace corvalen
