/*
 * Raises the signal here, then delivers every pending signal to its watchers.
 */
#include "Platform/Controls/Signals.h"

#include <csignal>

#include "Platform/Darwin/SignalState.h"

namespace corvalen {

void Signals::raise(int signal) {
    std::raise(signal);
    signals::deliverPending();
}

}  // namespace corvalen
