/*
 * Each operation goes asynchronously to the wrapped dispatch queue; main wraps the main dispatch
 * queue.
 */
#include "Platform/Foundation/OperationQueue.h"

namespace corvalen {

OperationQueue OperationQueue::main() { return OperationQueue(DispatchQueue::main()); }

void OperationQueue::addOperation(std::function<void()> block) const { queue_.async(std::move(block)); }

}  // namespace corvalen
