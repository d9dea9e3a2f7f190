/*
 * Models the Accessibility calls over a desktop state: each element is a shared immutable Object
 * keyed by an ElementKey with its own messaging timeout, and each call passes desktop::call a
 * CallRequest and a body that reads or changes desktop::State and receives a time. Out-parameters
 * are written only when the call succeeds. An observer holds a shared State; its registrations in
 * the desktop queue notices and signal its run-loop source, whose perform drains the queue and
 * calls the callback. When the last reference to that State goes, its source is invalidated and
 * its registrations removed.
 */
#include "Platform/AX/Accessibility.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "Platform/Desktop/Attributes.h"
#include "Platform/Desktop/Calls.h"
#include "Platform/Desktop/DesktopRecords.h"

namespace corvalen {

using desktop::CallRequest;
using desktop::ElementKey;
using desktop::ElementKind;
using desktop::State;

struct AXUIElement::Object : CFObject {
    explicit Object(ElementKey identity) : key(identity) {}
    CFTypeID typeID() const override { return AXUIElementGetTypeID(); }
    // Equality goes by key alone, so Objects made separately for the same element compare equal.
    bool isEqual(const CFObject& other) const override {
        auto* element = dynamic_cast<const Object*>(&other);
        return element && element->key == key;
    }
    std::string description() const override { return "AXUIElement"; }

    const ElementKey key;
    // Atomic and mutable so the timeout can be set through a const element from any thread; it
    // starts at 0 and is copied into each request for the element.
    mutable std::atomic<double> timeout{0};
};

CFTypeID AXUIElementGetTypeID() {
    static const CFTypeID id = CFRegisterTypeID();
    return id;
}

AXUIElement AXUIElement::make(ElementKey key) { return AXUIElement(std::make_shared<const Object>(key)); }

// Shares the same Object, so from() gives back an element with the same key and timeout.
CFTypeRef AXUIElement::cfValue() const { return std::shared_ptr<const CFObject>(object); }

std::optional<AXUIElement> AXUIElement::from(const CFTypeRef& value) {
    auto held = value.object<Object>();
    // A CFTypeRef holding any other CFObject, or nothing, gives none.
    if (!held) return std::nullopt;
    return AXUIElement(std::move(held));
}

const ElementKey& AXUIElement::key() const { return object->key; }

// Compares keys, not Object identity, in line with isEqual and hashValue.
bool operator==(const AXUIElement& a, const AXUIElement& b) { return a.key() == b.key(); }

size_t AXUIElement::hashValue() const { return desktop::ElementKeyHash()(key()); }

double AXUIElement::messagingTimeout() const { return object->timeout.load(); }

void AXUIElement::setMessagingTimeout(double seconds) const { object->timeout.store(seconds); }

namespace {

CallRequest request(AXCallKind kind, const AXUIElement& element, std::string_view name = {}) {
    // Every request carries the element's key and current timeout; the name stays empty for calls
    // that take none.
    return {.kind = kind,
            .element = element.key(),
            .name = std::string(name),
            .timeout = element.messagingTimeout()};
}

}  // namespace

AXUIElement AXUIElementCreateApplication(int32_t pid) {
    // Each call makes a new Object, yet elements for the same pid compare equal by key.
    return AXUIElement::make({ElementKind::application, pid, 0});
}

AXUIElement AXUIElementCreateSystemWide() { return AXUIElement::make({}); }

AXError AXUIElementSetMessagingTimeout(const AXUIElement& element, float seconds) {
    // The negated comparison also turns away NaN, which fails every comparison; zero is accepted.
    if (!(seconds >= 0)) return AXError::illegalArgument;
    // For the system-wide element the timeout is also stored in the desktop state, through
    // desktop::Locked.
    if (element.key().kind == ElementKind::systemWide) desktop::Locked()->systemWideTimeout = seconds;
    element.setMessagingTimeout(seconds);
    return AXError::success;
}

AXError AXUIElementCopyAttributeValue(const AXUIElement& element, std::string_view attribute,
                                      CFTypeRef* value) {
    // A null out-pointer is refused before any request is made.
    if (!value) return AXError::illegalArgument;
    CFTypeRef copied;
    AXError error = desktop::call(*desktop::current(), request(AXCallKind::copyAttribute, element, attribute),
                                  [&](State& state, double now) {
                                      auto answer =
                                          desktop::copyAttribute(state, element.key(), attribute, now);
                                      copied = std::move(answer.value);
                                      return answer.error;
                                  });
    // Handed over only now: the value it replaces is released outside the desktop's lock.
    if (error == AXError::success) *value = std::move(copied);
    return error;
}

AXError AXUIElementSetAttributeValue(const AXUIElement& element, std::string_view attribute,
                                     const CFTypeRef& value) {
    CallRequest write = request(AXCallKind::setAttribute, element, attribute);
    // A write request also carries the value being set.
    write.value = value;
    return desktop::call(*desktop::current(), write, [&](State& state, double now) {
        return desktop::setAttribute(state, element.key(), attribute, value, now);
    });
}

AXError AXUIElementIsAttributeSettable(const AXUIElement& element, std::string_view attribute,
                                       bool* settable) {
    if (!settable) return AXError::illegalArgument;
    return desktop::call(*desktop::current(), request(AXCallKind::isAttributeSettable, element, attribute),
                         [&](State& state, double) {
                             auto [error, answer] =
                                 desktop::isAttributeSettable(state, element.key(), attribute);
                             // On error the caller's flag keeps whatever it held.
                             if (error == AXError::success) *settable = answer;
                             return error;
                         });
}

AXError AXUIElementPerformAction(const AXUIElement& element, std::string_view action) {
    return desktop::call(
        *desktop::current(), request(AXCallKind::performAction, element, action),
        [&](State& state, double) { return desktop::performAction(state, element.key(), action); });
}

AXError AXUIElementCopyElementAtPosition(const AXUIElement& application, float x, float y,
                                         std::optional<AXUIElement>* element) {
    if (!element) return AXError::illegalArgument;
    ElementKey hit;
    AXError error = desktop::call(
        *desktop::current(), request(AXCallKind::elementAtPosition, application), [&](State& state, double) {
            auto [found, key] = desktop::elementAtPosition(state, application.key(), {x, y});
            hit = key;
            return found;
        });
    // On failure the caller's optional is left as it was; on success it gets a new element made
    // from the hit key.
    if (error == AXError::success) *element = AXUIElement::make(hit);
    return error;
}

AXError _AXUIElementGetWindow(const AXUIElement& element, uint32_t* windowID) {
    if (!windowID) return AXError::illegalArgument;
    return desktop::call(*desktop::current(), request(AXCallKind::getWindow, element),
                         [&](State& state, double) {
                             auto [error, number] = desktop::windowNumber(state, element.key());
                             if (error == AXError::success) *windowID = number;
                             return error;
                         });
}

// --- Observers

struct AXObserver::State {
    // A notice waiting for the run loop: the element's key, the notification name and the refcon
    // given at subscription.
    struct Pending {
        ElementKey element;
        std::string notification;
        void* refcon;
    };

    // Taken from a process-wide counter; it ties desktop registrations to this observer.
    uint64_t id = 0;
    int32_t pid = 0;
    AXObserverCallback callback = nullptr;
    // Weak, so the observer does not keep the desktop alive; the destructor unregisters only while
    // the desktop still exists.
    std::weak_ptr<desktop::State> owner;
    std::optional<RunLoopSource> source;
    // Guards pending, which delivery pushes to and perform swaps out.
    std::mutex mutex;
    std::deque<Pending> pending;

    ~State() {
        // Invalidates the source, then removes every registration bearing this id under the
        // desktop's mutex.
        if (source) source->invalidate();
        if (auto desktop = owner.lock()) {
            std::lock_guard lock(desktop->mutex);
            std::erase_if(desktop->registrations,
                          [&](const desktop::Registration& r) { return r.observer == id; });
        }
    }

    // Runs on the run loop the source was added to.
    static void perform(const std::shared_ptr<AXObserver::State>& state) {
        std::deque<Pending> due;
        {
            std::lock_guard lock(state->mutex);
            // The whole queue is taken under the lock, so callbacks run without it held; notices
            // arriving meanwhile wait for a later perform.
            due.swap(state->pending);
        }
        AXObserver observer(state);
        // Notices go out in arrival order, each with a fresh element made from its key and an
        // observer sharing this State.
        for (const Pending& notice : due)
            state->callback(observer, AXUIElement::make(notice.element), notice.notification, notice.refcon);
    }
};

AXError AXObserverCreate(int32_t pid, AXObserverCallback callback, std::optional<AXObserver>* observer) {
    if (!callback || !observer) return AXError::illegalArgument;
    std::shared_ptr<desktop::State> desktop = desktop::current();
    // Made in this process: a hung application does not hold it up.
    CallRequest create = request(AXCallKind::createObserver, AXUIElementCreateApplication(pid));
    create.reachesApplication = false;
    // Atomic, starting at 1, so concurrent creations get distinct ids and none is reused within
    // the process.
    static std::atomic<uint64_t> nextObserver{1};
    AXError error = desktop::call(*desktop, create, [&](desktop::State& s, double) {
        desktop::App* app = s.app(pid);
        // No app or one not running gives illegalArgument; an app marked observerCreationFails
        // gives failure.
        if (!app || !app->running) return AXError::illegalArgument;
        return app->observerCreationFails ? AXError::failure : AXError::success;
    });
    // On failure *observer keeps its previous value.
    if (error != AXError::success) return error;
    auto state = std::make_shared<AXObserver::State>();
    state->id = nextObserver++;
    state->pid = pid;
    state->callback = callback;
    state->owner = desktop;
    std::weak_ptr<AXObserver::State> weak = state;
    // The source holds the State weakly, so it does not keep its own observer alive; once the last
    // AXObserver goes, signals do nothing.
    state->source.emplace([weak] {
        if (auto alive = weak.lock()) AXObserver::State::perform(alive);
    });
    // An observer this one replaces unregisters itself, which takes the desktop's lock.
    *observer = AXObserver(state);
    return AXError::success;
}

AXError AXObserverAddNotification(const AXObserver& observer, const AXUIElement& element,
                                  std::string_view notification, void* refcon) {
    // deliver captures the State weakly, so the desktop's registrations never keep an observer
    // alive.
    std::weak_ptr<AXObserver::State> weak = observer.state;
    uint64_t id = observer.state->id;
    auto body = [&](State& state, double now) {
        // An element of a process other than the observer's is refused.
        if (element.key().pid != observer.state->pid) return AXError::illegalArgument;
        if (AXError error = desktop::reachability(state, element.key()); error != AXError::success)
            return error;
        desktop::App* app = state.app(element.key().pid);
        // Refusals come in order: reachability, then a refusal until refusesNotificationsUntil,
        // then a count of single refusals; with notificationRefusals at 2 the next two tries give
        // cannotComplete and the third goes on.
        if (now < app->refusesNotificationsUntil) return AXError::cannotComplete;
        if (app->notificationRefusals > 0) {
            --app->notificationRefusals;
            return AXError::cannotComplete;
        }
        // The same observer, element and name twice is refused; another observer may register the
        // same element and name.
        for (const desktop::Registration& r : state.registrations)
            if (r.observer == id && r.element == element.key() && r.name == notification)
                return AXError::notificationAlreadyRegistered;
        state.registrations.push_back(
            {.observer = id,
             .element = element.key(),
             .name = std::string(notification),
             .deliver = [weak, refcon](const desktop::Notice& notice) {
                 // Only queues the notice with its refcon and signals the source, so the callback
                 // runs on the source's run loop rather than where delivery happens.
                 auto alive = weak.lock();
                 if (!alive) return;
                 {
                     std::lock_guard lock(alive->mutex);
                     alive->pending.push_back({notice.element, notice.name, refcon});
                 }
                 alive->source->signal();
             }});
        return AXError::success;
    };
    return desktop::call(*desktop::current(), request(AXCallKind::addNotification, element, notification),
                         body);
}

AXError AXObserverRemoveNotification(const AXObserver& observer, const AXUIElement& element,
                                     std::string_view notification) {
    uint64_t id = observer.state->id;
    return desktop::call(
        *desktop::current(), request(AXCallKind::removeNotification, element, notification),
        [&](State& state, double) {
            // Removes every registration of this observer for the element and name; none removed
            // gives notificationNotRegistered.
            size_t removed = std::erase_if(state.registrations, [&](const desktop::Registration& r) {
                return r.observer == id && r.element == element.key() && r.name == notification;
            });
            return removed > 0 ? AXError::success : AXError::notificationNotRegistered;
        });
}

// AXObserverCreate sets the source before handing out the observer.
RunLoopSource AXObserverGetRunLoopSource(const AXObserver& observer) { return *observer.state->source; }

// Reads the trust flag through desktop::Locked.
bool AXIsProcessTrusted() { return desktop::Locked()->trusted; }

bool AXIsProcessTrustedWithOptions(bool prompt) {
    desktop::Locked locked;
    State& state = *locked;
    // Each prompting call while untrusted counts one prompt; a trusted process or a call without
    // prompt counts none.
    if (prompt && !state.trusted) ++state.trustPrompts;
    return state.trusted;
}

}  // namespace corvalen
