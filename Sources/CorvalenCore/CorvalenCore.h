#pragma once

// Everything of the pure core: layouts, window rules, commands, search and records.

#include "CorvalenCore/Activation.h"
#include "CorvalenCore/Away.h"
#include "CorvalenCore/ClosedRange.h"
#include "CorvalenCore/ColumnLimits.h"
#include "CorvalenCore/Dialogs.h"
#include "CorvalenCore/Direction.h"
#include "CorvalenCore/Enumeration.h"
#include "CorvalenCore/Etiquette.h"
#include "CorvalenCore/Geometry.h"
#include "CorvalenCore/Layout.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenCore/QuitMemory.h"
#include "CorvalenCore/SizeLimits.h"
#include "CorvalenCore/StoredValues.h"
#include "CorvalenCore/WindowBehavior.h"
