#pragma once

// Signals. A process that wants to end in order on SIGTERM ignores the signal and
// watches for it with a dispatch signal source (Dispatch/DispatchSource.h), whose
// handler runs on a queue like any other work:
//
//     signal(SIGTERM, SIG_IGN);
//     DispatchSourceSignal source = DispatchSource::makeSignalSource(SIGTERM, DispatchQueue::main());
//     source.setEventHandler([] { NSApplication::shared().terminate(nullptr); });
//     source.resume();
//
// The signals are the process's real ones: `kill` from another process reaches the
// source. (Tests raise them with Controls/Signals.h.)

#include <csignal>

namespace corvalen {

using sig_t = void (*)(int);

// Sets the disposition of the signal, as the C library's signal() does, and answers
// the one before. An ignored signal still reaches the signal sources watching it.
sig_t signal(int sig, sig_t handler);

}  // namespace corvalen
