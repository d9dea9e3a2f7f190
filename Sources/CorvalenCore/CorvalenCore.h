#pragma once

// Everything of the pure core: layouts, window rules, commands, search and records.

#include "CorvalenCore/Geometry.h"
#include "CorvalenCore/AppNames.h"
#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/Direction.h"
#include "CorvalenCore/Enumeration.h"
#include "CorvalenCore/Fuzzy.h"
#include "CorvalenCore/PrivateFolder.h"
#include "CorvalenCore/SizeLimits.h"
#include "CorvalenCore/StoredValues.h"
#include "CorvalenCore/Summon.h"
#include "CorvalenCore/SupportSummary.h"
#include "CorvalenCore/Text.h"
#include "CorvalenCore/TimeBack.h"
#include "CorvalenCore/TimeBackFile.h"
#include "CorvalenCore/TimeBackWords.h"
#include "CorvalenCore/WindowBehavior.h"
#include "CorvalenCore/WindowSearch.h"
