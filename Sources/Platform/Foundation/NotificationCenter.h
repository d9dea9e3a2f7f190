#pragma once

// Notification centers: the application's default center, the distributed center that
// carries other processes' notices (the Dock's "com.apple.dock.prefchanged"), and the
// workspace's own (NSWorkspace::shared().notificationCenter()). An observer names a
// notification (empty for every one), an object (null for any) and the queue its block
// runs on.
//
// What the system posts (launches, quits, activations, Space and screen changes, the
// Dock's settings) reaches each observer on its queue, or on the main queue when it
// named none, in the order the changes happened. What the application posts itself
// runs the observers without a queue at once, on the posting thread. Every call is safe
// from any thread, and no block runs under a lock of the centers. A removed observer's
// block never runs again, not even for a delivery already on its way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/CFType.h"
#include "Platform/Foundation/OperationQueue.h"

namespace corvalen {

namespace desktop {
struct State;
}

// Which center a center is; for the stand-in's own code.
enum class NotificationCenterKind { application, workspace, distributed };

struct NSNotification {
    std::string name = {};
    CFTypeRef object = nullptr;
    CFTypeRef::Dictionary userInfo = {};
};

// What addObserver answers: the observation, until removeObserver ends it.
class NotificationToken {
public:
    friend bool operator==(const NotificationToken& a, const NotificationToken& b) {
        return a.id == b.id && a.center == b.center;
    }

private:
    friend class NotificationCenter;
    NotificationToken(uint64_t serial, NotificationCenterKind kind, std::weak_ptr<desktop::State> state)
        : id(serial), center(kind), owner(std::move(state)) {}
    uint64_t id;
    NotificationCenterKind center;
    std::weak_ptr<desktop::State> owner;
};

class NotificationCenter {
public:
    using Block = std::function<void(const NSNotification&)>;
    using Kind = NotificationCenterKind;

    // The application's own center ("default" is a keyword).
    static NotificationCenter& default_();

    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    NotificationToken addObserver(std::string name, CFTypeRef object, std::optional<OperationQueue> queue,
                                  Block block);
    // Ends the observation; a token that another center gave out changes nothing.
    void removeObserver(const NotificationToken& token);
    void post(NSNotification notification);

protected:
    explicit NotificationCenter(Kind kind) : kind_(kind) {}

private:
    friend class NSWorkspace;
    static NotificationCenter& workspace();
    const Kind kind_;
};

// Notices between processes, such as the Dock's.
class DistributedNotificationCenter : public NotificationCenter {
public:
    static DistributedNotificationCenter& defaultCenter();

private:
    DistributedNotificationCenter() : NotificationCenter(Kind::distributed) {}
};

}  // namespace corvalen
