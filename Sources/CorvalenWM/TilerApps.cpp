/*
 * Application tracking and accessibility callback entry points that return at once: tracking,
 * untracking, attaching an observer and handling a notification change no state.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::track(const NSRunningApplication&, bool) {}

void Tiler::untrack(int32_t) {}

void Tiler::attachObserver(const std::shared_ptr<AppHandle>&) {}

void Tiler::axCallback(const AXObserver&, const AXUIElement&, const std::string&, void*) {}

void Tiler::received(const std::string&, const AXUIElement&, const AppHandle&) {}

}  // namespace corvalen
