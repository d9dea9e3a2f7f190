#pragma once

// The Mission Control watcher. While Mission Control, App Exposé or Show Desktop is on
// screen the system moves and hides other applications' windows; the Dock announces
// each overview through Accessibility notifications, so the watcher knows when one is
// up (the tiler must not take those moves for the user's) and calls back once it is
// over, so the tiler can read every window afresh. Made through make(): its scheduled
// end holds it weakly. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvalenWM/PendingWork.h"
#include "Platform/AX/Accessibility.h"

namespace corvalen {

class DockOverview : public std::enable_shared_from_this<DockOverview> {
public:
    // The Dock's notifications, in the order they are subscribed; every one but the
    // exit says an overview is shown.
    static constexpr std::string_view exitNotification = "AXExposeExit";
    static constexpr std::array<std::string_view, 4> notifications = {
        "AXExposeShowAllWindows", "AXExposeShowFrontWindows", "AXExposeShowDesktop", exitNotification};
    // How long after an exit the overview counts as over, unless another one begins.
    static constexpr double endDelay = 0.4;
    // An overview whose exit never came stops counting this long after it began.
    static constexpr double longestOverview = 180;

    static std::shared_ptr<DockOverview> make();
    // Detaches, so that no late notification or scheduled end reaches a gone watcher.
    ~DockOverview();
    DockOverview(const DockOverview&) = delete;
    DockOverview& operator=(const DockOverview&) = delete;

    // Called on the main thread once an overview is over.
    std::function<void()> onEnd;

    // Starts watching the Dock that runs now; nothing changes while it already watches
    // that very process, or when no Dock runs.
    void attach();
    // Stops watching and forgets any overview in progress, without calling onEnd.
    void detach();

    // When the latest shown notification of the overview in progress arrived (seconds
    // of the media clock); none when no overview is up.
    std::optional<double> since() const { return since_; }
    // Whether an overview is up, counting one for at most 180 s after its latest sign.
    bool isShowing() const;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    explicit DockOverview(Token) {}

private:
    static void overviewCallback(const AXObserver& observer, const AXUIElement& element,
                                 const std::string& notification, void* context);
    void received(const std::string& notification);
    void end();

    std::optional<AXObserver> observer_;
    int32_t pid_ = 0;
    std::optional<double> since_;
    PendingWork ending_;
};

}  // namespace corvalen
