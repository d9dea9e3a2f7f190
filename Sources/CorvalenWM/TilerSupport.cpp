/*
 * supportWindows answers with empty rows, whatever windows are managed.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

Tiler::SupportRows Tiler::supportWindows() const { return {}; }

}  // namespace corvalen
