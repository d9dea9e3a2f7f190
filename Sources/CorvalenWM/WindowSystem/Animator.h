#pragma once

// Moves other applications' windows to new frames. A move that may be animated glides
// there in 0.2 s at 60 frames a second, each frame written on the window's own queue;
// every other move, and the last frame of every animation, is placed with a read-back
// and tried again 0.1, 0.25 and 0.6 s after each miss. Applications that answer
// Accessibility slowly are placed in one step. Every move carries a token, and a newer
// move for a window silently supersedes an older one at every stage; the owner hears
// once, on the main queue, where each move that was not superseded ended up.
//
// Threads: the animator's state lives on its own serial queue, where the frame timer
// fires; a window's writes run only on that window's queue; `onSettled` is set and
// called on the main queue. A batch's completion is called off the main queue, so that
// a main thread blocked waiting for it is not needed to end it.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "CorvalenWM/Apps.h"
#include "Geometry/Geometry.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSource.h"
#include "Platform/Dispatch/Locks.h"

namespace corvalen {

class Animator : public std::enable_shared_from_this<Animator> {
public:
    // In order: a kind above `slide` is never animated. `cornered` is never centred for a
    // size read back, which an application that applies its writes late answers with the
    // old one: the window's corner lands on the target's whatever size it takes.
    enum class Kind {
        animate,       // animated when the application is fast enough; resized on every frame when very fast
        slide,         // animated when fast enough; a new size is written once, with the first frame
        snap,          // placed at once
        reveal,        // placed at once, size written before position
        cornered,      // placed at once, size written before position; arrival judged by the corner
        positionOnly,  // placed at once, only the position written; arrival judged by the left edge
    };

    struct Move {
        std::shared_ptr<WindowHandle> window = nullptr;
        CGRect from = {};  // where the caller believes the window is
        CGRect to = {};
        Kind kind = Kind::animate;
    };

    static constexpr double duration = 0.2;
    static constexpr int64_t frameInterval = 16'666'666;  // nanoseconds
    static constexpr double firstFrameDelay = 0.016;
    // A frame whose writes take longer ends the animation with its final frame.
    static constexpr double stallLimit = 0.04;
    // Applications slower than these (seconds per call) are placed at once.
    static constexpr double slowAverage = 0.03;
    static constexpr double slowSlowest = 0.02;
    // `animate` moves of applications faster than this are resized on every frame.
    static constexpr double resizeEveryFrameBelow = 0.006;
    // A move no larger than this in every component is placed, not animated.
    static constexpr CGFloat stillTolerance = 1.0;
    static constexpr CGFloat arrivalTolerance = 2.0;
    // After a placement that missed, by attempt: the last attempt is the fourth.
    static constexpr std::array<double, 3> retryDelays = {0.1, 0.25, 0.6};

    // The animator must be owned by a shared pointer: the work it leaves on the windows'
    // queues, the main queue and its timer holds it weakly and does nothing once it is
    // gone; only a hop to its own queue (a batch's start, a frame's end) holds it.
    static std::shared_ptr<Animator> make();
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Called on the main queue once for every move not superseded: the window number,
    // the frame read back (none when it could not be read) and whether the window
    // arrived. Set it on the main queue.
    std::function<void(uint32_t, std::optional<CGRect>, bool)> onSettled = nullptr;

    // Returns at once; the batch starts on the animator's queue. Moves without a window
    // are dropped, and an empty batch does nothing at all but call `completion` at once.
    // `completion`, when given, is called once every move of the batch has ended (its
    // outcome handed on towards the main queue, overtaken by a newer move, or dropped with
    // the animator), on the animator's or a window's queue.
    void run(std::vector<Move> moves, std::function<void()> completion = nullptr);
    // Gives up every move asked for so far, glides and retries alike: none of them writes
    // again or reports (frames handed to a window's queue and not begun are dropped), and
    // each window stays where its last write left it. Moves asked for afterwards run as usual.
    void cancelAll();
    // The same for one window's moves. `ifMoving`, when given and a move of the window had
    // not ended, is called on the animator's queue once none can write any more but a frame
    // already being written: work it puts on the window's queue runs after the last write.
    void cancel(uint32_t id, std::function<void()> ifMoving = nullptr);
    // The windows with a move not ended yet: gliding, placing, or waiting to try again.
    std::set<uint32_t> movesUnderWay() const;

private:
    // The moves of one window, or of every window.
    void cancelMoves(std::optional<uint32_t> id, std::function<void()> ifMoving);
    // Calls a batch's completion once the last piece of work of its moves lets it go.
    struct Batch {
        std::function<void()> completion;
        explicit Batch(std::function<void()> done) : completion(std::move(done)) {}
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch() {
            if (completion) completion();
        }
    };
    using BatchHold = std::shared_ptr<Batch>;

    struct Animation {
        std::shared_ptr<WindowHandle> window = nullptr;
        CGRect from = {};
        CGRect to = {};
        double start = 0;  // media-clock seconds
        bool resizeEveryFrame = false;
        uint64_t token = 0;
        bool sizeSent = false;   // the target size was written, or never needs writing
        bool finishNow = false;  // the next frame is the last
        bool inFlight = false;   // a frame is being written on the window's queue
        bool finalSent = false;  // the last frame was handed to the window's queue
        BatchHold batch = nullptr;

        // The frame of the moment on the ease-out curve, at whole points.
        CGRect frame(double now) const;
    };

    Animator();

    // On `queue`.
    void start(const std::vector<Move>& moves, const BatchHold& batch);
    void schedule(const Move& move, double now, const BatchHold& batch);
    void tick();
    void updateTimer();
    void finished(uint32_t id, uint64_t token, bool stalled);

    // On the window's queue.
    void writeFrame(const std::shared_ptr<WindowHandle>& window, CGRect frame, std::optional<CGSize> size,
                    uint64_t token, bool final, const BatchHold& batch);
    // A move placed at once, or an animation's last frame (as `snap`).
    void place(const std::shared_ptr<WindowHandle>& window, CGRect target, Kind kind, uint64_t token,
               size_t attempt, const BatchHold& batch);
    // `place` as work for the window's queue, holding the animator weakly and the batch.
    std::function<void()> placing(const std::shared_ptr<WindowHandle>& window, CGRect target, Kind kind,
                                  uint64_t token, size_t attempt, BatchHold batch);
    // The token of the newest move asked for the window; 0 when none can still run.
    uint64_t latestToken(uint32_t id) const;
    // On the main queue, as the move `token` ends: whether it is still the newest for the
    // window. If so, no move for the window can run any more, and its token is dropped.
    bool retire(uint32_t id, uint64_t token);

    // From anywhere: on the main queue, unless a newer move for the window was asked for
    // by then, logs a miss and hands the outcome of the move `token` to `onSettled`.
    void settle(const std::shared_ptr<WindowHandle>& window, uint64_t token, CGRect target,
                std::optional<CGRect> reached, bool arrived);

    const DispatchQueue queue;
    std::map<uint32_t, Animation> running;
    std::optional<DispatchSourceTimer> timer;  // present exactly while `running` is not empty
    uint64_t nextToken = 0;                    // the last token handed out
    // Written on `queue`, read on the windows' queues, and an entry removed on the main
    // queue once the move it names has ended: only windows with a move that can still run
    // have one, not every window ever moved. A missing entry stops every older move.
    OSAllocatedUnfairLock<std::unordered_map<uint32_t, uint64_t>> latest;

    friend struct TableSizes;  // tests read how many windows have a token
};

}  // namespace corvalen
