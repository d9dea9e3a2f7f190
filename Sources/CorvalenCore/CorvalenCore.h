#pragma once

// Everything of the pure core: layouts, window rules, commands, search and records.

#include "CorvalenCore/ArrangementSize.h"
#include "CorvalenCore/ClosedRange.h"
#include "CorvalenCore/ColumnLimits.h"
#include "CorvalenCore/Direction.h"
#include "CorvalenCore/Enumeration.h"
#include "CorvalenCore/Geometry.h"
#include "CorvalenCore/Layout.h"
#include "CorvalenCore/LayoutShares.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenCore/SizeLimits.h"
#include "CorvalenCore/StoredValues.h"
#include "CorvalenCore/WindowBehavior.h"
