#include "Platform/Dispatch/VirtualExecutor.h"

#include <algorithm>
#include <limits>
#include <string>

namespace corvalen {

namespace {

constexpr int64_t never = std::numeric_limits<int64_t>::min();

}  // namespace

// Kept small, because lanes hold them in heaps that move them about; the work itself
// stays put. A queue lives while work is queued on it, as on the platform: the task
// holds its target, so no queue made later can take the dropped one's address (and
// with it pass for its lane) before that work has run.
struct VirtualExecutor::Task {
    int64_t deadline;
    uint64_t sequence;
    std::unique_ptr<Work> work;
    std::shared_ptr<DispatchTarget> target;
};

struct VirtualExecutor::Lane {
    const DispatchTarget* target = nullptr;  // identity only: its tasks keep it alive
    std::string label;                       // the target's, which may go before the lane
    std::weak_ptr<DispatchTarget> loop;      // the run loop served on this lane
    int64_t freeAt = never;
    bool busy = false;  // a task of the lane is running, or waiting further down the stack
    uint64_t version = 0;
    std::vector<Task> tasks;  // a heap
};

// The next start of a lane; stale once the lane's version has moved on.
struct VirtualExecutor::Entry {
    int64_t start;
    uint64_t sequence;
    std::shared_ptr<Lane> lane;
    uint64_t version;
};

struct VirtualExecutor::Frame {
    std::shared_ptr<Lane> lane;
    int64_t time;
};

// While the test itself waits (a sync or a semaphore), it holds the main lane, as a
// main thread that blocks would.
class VirtualExecutor::DriverFrame {
public:
    explicit DriverFrame(VirtualExecutor& owner) : executor(owner), active(owner.stack.empty()) {
        if (!active) return;
        auto lane = executor.mainLane();
        lane->busy = true;
        ++lane->version;
        executor.stack.push_back({lane, executor.clock});
    }
    ~DriverFrame() {
        if (!active) return;
        Frame frame = std::move(executor.stack.back());
        executor.stack.pop_back();
        executor.clock = std::max(executor.clock, frame.time);
        frame.lane->freeAt = std::max(frame.lane->freeAt, frame.time);
        frame.lane->busy = false;
        executor.schedule(frame.lane);
    }
    DriverFrame(const DriverFrame&) = delete;
    DriverFrame& operator=(const DriverFrame&) = delete;

private:
    VirtualExecutor& executor;
    bool active;
};

bool VirtualExecutor::laterTask(const Task& a, const Task& b) {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
}

bool VirtualExecutor::laterEntry(const Entry& a, const Entry& b) {
    return a.start != b.start ? a.start > b.start : a.sequence > b.sequence;
}

VirtualExecutor::VirtualExecutor()
    : clock(nanosecondsFromSeconds(startTime)), lastStart(never), dateOrigin(startDate - startTime) {}

VirtualExecutor::~VirtualExecutor() { shutDown(); }

// Driving

void VirtualExecutor::advance(double seconds) {
    requireDriver("advance");
    int64_t until = saturatingAdd(clock, std::max<int64_t>(nanosecondsFromSeconds(seconds), 0));
    while (step(until)) {
    }
    clock = std::max(clock, until);
}

bool VirtualExecutor::runUntilIdle(double horizon) {
    requireDriver("runUntilIdle");
    int64_t limit = saturatingAdd(clock, std::max<int64_t>(nanosecondsFromSeconds(horizon), 0));
    bool idle = true;
    while (idle && liveOneShots() > 0) idle = step(limit);
    clock = std::max(clock, lastStart);
    return idle;
}

double VirtualExecutor::now() const { return static_cast<double>(clock) / 1e9; }

void VirtualExecutor::setDate(double date) { dateOrigin = date - static_cast<double>(currentTime()) / 1e9; }

std::size_t VirtualExecutor::pendingCount() {
    dropCancelled();
    std::size_t count = 0;
    for (const auto& lane : lanesWithWork()) count += lane->tasks.size();
    return count;
}

double VirtualExecutor::freeAt(DispatchTarget& target) {
    auto lane = target.stateIfBound<Lane>(id());
    int64_t free = lane ? std::max(lane->freeAt, clock) : clock;
    return static_cast<double>(free) / 1e9;
}

void VirtualExecutor::requireDriver(const char* operation) const {
    if (!stack.empty()) dispatchFatal(std::string(operation) + " was called from inside a task");
}

// Clocks

int64_t VirtualExecutor::currentTime() const { return stack.empty() ? clock : stack.back().time; }

int64_t VirtualExecutor::uptimeNanoseconds() { return currentTime(); }

double VirtualExecutor::date() { return dateOrigin + static_cast<double>(currentTime()) / 1e9; }

void VirtualExecutor::spend(int64_t nanoseconds) { catchUp(saturatingAdd(currentTime(), nanoseconds)); }

// Moves the calling code's time on to `time`; for the driver that holds the main lane too.
void VirtualExecutor::catchUp(int64_t time) {
    if (!stack.empty()) {
        stack.back().time = std::max(stack.back().time, time);
        return;
    }
    clock = std::max(clock, time);
    auto lane = mainLane();
    lane->freeAt = std::max(lane->freeAt, clock);
    schedule(lane);
}

// Lanes and the order of work

std::shared_ptr<VirtualExecutor::Lane> VirtualExecutor::laneFor(
    const std::shared_ptr<DispatchTarget>& target) {
    auto make = [&] {
        auto lane = std::make_shared<Lane>();
        lane->target = target.get();
        lane->label = target->label;
        if (target->kind == DispatchTarget::Kind::runLoop) lane->loop = target;
        return lane;
    };
    // Each task of a concurrent queue runs as if on a thread of its own.
    if (target->kind == DispatchTarget::Kind::concurrent) return make();
    return target->state<Lane>(id(), make);
}

std::shared_ptr<VirtualExecutor::Lane> VirtualExecutor::mainLane() { return laneFor(DispatchTarget::main()); }

void VirtualExecutor::schedule(const std::shared_ptr<Lane>& lane) {
    ++lane->version;
    if (lane->busy || lane->tasks.empty()) return;
    const Task& head = lane->tasks.front();
    ready.push_back({std::max(head.deadline, lane->freeAt), head.sequence, lane, lane->version});
    std::push_heap(ready.begin(), ready.end(), laterEntry);
}

void VirtualExecutor::submit(const std::shared_ptr<DispatchTarget>& target, Work work,
                             std::optional<int64_t> deadline) {
    auto lane = laneFor(target);
    int64_t at = std::max(deadline.value_or(never), currentTime());
    if (!work.repeating) ++oneShots;
    Task task{at, sequence++, std::make_unique<Work>(std::move(work)), target};
    bool becomesHead = lane->tasks.empty() || laterTask(lane->tasks.front(), task);
    lane->tasks.push_back(std::move(task));
    std::push_heap(lane->tasks.begin(), lane->tasks.end(), laterTask);
    if (becomesHead) schedule(lane);
}

// Runs the next task that starts at or before `limit`; false when there is none.
bool VirtualExecutor::step(int64_t limit) {
    while (!ready.empty()) {
        std::pop_heap(ready.begin(), ready.end(), laterEntry);
        Entry& top = ready.back();
        if (top.version != top.lane->version) {
            ready.pop_back();
            continue;
        }
        if (top.start > limit) {
            std::push_heap(ready.begin(), ready.end(), laterEntry);
            return false;
        }
        Entry entry = std::move(top);
        ready.pop_back();
        auto& tasks = entry.lane->tasks;
        std::pop_heap(tasks.begin(), tasks.end(), laterTask);
        Task task = std::move(tasks.back());
        tasks.pop_back();
        if (!task.work->repeating) --oneShots;
        if (task.work->isCancelled()) {
            schedule(entry.lane);
            task.work->skip();
            continue;
        }
        lastStart = std::max(lastStart, entry.start);
        execute(entry.lane, entry.start, *task.work);
        return true;
    }
    return false;
}

void VirtualExecutor::execute(const std::shared_ptr<Lane>& lane, int64_t start, Work& work) {
    lane->busy = true;
    ++lane->version;
    stack.push_back({lane, start});
    struct Finish {
        VirtualExecutor& executor;
        ~Finish() {
            Frame frame = std::move(executor.stack.back());
            executor.stack.pop_back();
            frame.lane->freeAt = frame.time;
            frame.lane->busy = false;
            executor.schedule(frame.lane);
        }
    } finish{*this};
    work.run();
}

// Runs other lanes' work until `done` holds; false when the deadline came first.
bool VirtualExecutor::blockUntil(const std::function<bool()>& done, std::optional<int64_t> deadline) {
    DriverFrame driver(*this);
    while (!done()) {
        int64_t limit = deadline.value_or(std::numeric_limits<int64_t>::max());
        // Only repeating timers left: they may still bring what is awaited, but not forever.
        if (!deadline && liveOneShots() == 0)
            limit = saturatingAdd(currentTime(), nanosecondsFromSeconds(defaultHorizon));
        if (step(limit)) continue;
        if (deadline) return false;
        dispatchFatal("deadlock: waiting for work that can never run");
    }
    return true;
}

std::size_t VirtualExecutor::liveOneShots() {
    if (Cancellable::cancellations() != cancellationsSeen) dropCancelled();
    return oneShots;
}

std::vector<std::shared_ptr<VirtualExecutor::Lane>> VirtualExecutor::lanesWithWork() const {
    std::vector<std::shared_ptr<Lane>> lanes;
    for (const Entry& entry : ready)
        if (entry.version == entry.lane->version) lanes.push_back(entry.lane);
    for (const Frame& frame : stack)
        if (!frame.lane->tasks.empty()) lanes.push_back(frame.lane);
    std::sort(lanes.begin(), lanes.end());
    lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
    return lanes;
}

void VirtualExecutor::dropCancelled() {
    cancellationsSeen = Cancellable::cancellations();
    std::vector<Work> dropped;
    for (const auto& lane : lanesWithWork()) {
        auto cancelled = std::partition(lane->tasks.begin(), lane->tasks.end(),
                                        [](const Task& task) { return !task.work->isCancelled(); });
        if (cancelled == lane->tasks.end()) continue;
        for (auto task = cancelled; task != lane->tasks.end(); ++task) {
            if (!task->work->repeating) --oneShots;
            dropped.push_back(std::move(*task->work));
        }
        lane->tasks.erase(cancelled, lane->tasks.end());
        std::make_heap(lane->tasks.begin(), lane->tasks.end(), laterTask);
        schedule(lane);
    }
    for (Work& work : dropped) work.skip();
}

// Waiting

void VirtualExecutor::sync(const std::shared_ptr<DispatchTarget>& target,
                           const std::function<void()>& block) {
    auto lane = laneFor(target);
    if (target->kind == DispatchTarget::Kind::concurrent) {
        // Runs at once, on the caller's behalf, as the platform does for concurrent queues.
        lane->busy = true;
        stack.push_back({lane, currentTime()});
        struct Finish {
            VirtualExecutor& executor;
            ~Finish() {
                int64_t end = executor.stack.back().time;
                executor.stack.pop_back();
                executor.catchUp(end);
            }
        } finish{*this};
        block();
        return;
    }
    if (lane->busy || isCurrent(*target))
        dispatchFatal("deadlock: sync onto " + target->label +
                      ", which is running the caller or waiting for it");
    bool finished = false;
    int64_t end = 0;
    submit(target,
           Work{.block =
                    [&] {
                        block();
                        end = currentTime();
                        finished = true;
                    }},
           std::nullopt);
    blockUntil([&] { return finished; }, std::nullopt);
    catchUp(end);
}

DispatchTimeoutResult VirtualExecutor::wait(SemaphoreState& semaphore, std::optional<int64_t> deadline) {
    if (!blockUntil([&] { return semaphore.value > 0; }, deadline)) {
        catchUp(*deadline);
        return DispatchTimeoutResult::timedOut;
    }
    --semaphore.value;
    int64_t signalled = semaphore.signalTimes.front();
    semaphore.signalTimes.pop_front();
    catchUp(signalled);
    return DispatchTimeoutResult::success;
}

void VirtualExecutor::signal(SemaphoreState& semaphore) {
    ++semaphore.value;
    semaphore.signalTimes.push_back(currentTime());
}

// Identity of the calling code

bool VirtualExecutor::isCurrent(const DispatchTarget& target) {
    if (stack.empty()) return &target == DispatchTarget::main().get();
    return stack.back().lane->target == &target;
}

bool VirtualExecutor::isMainThread() { return isCurrent(*DispatchTarget::main()); }

std::string VirtualExecutor::currentQueueLabel() {
    return stack.empty() ? DispatchTarget::main()->label : stack.back().lane->label;
}

// Run loops and threads

std::shared_ptr<DispatchTarget> VirtualExecutor::currentRunLoop() {
    if (stack.empty()) return DispatchTarget::main();
    const auto& lane = stack.back().lane;
    if (auto loop = lane->loop.lock()) return loop;
    auto loop =
        std::make_shared<DispatchTarget>(DispatchTarget::Kind::runLoop, "run loop", DispatchQoS::unspecified);
    loop->state<Lane>(id(), [&] { return lane; });
    lane->loop = loop;
    return loop;
}

void VirtualExecutor::run(const std::shared_ptr<DispatchTarget>&, std::optional<int64_t>) {}

void VirtualExecutor::stop(const std::shared_ptr<DispatchTarget>&) {}

void VirtualExecutor::startThread(const std::shared_ptr<DispatchTarget>& loop, std::function<void()> body,
                                  const std::string&) {
    threadLoops.push_back(loop);
    submit(loop, Work{.block = std::move(body)}, std::nullopt);
}

void VirtualExecutor::shutDown() {
    // Dropping work may make more (a closure's destructor may submit), so repeat until none is left.
    for (auto lanes = lanesWithWork(); !lanes.empty(); lanes = lanesWithWork()) {
        std::vector<Task> dropped;
        for (const auto& lane : lanes) {
            std::move(lane->tasks.begin(), lane->tasks.end(), std::back_inserter(dropped));
            lane->tasks.clear();
            ++lane->version;
        }
        ready.clear();
        dropped.clear();
    }
    ready.clear();
    oneShots = 0;
    threadLoops.clear();
}

}  // namespace corvalen
