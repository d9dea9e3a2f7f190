/*
 * Centred and arranged window lists come back empty, and an arrangement drag changes nothing.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

std::vector<CenteredWindow> Tiler::centeredWindows() const { return {}; }

std::vector<ArrangedWindow> Tiler::arrangedWindows() const { return {}; }

void Tiler::arrangementDrag(const ArrangementDragEvent&) {}

}  // namespace corvalen
