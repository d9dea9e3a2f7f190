#include "CorvalenWM/Tiler.h"

namespace corvalen {

double Tiler::bootTime() { return 0; }

void Tiler::resetBootTime() {}

void Tiler::learnLimits(uint32_t, CGRect) {}

void Tiler::reconsiderColumn(uint32_t) {}

}  // namespace corvalen
