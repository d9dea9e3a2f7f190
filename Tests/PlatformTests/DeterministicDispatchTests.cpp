/*
 * Exercises a virtual-time executor that stands in for the platform's dispatch queues, run loops,
 * timers, groups and semaphores. Each test makes a DeterministicDispatch, submits work, then
 * drives the clock with advance() or runUntilIdle() and checks both the order work ran in and the
 * virtual time it saw. The clock reads 10'000 at the start of a test and moves through advance(),
 * runUntilIdle(), spendTime() and sleeps, so expected timestamps compare exactly. Serial queues
 * are lanes whose busy time delays only their own later work, while global-queue tasks overlap.
 * The randomised workload at the end checks that one seed always yields one trace.
 */
#include <random>

#include "TestSupport.h"

using namespace corvalen;

namespace {

// What ran, where and when: "label@seconds after the start".
struct Trace {
    std::vector<std::string> events;

    // The returned block captures this, so the Trace must stay alive until every block made here
    // has run or been dropped.
    std::function<void()> mark(std::string label) {
        return [this, label] { note(label); };
    }
    void note(const std::string& label) {
        // std::to_string prints six decimals and substr keeps five characters, so 0.1 s becomes
        // "0.100000" and then "0.100"; from 10 s on the cut loses precision, so 12.5 becomes
        // "12.50".
        events.push_back(label + "@" +
                         std::to_string(CACurrentMediaTime() - VirtualExecutor::startTime).substr(0, 5));
    }
};

}  // namespace

// All six blocks are submitted at the same instant, so the four due now run in submission order
// across three different queues, ahead of the two with later deadlines.
TEST(DeterministicDispatch, RunsByStartTimeThenSubmissionOrder) {
    DeterministicDispatch dispatch;
    EXPECT_EQ(dispatch.now(), 10'000);
    Trace trace;
    DispatchQueue app("app"), window("window");
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.2, trace.mark("main.2"));
    app.asyncAfter(DispatchTime::now() + 0.1, trace.mark("app.1"));
    window.async(trace.mark("window.0"));
    DispatchQueue::main().async(trace.mark("main.0"));
    app.async(trace.mark("app.0"));
    // A deadline in the past means now, never earlier than the submitter's time.
    window.asyncAfter(DispatchTime::now() + -5.0, trace.mark("window.past"));
    // The count covers all six, including the past deadline, which has not run yet.
    EXPECT_EQ(dispatch.pendingCount(), 6u);

    // The window closes at 10'000.1 inclusive: app.1, due exactly then, runs, and main.2 at 0.2
    // stays queued.
    dispatch.advance(0.1);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"window.0@0.000", "main.0@0.000", "app.0@0.000",
                                                      "window.past@0.000", "app.1@0.100"}));
    EXPECT_EQ(dispatch.now(), 10'000.1);
    // Returns true because the queue drains; the clock stops at the last deadline it served,
    // 10'000.2.
    EXPECT_TRUE(dispatch.runUntilIdle());
    EXPECT_EQ(trace.events.back(), "main.2@0.200");
    EXPECT_EQ(dispatch.now(), 10'000.2);
    EXPECT_EQ(dispatch.pendingCount(), 0u);
}

TEST(DeterministicDispatch, CancelledWorkNeverStartsAndHoldsNothingUp) {
    DeterministicDispatch dispatch;
    int ran = 0;
    DispatchWorkItem early([&] { ++ran; });
    DispatchWorkItem late([&] { ++ran; });
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 1.0, early);
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 60.0, late);
    early.cancel();
    late.cancel();
    // Cancelling before the deadline removes both items from the pending count at once.
    EXPECT_EQ(dispatch.pendingCount(), 0u);
    EXPECT_TRUE(dispatch.runUntilIdle());
    EXPECT_EQ(ran, 0);
    // Called-off work does not drag the clock to its deadline.
    EXPECT_EQ(dispatch.now(), 10'000);

    // Cancelled while it runs: the block goes on and can see it.
    bool sawCancel = false;
    // The item lives in an optional so that its own block can name it after emplace() has built
    // it.
    std::optional<DispatchWorkItem> running;
    running.emplace([&] {
        running->cancel();
        sawCancel = running->isCancelled();
    });
    DispatchQueue("q").async(*running);
    dispatch.runUntilIdle();
    EXPECT_TRUE(sawCancel);

    // The debounce idiom: only the last of a burst runs, one interval after it.
    std::optional<DispatchWorkItem> pending;
    std::vector<double> refreshes;
    // Each notice cancels the previous item and schedules a new one 1 s out, then 0.2 s pass. The
    // fifth is scheduled at 10'000.8, so it fires at 10'001.8, and every earlier deadline was
    // cancelled before it came due.
    for (int notice = 0; notice < 5; ++notice) {
        if (pending) pending->cancel();
        pending.emplace([&] { refreshes.push_back(CACurrentMediaTime()); });
        DispatchQueue::main().asyncAfter(DispatchTime::now() + 1.0, *pending);
        dispatch.advance(0.2);
    }
    dispatch.runUntilIdle();
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0], 10'001.8);
}

TEST(DeterministicDispatch, BlockingCallsDelayOnlyTheirOwnLane) {
    DeterministicDispatch dispatch;
    DispatchQueue hung("com.quarnevillet.corvalen.app.42");
    std::vector<double> mainTimes;
    double handedOver = 0;
    double secondRead = 0;
    // The first task holds the hung lane from 10'000 to 10'000.5, so the second read on the same
    // lane starts at 10'000.5, while the main lane's timers at 0.1 and 0.3 run on time.
    hung.async([&] {
        spendTime(0.5);  // an Accessibility call that times out
        DispatchQueue::main().async([&] { handedOver = CACurrentMediaTime(); });
    });
    hung.async([&] { secondRead = CACurrentMediaTime(); });
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.1,
                                     [&] { mainTimes.push_back(CACurrentMediaTime()); });
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.3,
                                     [&] { mainTimes.push_back(CACurrentMediaTime()); });

    dispatch.advance(0.3);
    EXPECT_EQ(mainTimes, (std::vector<double>{10'000.1, 10'000.3}));
    EXPECT_EQ(dispatch.freeAt(hung), 10'000.5);
    EXPECT_EQ(dispatch.freeAt(DispatchQueue::main()), 10'000.3);
    // The hand-over to main is only submitted at 10'000.5, which lies past the 0.3 s window, so it
    // has not run yet.
    EXPECT_EQ(handedOver, 0);
    dispatch.runUntilIdle();
    EXPECT_EQ(secondRead, 10'000.5);
    EXPECT_EQ(handedOver, 10'000.5);

    // The test itself stands for the main thread: its sleep holds the main lane.
    double mainRan = 0;
    DispatchQueue::main().async([&] { mainRan = CACurrentMediaTime(); });
    // The clock is at 10'000.5 after the previous run; the 0.25 s sleep keeps the main lane busy,
    // so the block queued before it starts at 10'000.75.
    Thread::sleep(0.25);
    EXPECT_EQ(CACurrentMediaTime(), 10'000.75);
    dispatch.runUntilIdle();
    EXPECT_EQ(mainRan, 10'000.75);
}

TEST(DeterministicDispatch, GlobalQueueTasksRunSideBySide) {
    DeterministicDispatch dispatch;
    std::vector<double> delivered;
    // Each of the three tasks spends 1 s, but global-queue tasks overlap, so all three deliver at
    // 10'001, not at 10'001, 10'002 and 10'003.
    for (int scan = 0; scan < 3; ++scan)
        DispatchQueue::global(DispatchQoS::userInitiated).async([&] {
            spendTime(1.0);
            DispatchQueue::main().async([&] { delivered.push_back(CACurrentMediaTime()); });
        });
    dispatch.runUntilIdle();
    EXPECT_EQ(delivered, (std::vector<double>{10'001, 10'001, 10'001}));

    // A poll that never ends is reported, not followed forever.
    std::function<void()> poll = [&] { DispatchQueue::main().asyncAfter(DispatchTime::now() + 1.0, poll); };
    poll();
    // A limit of 30 s makes runUntilIdle give up and return false: starting at 10'001 the clock
    // ends at 10'031 with the next poll still queued.
    EXPECT_FALSE(dispatch.runUntilIdle(30));
    EXPECT_EQ(dispatch.now(), 10'031);
    EXPECT_EQ(dispatch.pendingCount(), 1u);
}

TEST(DeterministicDispatch, SyncWaitsForEarlierWorkAndTakesItsTime) {
    DeterministicDispatch dispatch;
    DispatchQueue app("app");
    std::vector<std::string> order;
    app.async([&] {
        order.push_back("earlier");
        EXPECT_EQ(DispatchQueue::currentLabel(), "app");
        spendTime(0.2);
    });
    int answer = 0;
    double after = 0;
    DispatchQueue::main().async([&] {
        // sync waits for the earlier 0.2 s task on app and then adds its own 0.1 s, so the main
        // task resumes at 10'000.3 and gets the block's return value.
        answer = app.sync([&] {
            order.push_back("sync");
            spendTime(0.1);
            return 42;
        });
        after = CACurrentMediaTime();
    });
    dispatch.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"earlier", "sync"}));
    EXPECT_EQ(answer, 42);
    EXPECT_DOUBLE_EQ(after, 10'000.3);

    // A concurrent queue runs a sync block at once, on the caller's behalf.
    bool onGlobal = false;
    // On a concurrent queue sync runs the block at once; isCurrent is true inside it, and
    // afterwards the caller is back on main.
    DispatchQueue::global(DispatchQoS::userInitiated).sync([&] {
        onGlobal = DispatchQueue::global(DispatchQoS::userInitiated).isCurrent();
    });
    EXPECT_TRUE(onGlobal);
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    EXPECT_EQ(DispatchQueue::currentLabel(), DispatchQueue::main().label());
    EXPECT_TRUE(Thread::isMainThread());
}

TEST(DeterministicDispatchDeathTest, SyncOntoTheCallingQueueIsReported) {
    // The threadsafe style re-runs the test binary for each death check, so the executor built
    // inside the block belongs to the child process alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            DeterministicDispatch dispatch;
            DispatchQueue::main().sync([] {});
        },
        "deadlock");
    // A wait that nothing can ever signal is caught as a deadlock rather than stalling the virtual
    // clock forever.
    EXPECT_DEATH(
        {
            DeterministicDispatch dispatch;
            DispatchSemaphore never;
            never.wait();
        },
        "deadlock");
}

TEST(DeterministicDispatchDeathTest, PreconditionsFollowTheLaneRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DeterministicDispatch dispatch;
    DispatchQueue worker("com.example.worker");
    // Between tasks the test stands for the main thread.
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    dispatchPrecondition(DispatchPredicate::notOnQueue(worker));
    bool checked = false;
    worker.async([&] {
        dispatchPrecondition(DispatchPredicate::notOnQueue(DispatchQueue::main()));
        checked = true;
    });
    dispatch.runUntilIdle();
    EXPECT_TRUE(checked);
    // The failure message names both lanes, the expected one and the one actually running.
    EXPECT_DEATH(
        {
            worker.async([] { dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main())); });
            dispatch.runUntilIdle();
        },
        "precondition failed: on main-thread, but running on com.example.worker");
    EXPECT_DEATH(dispatchPrecondition(DispatchPredicate::onQueue(worker)),
                 "precondition failed: on com.example.worker, but running on main-thread");
}

// A queue dropped with work on it lives until that work has run, as on the platform: a
// queue made meanwhile cannot take its place, and the work runs as its own queue's.
TEST(DeterministicDispatch, AQueueLivesWhileWorkIsQueuedOnIt) {
    DeterministicDispatch dispatch;
    // A weak reference, so the check can tell whether the dropped queue's target still exists
    // while and after its work runs.
    std::weak_ptr<DispatchTarget> dropped;
    bool alive = false, onMain = true;
    std::string label;
    {
        DispatchQueue temporary("temporary");
        dropped = temporary.target();
        temporary.async([&] {
            alive = dropped.lock() != nullptr;
            onMain = DispatchQueue::main().isCurrent();
            label = DispatchQueue::currentLabel();
        });
    }
    // Made after the temporary one is dropped but while its work is still queued; the task must
    // still report "temporary".
    DispatchQueue later("later");
    dispatch.runUntilIdle();
    EXPECT_TRUE(alive);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(label, "temporary");
    EXPECT_TRUE(dropped.expired());
}

TEST(DeterministicDispatch, RunLoopTimersKeepTheirScheduleWithoutCatchingUp) {
    DeterministicDispatch dispatch;
    std::vector<double> ghostChecks;
    // Repeats every 2 s; the 0.5 s tolerance does not move the fire times checked below.
    Timer ghosts(2.0, true, [&](const Timer&) { ghostChecks.push_back(CACurrentMediaTime()); });
    ghosts.setTolerance(0.5);
    RunLoop::main().add(ghosts, RunLoopMode::common);
    RunLoop::main().add(ghosts, RunLoopMode::common);  // a second add changes nothing

    dispatch.advance(4.0);
    EXPECT_EQ(ghostChecks, (std::vector<double>{10'002, 10'004}));
    // The main thread is busy for 5 s: one late fire, then back on the 2 s grid.
    DispatchQueue::main().async([] { spendTime(5.0); });
    // The main lane is busy from 10'004 to 10'009, so the fires due at 10'006 and 10'008 collapse
    // into one late fire at 10'009, and the next lands on the grid at 10'010.
    dispatch.advance(6.0);
    EXPECT_EQ(ghostChecks, (std::vector<double>{10'002, 10'004, 10'009, 10'010}));
    // Repeating timers never keep the executor from being idle.
    EXPECT_TRUE(dispatch.runUntilIdle());
    ghosts.invalidate();
    EXPECT_FALSE(ghosts.isValid());
    dispatch.advance(10);
    EXPECT_EQ(ghostChecks.size(), 4u);

    int once = 0;
    // A one-shot timer fires once at 10'000.5 past its start and is no longer valid afterwards.
    Timer single = Timer::scheduledTimer(0.5, false, [&](const Timer&) { ++once; });
    dispatch.runUntilIdle();
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single.isValid());

    // A timer may invalidate itself from its block.
    int fires = 0;
    // The block fires at 0.1, 0.2 and 0.3 s and invalidates the timer on the third fire, so 1 s of
    // time yields exactly 3 fires.
    Timer::scheduledTimer(0.1, true, [&](const Timer& timer) {
        if (++fires == 3) timer.invalidate();
    });
    dispatch.advance(1.0);
    EXPECT_EQ(fires, 3);
}

TEST(DeterministicDispatch, SourceTimersFireOnTheirQueueUntilCancelledOrDropped) {
    DeterministicDispatch dispatch;
    DispatchQueue animator("com.quarnevillet.corvalen.animator", DispatchQoS::userInteractive);
    std::vector<double> ticks;
    // Held in an optional so the handler can reach the timer to cancel it on the fourth tick.
    std::optional<DispatchSourceTimer> timer = DispatchSource::makeTimerSource(animator);
    // First deadline at 16 ms, then every 16,666,666 ns with 1 ms leeway; tick k lands at
    // 10'000.016 + k × 0.016666666.
    timer->schedule(DispatchTime::now() + DispatchTimeInterval::milliseconds(16),
                    DispatchTimeInterval::nanoseconds(16'666'666), DispatchTimeInterval::milliseconds(1));
    timer->setEventHandler([&] {
        EXPECT_TRUE(animator.isCurrent());
        ticks.push_back(CACurrentMediaTime());
        if (ticks.size() == 4) timer->cancel();
    });
    dispatch.advance(0.01);
    EXPECT_TRUE(ticks.empty()) << "made suspended: nothing fires before resume()";
    timer->resume();
    dispatch.advance(1.0);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_DOUBLE_EQ(ticks[0], 10'000.016);
    EXPECT_DOUBLE_EQ(ticks[3], 10'000.016 + 3 * 0.016666666);
    EXPECT_TRUE(timer->isCancelled());

    // Dropping the last handle stops a timer, as on the platform.
    int fired = 0;
    auto dropped = DispatchSource::makeTimerSource(animator);
    // Fires at 0.1 and 0.2 within the 0.25 s window, which gives the count of 2.
    dropped.schedule(DispatchTime::now() + 0.1, DispatchTimeInterval::milliseconds(100));
    dropped.setEventHandler([&] { ++fired; });
    dropped.resume();
    dispatch.advance(0.25);
    EXPECT_EQ(fired, 2);
    // Assigning a new source releases the only handle to the old one, which stops it.
    dropped = DispatchSource::makeTimerSource(animator);
    dispatch.advance(1.0);
    EXPECT_EQ(fired, 2);

    // A one-shot source timer counts as pending work; rescheduling voids the old deadline.
    int shots = 0;
    auto shot = DispatchSource::makeTimerSource(DispatchQueue::main());
    shot.setEventHandler([&] { ++shots; });
    shot.schedule(DispatchTime::now() + 5.0);
    shot.resume();
    // Rescheduling after resume() replaces the 5 s deadline, so runUntilIdle ends exactly 1 s
    // later with one shot and is not held to the old deadline.
    shot.schedule(DispatchTime::now() + 1.0);
    double start = dispatch.now();
    EXPECT_TRUE(dispatch.runUntilIdle());
    EXPECT_EQ(shots, 1);
    EXPECT_DOUBLE_EQ(dispatch.now(), start + 1.0);
}

TEST(DeterministicDispatch, GroupsNotifyOnceEmpty) {
    DeterministicDispatch dispatch;
    RecordedLog log;
    DispatchGroup group;
    std::vector<std::string> order;
    DispatchQueue first("first"), second("second");
    // The manual enter keeps the group open after both async blocks finish, so the notify must
    // wait for the matching leave.
    group.enter();
    first.async(group, [&] { order.push_back("first"); });
    second.async(group, [&] {
        spendTime(0.3);
        order.push_back("second");
    });
    group.notify(DispatchQueue::main(),
                 [&] { order.push_back("notified@" + std::to_string(CACurrentMediaTime())); });
    dispatch.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"})) << "one enter is still open";
    // The clock stands at 10'000.3 after the second block's 0.3 s; the leave runs then, so the
    // notify records that time.
    DispatchQueue::main().async([&] { group.leave(); });
    dispatch.runUntilIdle();
    EXPECT_EQ(order.back(), "notified@" + std::to_string(10'000.3));

    // An empty group notifies at once; an unbalanced leave is a logged fault, not a crash.
    bool emptyNotified = false;
    DispatchGroup empty;
    empty.notify(DispatchQueue::main(), [&] { emptyNotified = true; });
    // Leaving an empty group logs the fault that RecordedLog captures, and the earlier notify
    // still runs.
    empty.leave();
    dispatch.runUntilIdle();
    EXPECT_TRUE(emptyNotified);
    EXPECT_EQ(log.messages(OSLogType::fault),
              (std::vector<std::string>{"a dispatch group was left more often than it was entered"}));
}

TEST(DeterministicDispatch, ThreadsServeTheirOwnRunLoop) {
    DeterministicDispatch dispatch;
    std::optional<RunLoopSource> source;
    std::vector<std::string> performed;
    DispatchSemaphore ready(0);
    // The source is built and added on the new thread's own run loop; the semaphore makes the main
    // thread wait until that is done before it signals.
    Thread hotkeys([&] {
        source.emplace([&] {
            performed.push_back(Thread::isMainThread() ? "main" : "hotkeys");
            DispatchQueue::main().async([&] { performed.push_back("delivered"); });
        });
        RunLoop::current().add(*source, RunLoopMode::common);
        ready.signal();
        RunLoop::current().run();
    });
    hotkeys.setName("CorvalenWM hotkeys");
    hotkeys.setQualityOfService(DispatchQoS::userInteractive);
    hotkeys.start();
    // The start-up handshake: the main thread waits until the thread has its tap.
    ready.wait();

    source->signal();
    // Two signals before the loop's next turn coalesce into one perform, which runs on the hotkeys
    // thread and hands "delivered" to main.
    source->signal();  // signals before the loop's next turn coalesce
    dispatch.runUntilIdle();
    EXPECT_EQ(performed, (std::vector<std::string>{"hotkeys", "delivered"}));
    source->invalidate();
    // After invalidate, a signal performs nothing, so the list stays at two entries.
    source->signal();
    dispatch.runUntilIdle();
    EXPECT_EQ(performed.size(), 2u);

    // A source signalled before it joins a loop is served once it does.
    int mainPerforms = 0;
    RunLoopSource observer([&] { ++mainPerforms; });
    // The signal is kept until the source joins the main loop; after remove, a further signal goes
    // unserved, so the count stays at 1.
    observer.signal();
    RunLoop::main().add(observer, RunLoopMode::default_);
    dispatch.runUntilIdle();
    RunLoop::main().remove(observer, RunLoopMode::default_);
    observer.signal();
    dispatch.runUntilIdle();
    EXPECT_EQ(mainPerforms, 1);
}

TEST(DeterministicDispatch, SemaphoreWaitsTakeTheSignallersTimeOrTimeOutAndDatesFollowTheMediaClock) {
    DeterministicDispatch dispatch;
    EXPECT_EQ(currentDate(), VirtualExecutor::startDate);
    DispatchSemaphore done(0);
    DispatchQueue("worker").asyncAfter(DispatchTime::now() + 0.4, [&] { done.signal(); });
    // Nothing signals within 0.1 s, so the wait times out and itself advances the clock to
    // 10'000.1.
    EXPECT_EQ(done.wait(DispatchTime::now() + 0.1), DispatchTimeoutResult::timedOut);
    EXPECT_DOUBLE_EQ(CACurrentMediaTime(), 10'000.1);
    // The worker signals at 10'000.4, before the 1 s deadline, so the wait succeeds and takes the
    // signaller's time.
    EXPECT_EQ(done.wait(DispatchTime::now() + 1.0), DispatchTimeoutResult::success);
    EXPECT_DOUBLE_EQ(CACurrentMediaTime(), 10'000.4);

    // Once set, the date moves with the media clock: 2.5 s of advance, then the task's 1 s, give
    // 1'800'000'003.5.
    dispatch.setDate(1'800'000'000);
    dispatch.advance(2.5);
    EXPECT_DOUBLE_EQ(currentDate(), 1'800'000'002.5);
    double inTask = 0;
    DispatchQueue("slow").async([&] {
        spendTime(1.0);
        inTask = currentDate();
    });
    dispatch.runUntilIdle();
    EXPECT_DOUBLE_EQ(inTask, 1'800'000'003.5);
}

namespace {

// A workload of many queues, delays, blocking calls and hand-overs made from a seed;
// returns everything that happened, in order, with lane times.
std::vector<std::string> randomWorkload(unsigned seed) {
    // Six named queues plus main and a global queue; 300 root tasks start within 2 s, and each
    // task may spend up to 99 ms and, below depth 3, spawn a child either at once or up to 0.49 s
    // later.
    DeterministicDispatch dispatch;
    // A single generator is drawn from inside the tasks, so the trace repeats only if the tasks
    // run in the same order each time.
    std::mt19937 random(seed);
    std::vector<DispatchQueue> queues;
    for (int i = 0; i < 6; ++i) queues.emplace_back("q" + std::to_string(i));
    queues.push_back(DispatchQueue::main());
    queues.push_back(DispatchQueue::global());
    std::vector<std::string> trace;
    // Child blocks capture task by reference; this stays sound because runUntilIdle finishes all
    // of them before the function returns.
    std::function<void(int, int)> task = [&](int id, int depth) {
        trace.push_back(std::to_string(id) + "@" + std::to_string(CACurrentMediaTime()));
        if (random() % 3 == 0) spendTime((random() % 100) / 1000.0);
        if (depth < 3) {
            auto& queue = queues[random() % queues.size()];
            int child = static_cast<int>(random() % 1000);
            if (random() % 2)
                queue.async([&task, child, depth] { task(child, depth + 1); });
            else
                queue.asyncAfter(DispatchTime::now() + (random() % 50) / 100.0,
                                 [&task, child, depth] { task(child, depth + 1); });
        }
    };
    for (int id = 0; id < 300; ++id) {
        auto& queue = queues[random() % queues.size()];
        queue.asyncAfter(DispatchTime::now() + (random() % 200) / 100.0, [&task, id] { task(id, 0); });
    }
    EXPECT_TRUE(dispatch.runUntilIdle());
    return trace;
}

}  // namespace

TEST(DeterministicDispatch, RandomisedWorkloadRunsTheSameTwice) {
    auto first = randomWorkload(7);
    auto second = randomWorkload(7);
    // Each of the 300 roots logs one entry and children add more, so more than 300 shows that
    // spawned work ran.
    EXPECT_GT(first.size(), 300u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, randomWorkload(8));
}
