#pragma once

// Everything of the pure core: layouts, window rules, commands, search and records.

#include "CorvalenCore/Geometry.h"
#include "CorvalenCore/StoredValues.h"
