#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen {

namespace {

// Cards of windows more extreme than this are drawn at this shape.
constexpr CGFloat widestCard = 2.5;
constexpr CGFloat narrowestCard = 0.4;

}  // namespace

std::optional<Shelf::Card> Tiler::shelfCard(uint32_t id) const {
    auto managed = window(id);
    if (!managed) return std::nullopt;
    auto running = NSRunningApplication::withProcessIdentifier(managed->app()->pid);
    std::shared_ptr<NSImage> icon = running ? running->icon() : nullptr;
    if (!icon) icon = NSWorkspace::shared().iconForContentType(UTType::applicationBundle());
    // The tile it had before it went onto the Shelf: parked, its frame says nothing.
    auto origin = shelfOrigins.find(id);
    CGRect reference = origin != shelfOrigins.end() ? origin->second : managed->frame;
    CGFloat aspect = reference.height() < 1 ? reference.width() : reference.width() / reference.height();
    return Shelf::Card{.id = id,
                       .name = localizedName(running).value_or("Window"),
                       .icon = std::move(icon),
                       .aspect = std::clamp(aspect, narrowestCard, widestCard)};
}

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
