/*
 * Ghost checks and the merging of inactive displays both return without doing anything.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::checkForGhosts() {}

void Tiler::mergeInactiveDisplays() {}

}  // namespace corvalen
