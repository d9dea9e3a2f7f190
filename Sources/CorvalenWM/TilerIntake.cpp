/*
 * Start, stop, activation, rescan, display-change and mouse-up handlers change nothing, and
 * isDockClick answers false for every point.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::start() {}

void Tiler::stop() {}

void Tiler::appActivated(const NSRunningApplication&) {}

void Tiler::rescan(const NSNotification&, const std::vector<double>&) {}

void Tiler::displaysMayHaveChanged() {}

bool Tiler::isDockClick(CGPoint) const { return false; }

void Tiler::mouseUp() {}

}  // namespace corvalen
