#pragma once

// The executor of the application: a pool of worker threads serves the serial and
// global queues (a serial queue runs on one worker at a time), a timer thread hands
// delayed work to its target when it falls due, run loops run on the threads that
// call run(), and the media clock is the steady clock. The thread that makes the
// executor is the main thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Dispatch/Executor.h"

namespace corvalen {

class RealExecutor final : public Executor {
public:
    // The pool grows as work blocks (a hung application holds a worker) up to this.
    static constexpr std::size_t maxWorkers = 64;

    RealExecutor();
    ~RealExecutor() override;

    int64_t uptimeNanoseconds() override;
    double date() override;
    void spend(int64_t nanoseconds) override;
    void submit(const std::shared_ptr<DispatchTarget>& target, Work work,
                std::optional<int64_t> deadline) override;
    void sync(const std::shared_ptr<DispatchTarget>& target, const std::function<void()>& block) override;
    bool isCurrent(const DispatchTarget& target) override;
    bool isMainThread() override;
    std::string currentQueueLabel() override;
    DispatchTimeoutResult wait(SemaphoreState& semaphore, std::optional<int64_t> deadline) override;
    void signal(SemaphoreState& semaphore) override;
    std::shared_ptr<DispatchTarget> currentRunLoop() override;
    void run(const std::shared_ptr<DispatchTarget>& loop, std::optional<int64_t> deadline) override;
    void stop(const std::shared_ptr<DispatchTarget>& loop) override;
    void startThread(const std::shared_ptr<DispatchTarget>& loop, std::function<void()> body,
                     const std::string& name) override;
    void shutDown() override;

    // How many lanes the executor keeps track of, for tests that check it forgets the
    // lanes of queues and run loops that are gone.
    std::size_t lanesKept();

private:
    struct SerialLane;
    struct LoopLane;
    struct Timed;

    void deliver(const std::shared_ptr<DispatchTarget>& target, Work work);
    void drain(const std::shared_ptr<DispatchTarget>& target, const std::shared_ptr<SerialLane>& lane);
    std::shared_ptr<LoopLane> loopLane(const std::shared_ptr<DispatchTarget>& loop);
    template <class Lane>
    std::shared_ptr<Lane> keep(std::vector<std::weak_ptr<Lane>>& lanes, std::shared_ptr<Lane> lane);
    void post(std::function<void()> job);
    void workerLoop();
    void timerLoop();

    const std::thread::id mainThread;
    bool down = false;

    std::mutex poolMutex;
    std::condition_variable poolWake;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> workers;
    std::size_t waiting = 0;
    std::size_t wakeups = 0;
    bool poolClosed = false;

    std::mutex timerMutex;
    std::condition_variable timerWake;
    std::vector<Timed> timed;  // a heap, earliest first
    std::thread timerThread;
    uint64_t timedCount = 0;
    bool timersClosed = false;

    // Every lane alive, so that shutting down can drop the work still queued there. The
    // lanes of queues that are gone are swept out as new ones come.
    std::mutex lanesMutex;
    std::vector<std::weak_ptr<SerialLane>> serialLanes;
    std::vector<std::weak_ptr<LoopLane>> loopLanes;
    std::size_t lanesSweptAt = 0;  // how many the lists held after the last sweep

    std::mutex threadsMutex;
    std::vector<std::pair<std::thread, std::shared_ptr<LoopLane>>> threads;
    bool threadsClosed = false;
};

}  // namespace corvalen
