#include "CorvalenWM/Tiler.h"

#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen {

std::optional<Shelf::Card> Tiler::shelfCard(uint32_t) const { return std::nullopt; }

void Tiler::dockItemClicked(const std::string& url, CGPoint point, double since) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    auto bundle = NSBundle::bundleWithPath(pathOfFileURL(url));
    auto bundleID = bundle ? bundle->bundleIdentifier() : std::nullopt;
    if (!bundleID) return;
    // An application with a window to show brings it forward itself.
    for (const NSRunningApplication& app :
         NSRunningApplication::runningApplicationsWithBundleIdentifier(*bundleID)) {
        if (app.isTerminated()) continue;
        if (!reachableWindows(app.processIdentifier()).empty()) return;
        break;
    }
    tilerLog().log("Dock click on %{public}s, which has no windows", *bundleID);
    expectWindow(*bundleID, false, since, point);
}

}  // namespace corvalen
