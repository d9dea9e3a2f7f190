/*
 * Each DispatchQueue holds a shared DispatchTarget, and every call forwards that target to
 * whichever executor is current when the call is made. Plain async calls go without a deadline,
 * asyncAfter passes an absolute time in uptime nanoseconds, and a group call carries the group's
 * state inside the Work.
 */
#include "Platform/Dispatch/DispatchQueue.h"

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Executor.h"

namespace corvalen {

// Each labelled queue gets a new serial target, so two queues with the same label still compare
// unequal.
DispatchQueue::DispatchQueue(std::string label, DispatchQoS qos)
    : core(std::make_shared<DispatchTarget>(DispatchTarget::Kind::serial, std::move(label), qos)) {}

DispatchQueue DispatchQueue::main() { return DispatchQueue(DispatchTarget::main()); }

DispatchQueue DispatchQueue::global(DispatchQoS qos) { return DispatchQueue(DispatchTarget::global(qos)); }

const std::string& DispatchQueue::label() const { return core->label; }

DispatchQoS DispatchQueue::qos() const { return core->qos; }

void DispatchQueue::async(std::function<void()> block) const {
    // std::nullopt stands for no deadline: the work is due at once.
    Executor::current().submit(core, Work{.block = std::move(block)}, std::nullopt);
}

void DispatchQueue::async(const DispatchWorkItem& item) const {
    Executor::current().submit(core, item.work(), std::nullopt);
}

void DispatchQueue::async(const DispatchGroup& group, std::function<void()> block) const {
    // Entering before the submit means a notify made after this call waits for this block, even if
    // the block has not started.
    group.enter();
    Executor::current().submit(core, Work{.block = std::move(block), .group = group.state()}, std::nullopt);
}

void DispatchQueue::asyncAfter(DispatchTime deadline, std::function<void()> block) const {
    // The deadline is absolute, so a past deadline makes the work due at once.
    Executor::current().submit(core, Work{.block = std::move(block)}, deadline.uptimeNanoseconds);
}

void DispatchQueue::asyncAfter(DispatchTime deadline, const DispatchWorkItem& item) const {
    Executor::current().submit(core, item.work(), deadline.uptimeNanoseconds);
}

void DispatchQueue::sync(const std::function<void()>& block) const { Executor::current().sync(core, block); }

bool DispatchQueue::isCurrent() const { return Executor::current().isCurrent(*core); }

std::string DispatchQueue::currentLabel() { return Executor::current().currentQueueLabel(); }

}  // namespace corvalen
