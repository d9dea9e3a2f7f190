// The real executor keeps the same contract with threads. These tests also run under
// ThreadSanitizer (scripts/test), which is what catches races here.

#include "TestSupport.h"

using namespace corvalen;

TEST(RealDispatch, SerialQueuesRunOneAtATimeInOrder) {
    RealDispatch dispatch;
    DispatchQueue serial("com.quarnevillet.corvalen.window.7");
    std::vector<int> order;  // touched only on the queue: the sanitizer proves it
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    // Each block counts itself in and out; a nonzero count on entry would mean two blocks
    // overlapped on the serial queue.
    for (int i = 0; i < 2'000; ++i)
        serial.async([&, i] {
            if (inside.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            inside.fetch_sub(1);
        });
    // sync is queued behind all 2,000 blocks on a serial queue, so it returns only after they ran,
    // copying order on the queue itself.
    std::vector<int> seen = serial.sync([&] { return order; });
    ASSERT_EQ(seen.size(), 2'000u);
    for (int i = 0; i < 2'000; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_FALSE(overlapped);

    // Global queues run work in parallel and deliver to the main queue.
    std::atomic<int> done{0};
    // delivered is written only from main-queue blocks, which run on this thread inside
    // runMainUntil.
    std::vector<int> delivered;
    for (int i = 0; i < 8; ++i)
        DispatchQueue::global(DispatchQoS::userInitiated).async([&, i] {
            EXPECT_FALSE(Thread::isMainThread());
            DispatchQueue::main().async([&, i] {
                EXPECT_TRUE(DispatchQueue::main().isCurrent());
                delivered.push_back(i);
                ++done;
            });
        });
    // Nothing on the main queue runs until runMainUntil serves it here, so the eight deliveries
    // happen during this call.
    EXPECT_TRUE(dispatch.runMainUntil([&] { return done == 8; }));
    EXPECT_EQ(delivered.size(), 8u);
}

TEST(RealDispatch, TheLanesOfGoneQueuesAreForgotten) {
    RealDispatch dispatch;
    // Each queue lives for one statement: created, synced once, then destroyed, leaving its lane
    // to be swept.
    for (int i = 0; i < 2000; ++i) DispatchQueue("com.example.window." + std::to_string(i)).sync([] {});
    // A sweep every 64 new lanes keeps those alive at the last sweep (queues still held by
    // their last drain, on a busy machine some dozens) and the newer ones.
    EXPECT_LT(dispatch.lanesKept(), 200u);
}

TEST(RealDispatch, DelayedWorkWaitsForItsDeadlineAndCancelledWorkNeverRuns) {
    RealDispatch dispatch;
    double submitted = CACurrentMediaTime();
    double ranAt = 0;
    std::atomic<bool> cancelledRan{false};
    DispatchWorkItem cancelled([&] { cancelledRan = true; });
    // The main queue is served only inside runMainUntil, so the cancel right after scheduling
    // comes before the 0.02 deadline can be served.
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.02, cancelled);
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.05, [&] { ranAt = CACurrentMediaTime(); });
    cancelled.cancel();
    EXPECT_TRUE(dispatch.runMainUntil([&] { return ranAt > 0; }));
    // submitted was read before scheduling, so a run at the 0.05 deadline or later gives a
    // difference of at least 0.05.
    EXPECT_GE(ranAt - submitted, 0.05);
    EXPECT_FALSE(cancelledRan);

    DispatchQueue worker("worker");
    std::atomic<bool> workerRan{false};
    worker.asyncAfter(DispatchTime::now() + 0.01, [&] { workerRan = true; });
    // runMainUntil also ends on a flag set by another queue's thread, not only by main-queue work.
    EXPECT_TRUE(dispatch.runMainUntil([&] { return workerRan.load(); }));
}

TEST(RealDispatch, SyncCrossesQueuesAndReachesTheMainThread) {
    RealDispatch dispatch;
    DispatchQueue app("app"), window("window");
    std::atomic<int> result{0};
    app.async([&] {
        // A sync from one queue onto another runs with window current and labelled; -1000 marks
        // any wrong answer so the sum misses 42.
        int fromWindow = window.sync(
            [&] { return window.isCurrent() && DispatchQueue::currentLabel() == "window" ? 20 : -1000; });
        // This sync from a worker onto main blocks until the test thread serves the main queue in
        // runMainUntil below.
        int fromMain = DispatchQueue::main().sync([] { return Thread::isMainThread() ? 22 : -1000; });
        result = fromWindow + fromMain;
    });
    EXPECT_TRUE(dispatch.runMainUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
}

TEST(RealDispatch, TheMainRunLoopRunsUntilADateOrAStop) {
    RealDispatch dispatch;
    bool served = false;
    DispatchQueue::main().async([&] { served = true; });
    double started = CACurrentMediaTime();
    // Run with a date, the loop keeps going past the queued block until the date, 0.03 later;
    // 0.029 leaves a millisecond of slack.
    RunLoop::main().run(currentDate() + 0.03);
    EXPECT_TRUE(served);
    EXPECT_GE(CACurrentMediaTime() - started, 0.029);

    // A stop asked for from another thread ends a run without a date.
    DispatchQueue::global().asyncAfter(DispatchTime::now() + 0.01, [] { RunLoop::main().stop(); });
    // Without a date this returns only when the stop queued 0.01 from now reaches the main loop.
    RunLoop::main().run();
    EXPECT_TRUE(DispatchQueue::main().isCurrent()) << "back on the main thread, outside the loop";
}

TEST(RealDispatch, GroupsNotifyAfterTheLastLeave) {
    RealDispatch dispatch;
    DispatchGroup group;
    std::atomic<int> finished{0};
    bool notified = false;
    int finishedWhenNotified = -1;
    for (int i = 0; i < 16; ++i)
        DispatchQueue::global().async(group, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++finished;
        });
    // notify is registered after all 16 blocks entered the group, so it fires only once each has
    // left, having counted itself.
    group.notify(DispatchQueue::main(), [&] {
        finishedWhenNotified = finished;
        notified = true;
    });
    EXPECT_TRUE(dispatch.runMainUntil([&] { return notified; }));
    EXPECT_EQ(finishedWhenNotified, 16);
}

TEST(RealDispatch, SourceTimerRepeatsOnItsQueueUntilCancelled) {
    RealDispatch dispatch;
    DispatchQueue animator("com.quarnevillet.corvalen.animator", DispatchQoS::userInteractive);
    std::atomic<int> ticks{0};
    std::atomic<bool> wrongQueue{false};
    auto timer = DispatchSource::makeTimerSource(animator);
    // First tick 2 ms from now, then every 2 ms, with 1 ms of leeway.
    timer.schedule(DispatchTime::now() + DispatchTimeInterval::milliseconds(2),
                   DispatchTimeInterval::milliseconds(2), DispatchTimeInterval::milliseconds(1));
    timer.setEventHandler([&] {
        if (!animator.isCurrent()) wrongQueue = true;
        // The handler cancels its own timer on the fifth tick; the 20 ms sleep afterwards spans
        // about ten more intervals, so ticks staying at 5 shows none came after the cancel.
        if (++ticks == 5) timer.cancel();
    });
    timer.resume();
    EXPECT_TRUE(dispatch.runMainUntil([&] { return timer.isCancelled(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(wrongQueue);
}

TEST(RealDispatch, ThreadWithItsOwnRunLoopServesSourcesAndTimers) {
    RealDispatch dispatch;
    std::optional<RunLoopSource> source;
    std::optional<RunLoop> loop;
    std::atomic<int> performed{0};
    std::atomic<int> timerFires{0};
    std::atomic<bool> onMain{true};
    DispatchSemaphore ready(0);
    Thread hotkeys([&] {
        // The source and the loop are made on the new thread, so they belong to its run loop, and
        // the scheduled timer goes onto that same loop.
        source.emplace([&] {
            onMain = Thread::isMainThread();
            ++performed;
        });
        loop = RunLoop::current();
        loop->add(*source, RunLoopMode::common);
        Timer::scheduledTimer(0.005, true, [&](const Timer& timer) {
            if (++timerFires == 3) timer.invalidate();
        });
        // Signalling only after setup keeps the main thread from using source or loop before they
        // exist.
        ready.signal();
        RunLoop::current().run();
    });
    hotkeys.setName("CorvalenWM hotkeys");
    hotkeys.start();
    ready.wait();
    // Signalled from the main thread, the source performs on the hotkeys thread, so onMain ends
    // false.
    source->signal();
    EXPECT_TRUE(dispatch.runMainUntil([&] { return performed == 1 && timerFires == 3; }));
    EXPECT_FALSE(onMain);
    // Stopping the loop lets the thread's run() return and the thread end.
    loop->stop();
}

TEST(RealDispatch, SemaphoresLocksAndOnceAcrossThreads) {
    RealDispatch dispatch;
    DispatchSemaphore never(0);
    double before = CACurrentMediaTime();
    // Nothing signals never, so the wait times out at its 0.02 deadline.
    EXPECT_EQ(never.wait(DispatchTime::now() + 0.02), DispatchTimeoutResult::timedOut);
    EXPECT_GE(CACurrentMediaTime() - before, 0.02);

    OSAllocatedUnfairLock<std::vector<int>> latest;
    NSLock plain;
    int guardedByPlain = 0;
    DispatchOnce once;
    std::atomic<int> initialised{0};
    DispatchGroup group;
    // Eight blocks of 500 steps give the 4,000 counted below under both locks, while the once
    // block runs for only one of them.
    for (int i = 0; i < 8; ++i)
        DispatchQueue::global().async(group, [&, i] {
            once.perform([&] { ++initialised; });
            for (int j = 0; j < 500; ++j) {
                latest.withLock([&](std::vector<int>& values) { values.push_back(i); });
                std::lock_guard lock(plain);
                ++guardedByPlain;
            }
        });
    bool done = false;
    group.notify(DispatchQueue::main(), [&] { done = true; });
    EXPECT_TRUE(dispatch.runMainUntil([&] { return done; }));
    EXPECT_EQ(latest.withLock([](const std::vector<int>& values) { return values.size(); }), 4'000u);
    EXPECT_EQ(plain.withLock([&] { return guardedByPlain; }), 4'000);
    EXPECT_EQ(initialised, 1);
}

TEST(RealDispatch, LoggingFromManyThreadsLosesNothing) {
    RealDispatch dispatch;
    RecordedLog log;
    const Logger logger("com.quarnevillet.corvalen", "tiler");
    DispatchGroup group;
    for (int thread = 0; thread < 8; ++thread)
        DispatchQueue::global().async(group, [&, thread] {
            // 8 threads of 100 lines each: 800 messages expected under the tiler category.
            for (int line = 0; line < 100; ++line) logger.log("line %d of %d", line, thread);
        });
    bool done = false;
    group.notify(DispatchQueue::main(), [&] { done = true; });
    EXPECT_TRUE(dispatch.runMainUntil([&] { return done; }));
    EXPECT_EQ(log.messages("tiler").size(), 800u);
}

TEST(RealDispatch, ShuttingDownStopsThreadsAndDropsQueuedWork) {
    std::atomic<bool> lateRan{false};
    std::atomic<bool> mainRan{false};
    std::atomic<bool> threadEnded{false};
    {
        RealDispatch dispatch;
        DispatchQueue queue("queue");
        // Work that holds its own queue, pending at shutdown: dropping it must free both.
        queue.asyncAfter(DispatchTime::now() + 60.0, [queue, &lateRan] { lateRan = true; });
        DispatchQueue::main().async([&] { mainRan = true; });
        auto timer = DispatchSource::makeTimerSource(queue);
        timer.schedule(DispatchTime::now() + 60.0, DispatchTimeInterval::seconds(1));
        // The handler holds its own timer, so the source keeps itself alive until it is dropped.
        timer.setEventHandler([timer] {});
        timer.resume();
        DispatchSemaphore running(0);
        Thread loopOwner([&] {
            running.signal();
            RunLoop::current().run();  // never stopped: the shutdown must end it
            threadEnded = true;
        });
        loopOwner.start();
        running.wait();
        timer.cancel();
    }
    EXPECT_FALSE(lateRan);
    EXPECT_FALSE(mainRan) << "nobody ran the main loop";
    EXPECT_TRUE(threadEnded);
}

TEST(RealDispatchDeathTest, SyncOntoTheRunningQueueIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A sync onto the queue already running the caller could never start, so it is reported as a
    // deadlock instead of hanging.
    EXPECT_DEATH(
        {
            RealDispatch dispatch;
            DispatchQueue queue("queue");
            queue.sync([&] { queue.sync([] {}); });
        },
        "deadlock");
}

TEST(RealDispatchDeathTest, PreconditionsHoldOnTheirQueueAndEndTheProcessElsewhere) {
    // The threadsafe style re-runs the test in a fresh process for each death, since dispatch has
    // threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RealDispatch dispatch;
    DispatchQueue worker("com.example.worker");
    // The test thread is the main queue, so this holds.
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    worker.sync([&] {
        dispatchPrecondition(DispatchPredicate::onQueue(worker));
        dispatchPrecondition(DispatchPredicate::notOnQueue(DispatchQueue::main()));
    });
    // The failure names the expected queue as main-thread and the running one by its label.
    EXPECT_DEATH(worker.sync([] { dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main())); }),
                 "precondition failed: on main-thread, but running on com.example.worker");
    EXPECT_DEATH(dispatchPrecondition(DispatchPredicate::notOnQueue(DispatchQueue::main())),
                 "precondition failed: not on main-thread, but running on main-thread");
}
