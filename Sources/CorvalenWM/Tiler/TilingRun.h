#pragma once

// One run of tiling, from a start to the reveal that ends it, as work the run hands to a
// window's queue sees it when it begins there. Work still waiting behind a slow or hung
// application when the run ends must not move the window after the reveal, which has to
// be the next write on every window's queue: it asks whether its run goes on, and writes
// nothing once it has ended. Copies share the one run; made on the main thread, asked
// anywhere.

#include <atomic>
#include <memory>

namespace corvalen {

class TilingRun {
public:
    bool goesOn() const { return on_->load(std::memory_order_acquire); }
    // For every copy, at once; a later start makes a new run.
    void end() const { on_->store(false, std::memory_order_release); }

private:
    std::shared_ptr<std::atomic<bool>> on_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace corvalen
