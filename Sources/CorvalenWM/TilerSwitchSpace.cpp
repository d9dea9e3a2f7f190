/*
 * switchSpace ignores the Workspace number and window it is given and changes nothing.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::switchSpace(int, std::optional<uint32_t>) {}

}  // namespace corvalen
