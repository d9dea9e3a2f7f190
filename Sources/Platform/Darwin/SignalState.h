#pragma once

// How the process's signals reach the dispatch signal sources. Application code never
// includes this header.
//
// The handler that stands for an ignored signal only writes the signal's number into
// a pipe. Whatever reads the pipe hands each signal to the sources watching it: under
// the real executor a thread of its own, started with the first source; under the
// deterministic executor the test, through Controls/Signals.h.

#include <memory>

#include "Platform/Dispatch/DispatchSource.h"

namespace corvalen::signals {

// The source watches its signal from now on, until it is cancelled or dropped.
void watch(const std::shared_ptr<DispatchSourceSignal::State>& source, int signal);

// The source heard its signal `count` times more: it runs its handler once on its
// queue, unless a run is already waiting there.
void notify(const std::shared_ptr<DispatchSourceSignal::State>& source, unsigned long count);

// Hands the signals received so far to the sources watching them: each source with
// any runs its handler once on its queue. Returns how many signals there were.
int deliverPending();

}  // namespace corvalen::signals
