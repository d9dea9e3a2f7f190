/*
 * Carries ignored signals to dispatch signal sources through a pipe. For SIG_IGN, signal()
 * installs noteSignal, which writes the signal's number into the pipe; watch() records weak
 * references to sources. deliverPending() drains the pipe into per-signal counts and notifies each
 * live source watching a signal that arrived. Under the real executor, a detached thread polls the
 * pipe and delivers; otherwise it only drains, and the test delivers. The registry's mutex guards
 * the watches, dispositions and counts.
 */
#include "Platform/Darwin/Signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Darwin/SignalState.h"
#include "Platform/Dispatch/RealExecutor.h"

namespace corvalen {

namespace {

// The pipe the handler writes each signal's number into; made once, never closed.
std::array<int, 2> signalPipe{-1, -1};

// Runs as a signal handler, so it only writes and restores errno; when the pipe is full, the byte
// is dropped.
void noteSignal(int sig) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

struct Watch {
    std::weak_ptr<DispatchSourceSignal::State> source;
    int signal = 0;
};

// Made once and never destroyed: the watching thread may still use it as the process ends.
struct Registry {
    std::mutex mutex;
    std::vector<Watch> watches;
    std::array<sig_t, NSIG> dispositions{};  // as the application set them
    // Counts drained from the pipe but not yet delivered, indexed by signal number.
    std::array<unsigned long, NSIG> received{};
    bool watching = false;
};

Registry& registry() {
    static Registry* const shared = new Registry;
    return *shared;
}

void openPipe() {
    static std::once_flag made;
    std::call_once(made, [] {
        // If the pipe cannot be made, the ends stay -1 and drainPipe returns at once.
        if (::pipe(signalPipe.data()) != 0) return;
        // Non-blocking, so the handler never stalls and the read loop in drainPipe ends once the
        // pipe is empty.
        for (int end : signalPipe) ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    });
}

// Moves what the pipe holds into `received`; expects the registry's lock.
void drainPipe(Registry& shared) {
    if (signalPipe[0] < 0) return;
    unsigned char numbers[64];
    // Reads in chunks of up to 64 until read returns 0 or -1 (EAGAIN when empty); numbers of NSIG
    // or more are dropped.
    for (ssize_t count; (count = ::read(signalPipe[0], numbers, sizeof numbers)) > 0;)
        for (ssize_t i = 0; i < count; ++i)
            if (numbers[i] < NSIG) ++shared.received[numbers[i]];
}

bool underRealExecutor() { return dynamic_cast<RealExecutor*>(&Executor::current()) != nullptr; }

// The real executor's reader of the pipe. (The deterministic executor's is the test.)
void startWatching(Registry& shared) {
    // Only the first call starts the thread; later calls find watching already true.
    if (std::exchange(shared.watching, true)) return;
    std::thread([] {
        pollfd readable{.fd = signalPipe[0], .events = POLLIN, .revents = 0};
        for (;;) {
            // Blocks until the pipe is readable; an interrupted poll simply loops, while any other
            // error ends the thread.
            if (::poll(&readable, 1, -1) < 0 && errno != EINTR) return;
            // The executor is checked on each wake-up, so the thread delivers only while the real
            // executor is current.
            if (underRealExecutor()) {
                signals::deliverPending();
            } else {
                std::lock_guard lock(registry().mutex);
                drainPipe(registry());
            }
        }
    }).detach();
}

}  // namespace

sig_t signal(int sig, sig_t handler) {
    if (sig <= 0 || sig >= NSIG) return SIG_ERR;
    openPipe();
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    if (handler == SIG_IGN) {
        // Ignored, but noted for the signal sources.
        struct sigaction noting {};
        noting.sa_handler = noteSignal;
        noting.sa_flags = SA_RESTART;
        sigemptyset(&noting.sa_mask);
        if (::sigaction(sig, &noting, nullptr) != 0) return SIG_ERR;
    } else if (::signal(sig, handler) == SIG_ERR) {
        return SIG_ERR;
    }
    // Answers the handler the application last set here, not the noting handler actually installed
    // for SIG_IGN.
    return std::exchange(shared.dispositions[static_cast<std::size_t>(sig)], handler);
}

void signals::watch(const std::shared_ptr<DispatchSourceSignal::State>& source, int signal) {
    openPipe();
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    // Sources whose state was dropped are pruned here, on each new watch.
    std::erase_if(shared.watches, [](const Watch& watch) { return watch.source.expired(); });
    shared.watches.push_back({source, signal});
    if (underRealExecutor()) startWatching(shared);
}

int signals::deliverPending() {
    // Sources are collected under the lock and notified only after it is released, so notify never
    // runs holding the registry's mutex.
    std::vector<std::pair<std::shared_ptr<DispatchSourceSignal::State>, unsigned long>> heard;
    int total = 0;
    {
        Registry& shared = registry();
        std::lock_guard lock(shared.mutex);
        drainPipe(shared);
        for (std::size_t sig = 0; sig < shared.received.size(); ++sig) {
            // For example, SIGTERM arriving 3 times notifies each SIGTERM watcher with count 3,
            // and total grows by 3 even when nothing watches it.
            const unsigned long count = std::exchange(shared.received[sig], 0);
            total += static_cast<int>(count);
            if (count == 0) continue;
            for (const Watch& watch : shared.watches)
                if (auto source = watch.source.lock();
                    source && static_cast<std::size_t>(watch.signal) == sig)
                    heard.emplace_back(std::move(source), count);
        }
    }
    for (const auto& [source, count] : heard) notify(source, count);
    return total;
}

}  // namespace corvalen
