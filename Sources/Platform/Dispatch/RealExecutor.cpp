/*
 * Runs dispatch work on real threads against the steady clock. submit hands due work to deliver at
 * once and keeps later work in a heap that the timer thread feeds into deliver. deliver routes by
 * target kind: concurrent work goes straight to the worker pool; serial work joins a lane that at
 * most one pool job drains at a time; run-loop work waits in a lane until run() is called on its
 * thread. Lanes are bound to targets per executor and tracked weakly so that shutDown can empty
 * them. Thread-local state records which targets the calling thread is inside, for isCurrent,
 * currentQueueLabel and sync's deadlock check.
 */
#include "Platform/Dispatch/RealExecutor.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace corvalen {

namespace {

// What the calling thread is running: the innermost target, and every target it
// holds while it waits inside their work (a sync onto one of them would deadlock).
thread_local const DispatchTarget* runningTarget = nullptr;
// Pushed and popped by Running in step with runningTarget, so nested work (a sync onto a
// concurrent queue from inside a serial one) keeps every outer target listed.
thread_local std::vector<const DispatchTarget*> heldTargets;
// The run loop of a thread other than the main one, made when first asked for.
thread_local std::shared_ptr<DispatchTarget> threadLoop;

// Marks the thread as inside a target for the guard's lifetime and restores the outer target on
// exit, also during stack unwinding.
class Running {
public:
    explicit Running(const DispatchTarget* target) : previous(runningTarget) {
        runningTarget = target;
        heldTargets.push_back(target);
    }
    ~Running() {
        heldTargets.pop_back();
        runningTarget = previous;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    const DispatchTarget* previous;
};

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Far deadlines are capped, so that a wait wakes at least hourly and looks again.
std::chrono::steady_clock::time_point steadyPoint(int64_t deadline) {
    // saturatingAdd keeps the cap from overflowing. For example, a deadline ten hours away becomes
    // now plus one hour; every caller loops and rechecks its condition, so it simply waits again.
    int64_t capped = std::min(deadline, saturatingAdd(steadyNow(), 3'600'000'000'000));
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(capped));
}

// Names are cut to 15 characters because the pthread name limit is 16 bytes including the
// terminator.
void nameThread(const std::string& name) { pthread_setname_np(pthread_self(), name.substr(0, 15).c_str()); }

}  // namespace

struct RealExecutor::SerialLane {
    std::mutex mutex;
    std::deque<Work> tasks;
    bool scheduled = false;  // a worker drains the lane, or is asked to
};

struct RealExecutor::LoopLane {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Work> blocks;
    // stopRequested is set by stop() and consumed by run(), so one stop ends one run. closed is
    // set at shutdown: deliver then drops blocks and run() returns.
    bool stopRequested = false;
    bool closed = false;
};

struct RealExecutor::Timed {
    int64_t at;
    uint64_t sequence;
    std::shared_ptr<DispatchTarget> target;
    Work work;
};

namespace {

template <class T>
bool timedLater(const T& a, const T& b) {
    // std heap functions keep the greatest element first, so ordering by "later" puts the earliest
    // deadline at the front, with the lower sequence winning a tie.
    return a.at != b.at ? a.at > b.at : a.sequence > b.sequence;
}

}  // namespace

RealExecutor::RealExecutor() : mainThread(std::this_thread::get_id()) {}

RealExecutor::~RealExecutor() { shutDown(); }

int64_t RealExecutor::uptimeNanoseconds() { return steadyNow(); }

double RealExecutor::date() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void RealExecutor::spend(int64_t nanoseconds) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

void RealExecutor::submit(const std::shared_ptr<DispatchTarget>& target, Work work,
                          std::optional<int64_t> deadline) {
    // A missing deadline, or one that is already past, is delivered directly without involving the
    // timer thread.
    if (!deadline || *deadline <= steadyNow()) {
        deliver(target, std::move(work));
        return;
    }
    std::lock_guard lock(timerMutex);
    // Delayed work submitted after shutdown is dropped. The timer thread starts only on the first
    // delayed submit.
    if (timersClosed) return;
    if (!timerThread.joinable()) timerThread = std::thread([this] { timerLoop(); });
    timed.push_back({*deadline, timedCount++, target, std::move(work)});
    std::push_heap(timed.begin(), timed.end(), timedLater<Timed>);
    timerWake.notify_one();
}

void RealExecutor::deliver(const std::shared_ptr<DispatchTarget>& target, Work work) {
    switch (target->kind) {
        case DispatchTarget::Kind::concurrent:
            post([target, work = std::move(work)]() mutable {
                Running running(target.get());
                work.run();
            });
            return;
        case DispatchTarget::Kind::serial: {
            auto lane = target->state<SerialLane>(
                id(), [this] { return keep(serialLanes, std::make_shared<SerialLane>()); });
            bool start = false;
            {
                std::lock_guard lock(lane->mutex);
                lane->tasks.push_back(std::move(work));
                // Only the push that finds scheduled false posts a drain job, so at most one
                // worker runs the lane. A push made during draining just lengthens the queue.
                start = !std::exchange(lane->scheduled, true);
            }
            if (start) post([this, target, lane] { drain(target, lane); });
            return;
        }
        case DispatchTarget::Kind::runLoop: {
            auto lane = loopLane(target);
            {
                std::lock_guard lock(lane->mutex);
                if (lane->closed) return;
                lane->blocks.push_back(std::move(work));
            }
            lane->wake.notify_all();
            return;
        }
    }
}

// Runs a serial queue's work in order; after a batch it goes to the back of the pool's
// line, so that one busy queue cannot starve the others.
void RealExecutor::drain(const std::shared_ptr<DispatchTarget>& target,
                         const std::shared_ptr<SerialLane>& lane) {
    Running running(target.get());
    // A drain job runs at most 32 tasks. With more left, the lane stays scheduled and a new job
    // goes to the back of the pool queue; for example, 40 queued tasks run as 32 and then 8.
    for (int batch = 0; batch < 32; ++batch) {
        Work work;
        {
            std::lock_guard lock(lane->mutex);
            if (lane->tasks.empty()) {
                // scheduled is cleared under the lane lock, so a deliver that then finds it false
                // is certain to post a new drain.
                lane->scheduled = false;
                return;
            }
            work = std::move(lane->tasks.front());
            lane->tasks.pop_front();
        }
        work.run();
    }
    post([this, target, lane] { drain(target, lane); });
}

std::shared_ptr<RealExecutor::LoopLane> RealExecutor::loopLane(const std::shared_ptr<DispatchTarget>& loop) {
    return loop->state<LoopLane>(id(), [this] { return keep(loopLanes, std::make_shared<LoopLane>()); });
}

// A window manager makes a queue for every window it meets, for weeks: the lists drop
// the lanes that are gone every `sweepEvery` new lanes, at a cost of one pass over them.
template <class Lane>
std::shared_ptr<Lane> RealExecutor::keep(std::vector<std::weak_ptr<Lane>>& lanes,
                                         std::shared_ptr<Lane> lane) {
    constexpr std::size_t sweepEvery = 64;
    std::lock_guard lock(lanesMutex);
    // A sweep runs once the two lists together have grown by sweepEvery since the last sweep. For
    // example, if the last sweep left 10 lanes, the first call that finds 74 sweeps before adding
    // its lane.
    if (serialLanes.size() + loopLanes.size() >= lanesSweptAt + sweepEvery) {
        auto gone = [](const auto& kept) { return kept.expired(); };
        std::erase_if(serialLanes, gone);
        std::erase_if(loopLanes, gone);
        lanesSweptAt = serialLanes.size() + loopLanes.size();
    }
    lanes.push_back(lane);
    return lane;
}

std::size_t RealExecutor::lanesKept() {
    std::lock_guard lock(lanesMutex);
    return serialLanes.size() + loopLanes.size();
}

// The pool

void RealExecutor::post(std::function<void()> job) {
    // refused is declared before the lock guard, so it is destroyed after the guard releases
    // poolMutex; the job's captured state is therefore never destroyed while the lock is held.
    std::function<void()> refused;  // destroyed once the lock is released
    std::lock_guard lock(poolMutex);
    if (poolClosed) {
        refused = std::move(job);
        return;
    }
    jobs.push_back(std::move(job));
    // waiting counts idle workers and wakeups counts notifications not yet taken. An idle worker
    // is woken only if there are more idle workers than pending wakeups. Otherwise a new worker is
    // started, up to maxWorkers. Past that, the job waits for a busy worker to finish. For
    // example, 2 idle and 1 pending means notify; 0 idle means start a worker.
    if (waiting > wakeups) {
        ++wakeups;
        poolWake.notify_one();
    } else if (workers.size() < maxWorkers) {
        workers.emplace_back([this] { workerLoop(); });
    }
}

void RealExecutor::workerLoop() {
    nameThread("dispatch worker");
    std::unique_lock lock(poolMutex);
    while (!poolClosed) {
        if (jobs.empty()) {
            ++waiting;
            poolWake.wait(lock, [&] { return wakeups > 0 || poolClosed; });
            --waiting;
            // Closing also wakes workers, so a wakeup is taken only if one is pending.
            if (wakeups > 0) --wakeups;
            continue;
        }
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
}

void RealExecutor::timerLoop() {
    nameThread("dispatch timers");
    std::unique_lock lock(timerMutex);
    while (!timersClosed) {
        if (timed.empty()) {
            timerWake.wait(lock);
            continue;
        }
        int64_t at = timed.front().at;
        // When the front entry is not yet due, the thread sleeps until its deadline (capped at one
        // hour) or until a new submit, then checks the front again, since an earlier entry may
        // have arrived.
        if (at > steadyNow()) {
            timerWake.wait_until(lock, steadyPoint(at));
            continue;
        }
        std::pop_heap(timed.begin(), timed.end(), timedLater<Timed>);
        std::optional<Timed> due(std::move(timed.back()));
        timed.pop_back();
        lock.unlock();
        // deliver runs outside timerMutex because it takes the pool and lane locks. due is reset
        // before relocking, so the work's captures are released outside the lock.
        deliver(due->target, std::move(due->work));
        due.reset();
        lock.lock();
    }
}

// Waiting

void RealExecutor::sync(const std::shared_ptr<DispatchTarget>& target, const std::function<void()>& block) {
    // Concurrent targets need no hand-off: the block runs on the caller's thread, marked as inside
    // the target.
    if (target->kind == DispatchTarget::Kind::concurrent) {
        Running running(target.get());
        block();
        return;
    }
    // A sync onto a serial queue or run loop this thread is already inside, or onto the main queue
    // from the main thread, could never complete, so the process aborts instead.
    bool held = std::find(heldTargets.begin(), heldTargets.end(), target.get()) != heldTargets.end() ||
                (target == DispatchTarget::main() && isMainThread());
    if (held) dispatchFatal("deadlock: sync onto " + target->label + ", which this thread is running");
    struct Completion {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    auto completion = std::make_shared<Completion>();
    // block is captured by reference; this call does not return until done is set, and done is set
    // only after block returns. Completion is shared, so the notifying thread still owns it.
    deliver(target, Work{.block = [&block, completion] {
                block();
                std::lock_guard lock(completion->mutex);
                completion->done = true;
                completion->finished.notify_one();
            }});
    std::unique_lock lock(completion->mutex);
    completion->finished.wait(lock, [&] { return completion->done; });
}

DispatchTimeoutResult RealExecutor::wait(SemaphoreState& semaphore, std::optional<int64_t> deadline) {
    std::unique_lock lock(semaphore.mutex);
    auto available = [&] { return semaphore.value > 0; };
    if (!deadline)
        semaphore.changed.wait(lock, available);
    else {
        // Each pass rechecks the clock, so a wakeup at the one-hour cap, or a spurious one, loops
        // until a unit is available or the deadline passes.
        while (!available()) {
            if (steadyNow() >= *deadline) return DispatchTimeoutResult::timedOut;
            semaphore.changed.wait_until(lock, steadyPoint(*deadline));
        }
    }
    --semaphore.value;
    return DispatchTimeoutResult::success;
}

void RealExecutor::signal(SemaphoreState& semaphore) {
    std::lock_guard lock(semaphore.mutex);
    ++semaphore.value;
    semaphore.changed.notify_one();
}

// Identity of the calling code

bool RealExecutor::isCurrent(const DispatchTarget& target) {
    // Inside any target, the answer is whether it is this one. Only outside all targets does the
    // main thread count as the main queue.
    if (runningTarget) return runningTarget == &target;
    return &target == DispatchTarget::main().get() && isMainThread();
}

bool RealExecutor::isMainThread() { return std::this_thread::get_id() == mainThread; }

std::string RealExecutor::currentQueueLabel() {
    if (runningTarget) return runningTarget->label;
    return isMainThread() ? DispatchTarget::main()->label : std::string();
}

// Run loops and threads

std::shared_ptr<DispatchTarget> RealExecutor::currentRunLoop() {
    if (isMainThread()) return DispatchTarget::main();
    // A thread other than the main one gets its own loop target on first ask. Threads started by
    // startThread already have threadLoop set to the loop they were given.
    if (!threadLoop)
        threadLoop = std::make_shared<DispatchTarget>(DispatchTarget::Kind::runLoop, "thread",
                                                      DispatchQoS::unspecified);
    return threadLoop;
}

void RealExecutor::run(const std::shared_ptr<DispatchTarget>& loop, std::optional<int64_t> deadline) {
    auto lane = loopLane(loop);
    Running running(loop.get());
    std::unique_lock lock(lane->mutex);
    while (!lane->closed) {
        // exchange consumes the stop request, so a stop() made while no run() is active ends the
        // next run() at once.
        if (std::exchange(lane->stopRequested, false)) return;
        if (deadline && steadyNow() >= *deadline) return;
        if (lane->blocks.empty()) {
            if (deadline)
                lane->wake.wait_until(lock, steadyPoint(*deadline));
            else
                lane->wake.wait(lock);
            continue;
        }
        Work work = std::move(lane->blocks.front());
        lane->blocks.pop_front();
        lock.unlock();
        work.run();
        work = Work{};
        lock.lock();
    }
}

void RealExecutor::stop(const std::shared_ptr<DispatchTarget>& loop) {
    auto lane = loopLane(loop);
    {
        std::lock_guard lock(lane->mutex);
        lane->stopRequested = true;
    }
    lane->wake.notify_all();
}

void RealExecutor::startThread(const std::shared_ptr<DispatchTarget>& loop, std::function<void()> body,
                               const std::string& name) {
    auto lane = loopLane(loop);
    std::lock_guard lock(threadsMutex);
    if (threadsClosed) return;
    // The lane is kept beside the thread so that shutDown can close it and wake the thread's run()
    // before joining.
    threads.emplace_back(std::thread([loop, body = std::move(body), name] {
                             nameThread(name);
                             threadLoop = loop;
                             body();
                             threadLoop.reset();
                         }),
                         lane);
}

void RealExecutor::shutDown() {
    if (std::exchange(down, true)) return;
    {
        std::lock_guard lock(timerMutex);
        timersClosed = true;
    }
    timerWake.notify_all();
    // The timer thread is joined before the pool closes, so no delayed work is delivered
    // afterwards. Heap entries still left are destroyed outside the lock.
    if (timerThread.joinable()) timerThread.join();
    std::vector<Timed> droppedTimed;
    {
        std::lock_guard lock(timerMutex);
        droppedTimed.swap(timed);
    }
    droppedTimed.clear();

    std::vector<std::pair<std::thread, std::shared_ptr<LoopLane>>> stopping;
    {
        std::lock_guard lock(threadsMutex);
        threadsClosed = true;
        stopping.swap(threads);
    }
    for (auto& [thread, lane] : stopping) {
        {
            std::lock_guard lock(lane->mutex);
            lane->closed = true;
        }
        lane->wake.notify_all();
        thread.join();
    }

    {
        std::lock_guard lock(poolMutex);
        poolClosed = true;
    }
    poolWake.notify_all();
    for (std::thread& worker : workers) worker.join();
    std::deque<std::function<void()>> droppedJobs;
    {
        std::lock_guard lock(poolMutex);
        droppedJobs.swap(jobs);
    }
    droppedJobs.clear();

    // Queued work may hold the very queue it waits on; dropping it breaks such cycles.
    std::vector<std::deque<Work>> dropped;
    {
        std::lock_guard lock(lanesMutex);
        // Live serial lanes are emptied, and loop lanes are closed so that later deliver calls
        // drop their work. The moved-out work lives in dropped, which is destroyed only after
        // lanesMutex is released at function end.
        for (const auto& weak : serialLanes) {
            if (auto lane = weak.lock()) {
                std::lock_guard laneLock(lane->mutex);
                dropped.push_back(std::move(lane->tasks));
                lane->tasks.clear();
            }
        }
        for (const auto& weak : loopLanes) {
            if (auto lane = weak.lock()) {
                std::lock_guard laneLock(lane->mutex);
                lane->closed = true;
                dropped.push_back(std::move(lane->blocks));
                lane->blocks.clear();
            }
        }
    }
}

}  // namespace corvalen
