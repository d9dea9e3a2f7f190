/*
 * Holds the process-wide dispatch state: the cancellation counter, the installed executor pointer,
 * and the shared main and global targets. Executor::current returns whatever an ExecutorScope
 * installed, or else a RealExecutor made once on first use. Scopes nest: each saves the pointer it
 * replaced, shuts its own executor down while it is still installed, and then puts the saved
 * pointer back.
 */
#include "Platform/Dispatch/Executor.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "Platform/Dispatch/RealExecutor.h"

namespace corvalen {

namespace {

std::atomic<uint64_t> cancellationCount{0};
std::atomic<uint64_t> executorCount{0};
std::atomic<Executor*> installedExecutor{nullptr};

}  // namespace

void Cancellable::noteCancellation() { cancellationCount.fetch_add(1, std::memory_order_relaxed); }

uint64_t Cancellable::cancellations() { return cancellationCount.load(std::memory_order_relaxed); }

// The group is left whether or not the block ran, so a group waiter is never left counting
// cancelled work.
void Work::run() {
    if (!isCancelled() && block) block();
    if (group) leaveGroup(*group);
}

void Work::skip() {
    if (group) leaveGroup(*group);
}

const std::shared_ptr<DispatchTarget>& DispatchTarget::main() {
    static const auto target =
        std::make_shared<DispatchTarget>(Kind::runLoop, "main-thread", DispatchQoS::userInteractive);
    return target;
}

const std::shared_ptr<DispatchTarget>& DispatchTarget::global(DispatchQoS qos) {
    static const auto targets = [] {
        std::array<std::shared_ptr<DispatchTarget>, 6> made;
        for (std::size_t level = 0; level < made.size(); ++level)
            made[level] = std::make_shared<DispatchTarget>(
                Kind::concurrent, "global." + std::to_string(level), static_cast<DispatchQoS>(level));
        return made;
    }();
    // Each QoS value indexes its own target; at() throws std::out_of_range for a value of six or
    // more.
    return targets.at(static_cast<std::size_t>(qos));
}

Executor::Executor() : identity(executorCount.fetch_add(1) + 1) {}

Executor& Executor::current() {
    if (Executor* executor = installedExecutor.load(std::memory_order_acquire)) return *executor;
    // Made once and never destroyed: threads may still ask for it while the process exits.
    static Executor* const fallback = [] {
        Executor* made = new RealExecutor();
        Executor* none = nullptr;
        // compare_exchange installs the fallback only if nothing was installed meanwhile. If a
        // scope got there first, the fallback exists but the installed executor is what gets
        // returned.
        installedExecutor.compare_exchange_strong(none, made);
        return made;
    }();
    Executor* executor = installedExecutor.load(std::memory_order_acquire);
    return executor ? *executor : *fallback;
}

ExecutorScope::ExecutorScope(std::unique_ptr<Executor> executor)
    : installed(std::move(executor)), previous(installedExecutor.exchange(installed.get())) {}

ExecutorScope::~ExecutorScope() {
    installed->shutDown();
    installedExecutor.store(previous);
}

void spendTime(double seconds) {
    int64_t nanoseconds = nanosecondsFromSeconds(seconds);
    if (nanoseconds > 0) Executor::current().spend(nanoseconds);
}

void dispatchFatal(std::string_view message) {
    std::fprintf(stderr, "dispatch: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace corvalen
