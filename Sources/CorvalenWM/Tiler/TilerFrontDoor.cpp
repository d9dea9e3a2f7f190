#include "CorvalenWM/Tiler.h"

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// The tiler's own activation is fresher than anything the frontmost application can tell.
constexpr double trustOwnActivation = 0.35;

std::string describe(std::optional<uint32_t> window) { return window ? std::to_string(*window) : "nil"; }

}  // namespace

void Tiler::perform(const KeyAction& action) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    checkForGhosts();
    double now = CACurrentMediaTime();
    if (action.kind() == KeyAction::Kind::switchSpace || now - lastActivation < trustOwnActivation) {
        run(action);
        return;
    }
    askFrontForFocus([action](Tiler& tiler) { tiler.run(action); });
}

void Tiler::askFrontForFocus(std::function<void(Tiler&)> then) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto frontmost = NSWorkspace::shared().frontmostApplication();
    auto tracked = frontmost ? apps.find(frontmost->processIdentifier()) : apps.end();
    if (tracked == apps.end()) {
        then(*this);
        return;
    }
    // The application's own answer may be newer than the focus the tiler last heard of
    // (another application's window may have told of focus since); the same question
    // measures its latency.
    std::shared_ptr<AppHandle> app = tracked->second;
    app->queue.async([weak = weak_from_this(), app, front = *frontmost, then = std::move(then)]() mutable {
        double start = CACurrentMediaTime();
        std::optional<uint32_t> resolved;
        if (auto focused = ax::element(app->element, "AXFocusedWindow")) {
            uint32_t number = 0;
            if (_AXUIElementGetWindow(*focused, &number) == AXError::success && number != 0)
                resolved = number;
        }
        app->recordLatency((CACurrentMediaTime() - start) * 0.5);
        DispatchQueue::main().async([weak, front, resolved, then = std::move(then)] {
            auto tiler = weak.lock();
            if (!tiler) return;
            tilerLog().debug("resolve %{public}s: %{public}s, CorvalenWM had %{public}s",
                             front.bundleIdentifier().value_or("?"), describe(resolved),
                             describe(tiler->focusedID()));
            tiler->setFocusedID(resolved);
            then(*tiler);
        });
    });
}

}  // namespace corvalen
