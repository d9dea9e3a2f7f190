#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "Platform/AppKit/RunningApplications.h"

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
                       .name = (running ? running->localizedName() : std::nullopt).value_or("Window"),
                       .icon = std::move(icon),
                       .aspect = std::clamp(aspect, narrowestCard, widestCard)};
}

void Tiler::dockItemClicked(const std::string&, CGPoint, double) {}

}  // namespace corvalen
