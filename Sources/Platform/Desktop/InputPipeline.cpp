// The window server's queue of the user's events and the event taps on its way.

#include <algorithm>
#include <mutex>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen::desktop {

namespace {

// The tap the event goes to next: the first enabled one after the tap it left last
// whose mask takes it.
EventTap* nextTap(InputPipeline& pipeline, const InputEvent& input) {
    // With no last tap, the search starts at the first tap; otherwise it starts just after the tap
    // with id lastTap. Example: taps 1, 2, 3 and lastTap 2 start the search at tap 3.
    auto from = pipeline.taps.begin();
    if (input.lastTap != 0)
        from = std::next(
            std::ranges::find_if(pipeline.taps, [&](const EventTap& t) { return t.id == input.lastTap; }));
    // A tap takes the event only if its mask has the bit for the event's type, and only while it
    // is enabled.
    const CGEventMask bit = CGEventMaskBit(input.event.type);
    auto found = std::find_if(from, pipeline.taps.end(),
                              [&](const EventTap& t) { return t.enabled && (t.mask & bit); });
    return found == pipeline.taps.end() ? nullptr : &*found;
}

TappedEvent outcome(const CGEvent& event, bool passed) {
    return {.type = event.type,
            .keyCode = event.keyCode,
            .flags = event.flags,
            .location = event.location,
            .passed = passed};
}

// Moves events along until one waits for a tap's callback or none is left. One thread
// at a time does it; a thread that finds another at it leaves its event to that one.
void moveInput(State& state) {
    // Run-loop sources are collected here and signalled only after the lock is released.
    std::vector<RunLoopSource> wake;
    std::unique_lock lock(state.mutex);
    InputPipeline& pipeline = state.pipeline;
    // A second caller returns at once, and the running loop takes its queued event, because it
    // keeps going until waiting is empty.
    if (pipeline.moving) return;
    pipeline.moving = true;
    for (;;) {
        if (!pipeline.current) {
            if (pipeline.waiting.empty()) break;
            pipeline.current = std::move(pipeline.waiting.front());
            pipeline.waiting.pop_front();
        }
        // While a tap holds the current event nothing moves; serveTap or disableTap releases it
        // and calls back in here.
        if (pipeline.heldBy != 0) break;
        if (EventTap* tap = nextTap(pipeline, *pipeline.current)) {
            // The tap now holds the event, and its run-loop source is woken so that serveTap hands
            // it to the callback.
            pipeline.heldBy = tap->id;
            if (tap->source) wake.push_back(*tap->source);
            break;
        }
        InputEvent through = std::move(*pipeline.current);
        pipeline.current.reset();
        // Only an event that some tap saw enters the tapped history, here as passed.
        if (through.tapped) pipeline.noteTapped(outcome(through.event, true));
        // The lock is released because deliverInput takes it itself. moving stays true meanwhile,
        // so other callers leave their events queued for this loop.
        lock.unlock();
        deliverInput(state, through);
        lock.lock();
    }
    pipeline.moving = false;
    lock.unlock();
    for (const RunLoopSource& source : wake) source.signal();
}

}  // namespace

EventTap* InputPipeline::tap(uint64_t id) {
    auto found = std::ranges::find_if(taps, [id](const EventTap& t) { return t.id == id; });
    return found == taps.end() ? nullptr : &*found;
}

void InputPipeline::noteTapped(TappedEvent event) {
    tapped.push_back(event);
    // Keeps at most tappedCapacity outcomes by dropping the oldest one.
    if (tapped.size() > tappedCapacity) tapped.pop_front();
}

void enterInput(State& state, InputEvent event) {
    {
        std::lock_guard lock(state.mutex);
        // Serials follow arrival order; serveTap uses one to recognise its event after the
        // callback returns.
        event.serial = state.pipeline.nextSerial++;
        state.pipeline.waiting.push_back(std::move(event));
    }
    moveInput(state);
}

// Serves one tap until it has nothing pending: queued notices first, then the event it holds,
// handed over only once thanks to withCallback. It returns when the tap is gone or idle.
void serveTap(State& state, uint64_t id) {
    for (;;) {
        CGEventTapCallBack callback = nullptr;
        void* userInfo = nullptr;
        bool listenOnly = false;
        std::optional<CGEventType> notice;
        std::optional<CGEvent> event;
        uint64_t serial = 0;
        {
            std::lock_guard lock(state.mutex);
            InputPipeline& pipeline = state.pipeline;
            EventTap* tap = pipeline.tap(id);
            if (!tap) return;
            callback = tap->callback;
            userInfo = tap->userInfo;
            listenOnly = tap->listenOnly;
            if (!tap->notices.empty()) {
                notice = tap->notices.front();
                tap->notices.pop_front();
            } else if (pipeline.current && pipeline.heldBy == id && !pipeline.withCallback) {
                pipeline.withCallback = true;
                event = pipeline.current->event;
                serial = pipeline.current->serial;
            } else {
                return;
            }
        }
        // The proxy passed to the callback carries the tap's id as its pointer value.
        const auto proxy = reinterpret_cast<CGEventTapProxy>(static_cast<uintptr_t>(id));
        if (notice) {
            // A notice reaches the callback as a bare event carrying only its type; its answer is
            // ignored.
            CGEvent told{.type = *notice};
            callback(proxy, *notice, &told, userInfo);
            continue;
        }
        // The callback runs without the lock, so it may call back into the desktop.
        CGEventRef answer = callback(proxy, event->type, &*event, userInfo);
        {
            std::lock_guard lock(state.mutex);
            InputPipeline& pipeline = state.pipeline;
            // The answer counts only if the same event, by serial, is still current and still held
            // by this tap.
            if (pipeline.current && pipeline.current->serial == serial && pipeline.heldBy == id) {
                pipeline.heldBy = 0;
                pipeline.withCallback = false;
                InputEvent& input = *pipeline.current;
                // Marking the tap lets nextTap continue after it and records that a tap saw the
                // event.
                input.lastTap = id;
                input.tapped = true;
                if (listenOnly) {
                    // Sees, but neither changes nor swallows.
                } else if (!answer) {
                    // A null answer swallows the event: it is recorded as not passed and dropped.
                    pipeline.noteTapped(outcome(input.event, false));
                    pipeline.current.reset();
                } else {
                    input.event = *answer;
                }
            }
        }
        moveInput(state);
    }
}

void disableTap(State& state, uint64_t id, CGEventType reason) {
    std::optional<RunLoopSource> wake;
    {
        std::lock_guard lock(state.mutex);
        InputPipeline& pipeline = state.pipeline;
        EventTap* tap = pipeline.tap(id);
        if (!tap) return;
        // A disabled tap is skipped by nextTap from now on.
        tap->enabled = false;
        if (reason != CGEventType::null) {
            tap->notices.push_back(reason);
            wake = tap->source;
        }
        // An event that waits for the tap goes around it; one its callback has stays.
        if (pipeline.heldBy == id && !pipeline.withCallback) {
            pipeline.heldBy = 0;
            // Setting lastTap makes the event resume after this tap.
            pipeline.current->lastTap = id;
        }
    }
    if (wake) wake->signal();
    // Moves on the event that was released here, if any.
    moveInput(state);
}

}  // namespace corvalen::desktop
