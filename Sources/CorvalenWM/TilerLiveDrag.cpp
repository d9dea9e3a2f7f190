/*
 * moveLive ignores the window number and frame it is given and changes nothing.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::moveLive(uint32_t, CGRect) {}

}  // namespace corvalen
