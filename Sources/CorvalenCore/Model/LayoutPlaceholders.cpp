#include "CorvalenCore/Layout.h"

#include <algorithm>
#include <iterator>

#include "CorvalenCore/LayoutInvariants.h"
#include "CorvalenCore/Placeholder.h"

namespace corvalen {

std::vector<uint32_t> Layout::placeholders() const {
    std::vector<uint32_t> found;
    for (const Column& column : columns)
        std::ranges::copy_if(column.windows, std::back_inserter(found), Placeholder::isPlaceholder);
    return found;
}

bool Layout::fill(uint32_t placeholder, uint32_t window) {
    const LayoutInvariantCheck check(*this);
    // The real window has arrived: the grid it joined stays (replace drops its undo record).
    return Placeholder::isPlaceholder(placeholder) && replace(placeholder, window);
}

Layout Layout::withoutPlaceholders() const {
    Layout saved = *this;
    std::vector<uint32_t> leaving = placeholders();
    // The grid's own placeholder goes first, while the columns may still be the
    // grid it made and the grid can be undone whole.
    if (beforeGrid) {
        auto gridMaker = std::ranges::find(leaving, beforeGrid->placeholder);
        if (gridMaker != leaving.end()) std::rotate(leaving.begin(), gridMaker, gridMaker + 1);
    }
    for (uint32_t placeholder : leaving) saved.remove(placeholder);
    // Removing ends Focus mode; the copy keeps the spotlight unless it was a placeholder.
    bool realSpotlight = spotlight && !Placeholder::isPlaceholder(*spotlight);
    saved.spotlight = realSpotlight ? spotlight : std::nullopt;
    return saved;
}

}  // namespace corvalen
