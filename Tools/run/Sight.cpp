#include "Tools/run/Sight.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace corvalen::run {

namespace {

constexpr double side = Sights::side;
constexpr std::array reasons{Sight::tooSmall, Sight::offEveryDisplay, Sight::atADisplaysEdge,
                             Sight::whollyCovered, Sight::mostlyCovered};

// The parts of the windows in front of window `index` that lie on `part`.
std::vector<CGRect> coversOf(const ScreenScene& scene, size_t index, CGRect part) {
    std::vector<CGRect> covers;
    for (size_t front = index + 1; front < scene.windows.size(); ++front)
        if (const CGRect cover = scene.windows[front].frame.intersection(part); !cover.isEmpty())
            covers.push_back(cover);
    return covers;
}

bool coversAny(const std::vector<CGRect>& covers, const CGRect& rect) {
    return std::ranges::any_of(covers, [&](const CGRect& cover) { return cover.intersects(rect); });
}

// A free square slid left, then up, until something stops it rests against the part's
// left or top edge or against a cover's right or bottom edge: only those corners need
// trying.
bool holdsFreeSquare(CGRect part, const std::vector<CGRect>& covers) {
    std::vector<double> lefts{part.minX()};
    std::vector<double> tops{part.minY()};
    for (const CGRect& cover : covers) {
        lefts.push_back(cover.maxX());
        tops.push_back(cover.maxY());
    }
    for (double left : lefts)
        for (double top : tops)
            if (const CGRect square{left, top, side, side};
                part.contains(square) && !coversAny(covers, square))
                return true;
    return false;
}

// Whether any sliver of the part lies under no cover: the middle of some cell of the
// grid that the edges of the part and its covers draw does.
bool leavesAnySliver(CGRect part, const std::vector<CGRect>& covers) {
    std::vector<double> xs{part.minX(), part.maxX()};
    std::vector<double> ys{part.minY(), part.maxY()};
    for (const CGRect& cover : covers) {
        xs.insert(xs.end(), {cover.minX(), cover.maxX()});
        ys.insert(ys.end(), {cover.minY(), cover.maxY()});
    }
    std::ranges::sort(xs);
    std::ranges::sort(ys);
    for (size_t column = 0; column + 1 < xs.size(); ++column)
        for (size_t row = 0; row + 1 < ys.size(); ++row) {
            const CGRect cell{xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
            const CGPoint middle{cell.midX(), cell.midY()};
            if (!cell.isEmpty() &&
                std::ranges::none_of(covers, [&](const CGRect& cover) { return cover.contains(middle); }))
                return true;
        }
    return false;
}

Sight sightOf(const ScreenScene& scene, size_t index) {
    const CGRect frame = scene.windows[index].frame;
    // Written so that a frame that is not a number counts as too small.
    if (!(frame.width() >= side && frame.height() >= side)) return Sight::tooSmall;
    bool onADisplay = false;
    std::vector<CGRect> roomy;
    for (const ScreenScene::Display& display : scene.displays) {
        const CGRect part = frame.intersection(display.frame);
        onADisplay = onADisplay || !part.isEmpty();
        if (part.width() >= side && part.height() >= side) roomy.push_back(part);
    }
    if (roomy.empty()) return onADisplay ? Sight::atADisplaysEdge : Sight::offEveryDisplay;
    bool sliverLeft = false;
    for (const CGRect& part : roomy) {
        const std::vector<CGRect> covers = coversOf(scene, index, part);
        if (holdsFreeSquare(part, covers)) return Sight::inSight;
        sliverLeft = sliverLeft || leavesAnySliver(part, covers);
    }
    return sliverLeft ? Sight::mostlyCovered : Sight::whollyCovered;
}

}  // namespace

std::vector<Sight> Sights::of(const ScreenScene& scene) {
    std::vector<Sight> sights;
    for (size_t index = 0; index < scene.windows.size(); ++index) sights.push_back(sightOf(scene, index));
    return sights;
}

std::string_view Sights::describe(Sight sight) {
    switch (sight) {
        case Sight::inSight: break;
        case Sight::tooSmall: return "too small";
        case Sight::offEveryDisplay: return "off every display";
        case Sight::atADisplaysEdge: return "at a display's edge";
        case Sight::whollyCovered: return "wholly covered by others";
        case Sight::mostlyCovered: return "mostly covered by others";
    }
    return "in sight";
}

std::string Sights::endLine(const std::vector<Sight>& sights) {
    std::string line = fmt::format("{} of {} windows in sight at the end",
                                   std::ranges::count(sights, Sight::inSight), sights.size());
    std::string_view separator = "; ";
    for (const Sight reason : reasons)
        if (const auto count = std::ranges::count(sights, reason); count > 0) {
            line += fmt::format("{}{} {}", separator, count, describe(reason));
            separator = ", ";
        }
    return line;
}

}  // namespace corvalen::run
