#include "CorvalenWM/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/TilerServices.h"
#include "Platform/Clock.h"
#include "Platform/Foundation/GeometryStrings.h"

namespace corvalen {

namespace {

Latency latencyOf(const AppHandle& app) {
    return app.latencyLock.withLock([](const Latency& latency) { return latency; });
}

bool isStill(const CGRect& from, const CGRect& to) {
    auto near = [](CGFloat a, CGFloat b) { return std::abs(a - b) <= Animator::stillTolerance; };
    return near(from.minX(), to.minX()) && near(from.minY(), to.minY()) && near(from.width(), to.width()) &&
           near(from.height(), to.height());
}

bool isSlow(const Latency& latency) {
    return latency.average > Animator::slowAverage || latency.slowest > Animator::slowSlowest;
}

// Centres only: a window whose application keeps a size of its own counts as arrived
// when it sits centred on the target.
bool isCentred(const CGRect& reached, const CGRect& target) {
    return std::abs(reached.midX() - target.midX()) <= Animator::arrivalTolerance &&
           std::abs(reached.midY() - target.midY()) <= Animator::arrivalTolerance;
}

// Windows parked at the edge of the screen may be pushed back in by their application
// or the system: only ending up further left than asked is a miss.
bool reachedLeftEdge(const CGRect& reached, const CGRect& target) {
    return reached.minX() >= target.minX() - Animator::arrivalTolerance;
}

bool reachedCorner(const CGRect& reached, const CGRect& target) {
    return std::abs(reached.minX() - target.minX()) <= Animator::arrivalTolerance &&
           std::abs(reached.minY() - target.minY()) <= Animator::arrivalTolerance;
}

bool arrived(Animator::Kind kind, const CGRect& reached, const CGRect& target) {
    switch (kind) {
        case Animator::Kind::positionOnly: return reachedLeftEdge(reached, target);
        case Animator::Kind::cornered: return reachedCorner(reached, target);
        default: return isCentred(reached, target);
    }
}

// Three calls: the position written, then position and size read back.
std::optional<CGRect> moveOnly(const AXUIElement& element, CGPoint origin) {
    ax::writePosition(element, origin);
    auto reached = ax::position(element);
    if (!reached) return std::nullopt;
    auto extent = ax::size(element);
    if (!extent) return std::nullopt;
    return CGRect{*reached, *extent};
}

// The calls of one try, and how many there are, for the latency sample.
std::pair<std::optional<CGRect>, int> tryPlacing(const AXUIElement& element, CGRect target,
                                                 Animator::Kind kind) {
    switch (kind) {
        case Animator::Kind::positionOnly: return {moveOnly(element, target.origin), 3};
        case Animator::Kind::cornered:
            ax::writeSize(element, target.size);
            return {moveOnly(element, target.origin), 4};
        default: return {ax::place(element, target, kind == Animator::Kind::reveal), 4};
    }
}

}  // namespace

std::shared_ptr<Animator> Animator::make() { return std::shared_ptr<Animator>(new Animator()); }

Animator::Animator() : queue(queueLabel("animator"), DispatchQoS::userInteractive) {}

Animator::~Animator() {
    if (timer) timer->cancel();
}

void Animator::run(std::vector<Move> moves, std::function<void()> completion) {
    std::erase_if(moves, [](const Move& move) { return !move.window; });
    if (moves.empty()) {
        if (completion) completion();
        return;
    }
    auto batch = completion ? std::make_shared<Batch>(std::move(completion)) : nullptr;
    queue.async([self = shared_from_this(), moves = std::move(moves), batch = std::move(batch)] {
        self->start(moves, batch);
    });
}

void Animator::cancelAll() { cancelMoves(std::nullopt, nullptr); }

void Animator::cancel(uint32_t id, std::function<void()> ifMoving) { cancelMoves(id, std::move(ifMoving)); }

void Animator::cancelMoves(std::optional<uint32_t> id, std::function<void()> ifMoving) {
    // On the animator's queue, after every batch asked for before has been given its tokens.
    queue.async([self = shared_from_this(), id, ifMoving = std::move(ifMoving)] {
        const bool moving = self->latest.withLock([id](auto& tokens) {
            if (id) return tokens.erase(*id) > 0;
            const bool any = !tokens.empty();
            tokens.clear();
            return any;
        });
        if (id)
            self->running.erase(*id);
        else
            self->running.clear();
        self->updateTimer();
        if (moving && ifMoving) ifMoving();
    });
}

std::set<uint32_t> Animator::movesUnderWay() const {
    return latest.withLock([](const auto& tokens) {
        std::set<uint32_t> ids;
        for (const auto& [id, token] : tokens) ids.insert(id);
        return ids;
    });
}

CGRect Animator::Animation::frame(double now) const {
    double t = (now - start) / duration;
    double eased = 0;  // also before the start and for a time that is not a number
    if (t >= 0) {
        double rest = 1 - std::min(t, 1.0);
        eased = 1 - rest * rest * rest;
    }
    auto along = [eased](CGFloat a, CGFloat b) { return rounded(a + eased * (b - a)); };
    return {along(from.minX(), to.minX()), along(from.minY(), to.minY()), along(from.width(), to.width()),
            along(from.height(), to.height())};
}

void Animator::start(const std::vector<Move>& moves, const BatchHold& batch) {
    double now = CACurrentMediaTime();
    for (const Move& move : moves) schedule(move, now, batch);
    tick();
    updateTimer();
}

void Animator::schedule(const Move& move, double now, const BatchHold& batch) {
    const std::shared_ptr<WindowHandle>& window = move.window;
    uint64_t token = ++nextToken;
    latest.withLock([&](auto& tokens) { tokens[window->id] = token; });
    Latency latency = latencyOf(*window->app);

    CGRect from = move.from;
    if (auto moving = running.find(window->id); moving != running.end()) from = moving->second.frame(now);

    if (move.kind > Kind::slide || isSlow(latency) || isStill(from, move.to)) {
        running.erase(window->id);
        window->queue.async(placing(window, move.to, move.kind, token, 0, batch));
        return;
    }
    // Starting one frame in, so that the first frame, written at once, already moves.
    running.insert_or_assign(
        window->id,
        Animation{.window = window,
                  .from = from,
                  .to = move.to,
                  .start = now - 1.0 / 60,
                  .resizeEveryFrame = move.kind == Kind::animate && latency.average < resizeEveryFrameBelow,
                  .token = token,
                  .sizeSent = from.width() == move.to.width() && from.height() == move.to.height(),
                  .batch = batch});
}

void Animator::tick() {
    double now = CACurrentMediaTime();
    for (auto& [id, animation] : running) {
        // One frame in flight per window: a slow window skips frames rather than queue them.
        if (animation.inFlight || animation.finalSent) continue;
        bool final = now - animation.start >= duration || animation.finishNow;
        CGRect frame = final ? animation.to : animation.frame(now);
        std::optional<CGSize> size;
        if (animation.resizeEveryFrame)
            size = frame.size;
        else if (!animation.sizeSent)
            size = animation.to.size;
        animation.sizeSent = animation.inFlight = true;
        animation.finalSent = final;
        // Only the last frame carries the batch on: the animation holds it until then.
        animation.window->queue.async([weak = weak_from_this(), window = animation.window, frame, size,
                                       token = animation.token, final,
                                       batch = final ? animation.batch : nullptr] {
            if (auto self = weak.lock()) self->writeFrame(window, frame, size, token, final, batch);
        });
    }
}

void Animator::updateTimer() {
    if (running.empty()) {
        if (timer) timer->cancel();
        timer.reset();
        return;
    }
    if (timer) return;
    timer = DispatchSource::makeTimerSource(queue);
    timer->schedule(DispatchTime::now() + firstFrameDelay, DispatchTimeInterval::nanoseconds(frameInterval),
                    DispatchTimeInterval::milliseconds(1));
    timer->setEventHandler([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->tick();
    });
    timer->resume();
}

void Animator::finished(uint32_t id, uint64_t token, bool stalled) {
    auto entry = running.find(id);
    if (entry == running.end() || entry->second.token != token) return;
    if (entry->second.finalSent) {
        running.erase(entry);
    } else {
        entry->second.inFlight = false;
        entry->second.finishNow = entry->second.finishNow || stalled;
    }
    updateTimer();
}

void Animator::writeFrame(const std::shared_ptr<WindowHandle>& window, CGRect frame,
                          std::optional<CGSize> size, uint64_t token, bool final, const BatchHold& batch) {
    // Given up or superseded before it began, as every move is when tiling stops: dropped,
    // so that the newest move's writes (the reveal's) are the next on the window's queue.
    if (latestToken(window->id) != token) return;
    bool stalled = false;
    if (final) {
        // The last frame is the first try of a placement, with its read-back and retries.
        place(window, frame, Kind::snap, token, 0, batch);
    } else {
        double begun = CACurrentMediaTime();
        if (size) ax::writeSize(window->element, *size);
        ax::writePosition(window->element, frame.origin);
        // Read after the writes: only then does the clock tell how long they took.
        double elapsed = CACurrentMediaTime() - begun;
        window->app->recordLatency(elapsed / (size ? 2 : 1));
        stalled = elapsed > stallLimit;
    }
    queue.async(
        [self = shared_from_this(), id = window->id, token, stalled] { self->finished(id, token, stalled); });
}

void Animator::place(const std::shared_ptr<WindowHandle>& window, CGRect target, Kind kind, uint64_t token,
                     size_t attempt, const BatchHold& batch) {
    if (latestToken(window->id) != token) return;  // a newer move owns the window
    double begun = CACurrentMediaTime();
    auto [reached, calls] = tryPlacing(window->element, target, kind);
    window->app->recordLatency((CACurrentMediaTime() - begun) / calls);
    // A newer move may have been asked for while the calls blocked: this one's outcome is
    // stale then, and it neither reports nor tries again.
    if (latestToken(window->id) != token) return;

    bool there = reached && arrived(kind, *reached, target);
    if (there || attempt >= retryDelays.size()) {
        settle(window, token, target, reached, there);
    } else {
        window->queue.asyncAfter(DispatchTime::now() + retryDelays[attempt],
                                 placing(window, target, kind, token, attempt + 1, batch));
    }
}

std::function<void()> Animator::placing(const std::shared_ptr<WindowHandle>& window, CGRect target, Kind kind,
                                        uint64_t token, size_t attempt, BatchHold batch) {
    return [weak = weak_from_this(), window, target, kind, token, attempt, batch = std::move(batch)] {
        if (auto self = weak.lock()) self->place(window, target, kind, token, attempt, batch);
    };
}

uint64_t Animator::latestToken(uint32_t id) const {
    return latest.withLock([id](const auto& tokens) {
        auto found = tokens.find(id);
        return found == tokens.end() ? uint64_t{0} : found->second;
    });
}

bool Animator::retire(uint32_t id, uint64_t token) {
    return latest.withLock([&](auto& tokens) {
        auto found = tokens.find(id);
        if (found == tokens.end() || found->second != token) return false;
        tokens.erase(found);
        return true;
    });
}

void Animator::settle(const std::shared_ptr<WindowHandle>& window, uint64_t token, CGRect target,
                      std::optional<CGRect> reached, bool arrived) {
    DispatchQueue::main().async([weak = weak_from_this(), window, token, target, reached, arrived] {
        auto self = weak.lock();
        // A move asked for while this outcome crossed to the main queue supersedes it too:
        // neither its report nor its miss is of interest any more.
        if (!self || !self->retire(window->id, token)) return;
        if (!arrived)
            tilerLog().error("window %u (%{public}s) didn't move to %{public}s; it's at %{public}s",
                             window->id, window->app->bundleID.value_or("?"), NSStringFromRect(target),
                             reached ? NSStringFromRect(*reached) : std::string("unknown"));
        if (self->onSettled) self->onSettled(window->id, reached, arrived);
    });
}

}  // namespace corvalen
