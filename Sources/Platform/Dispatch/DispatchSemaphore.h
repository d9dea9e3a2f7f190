#pragma once

// A counting semaphore. Copies of a DispatchSemaphore are the same semaphore.
//
// Under the deterministic executor a wait runs the other lanes' work until the
// semaphore is signalled, and the waiting lane's time moves on to the moment of the
// signal; waiting for a signal that no work can ever give is reported as a deadlock.

#include <cstdint>
#include <memory>

#include "Platform/Dispatch/DispatchTime.h"

namespace corvalen {

struct SemaphoreState;

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(int64_t value = 0);

    void signal() const;
    void wait() const;
    DispatchTimeoutResult wait(DispatchTime timeout) const;

private:
    std::shared_ptr<SemaphoreState> state;
};

}  // namespace corvalen
