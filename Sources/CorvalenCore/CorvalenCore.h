#pragma once

// Everything of the pure core: layouts, window rules, commands, search and records.

#include "CorvalenCore/Geometry.h"
#include "CorvalenCore/Calendar.h"
#include "CorvalenCore/Direction.h"
#include "CorvalenCore/Enumeration.h"
#include "CorvalenCore/SizeLimits.h"
#include "CorvalenCore/StoredValues.h"
#include "CorvalenCore/Text.h"
#include "CorvalenCore/WindowBehavior.h"
#include "CorvalenCore/Shortcuts.h"
#include "CorvalenCore/KeyAction.h"
#include "CorvalenCore/Command.h"
#include "CorvalenCore/KeyNames.h"
#include "CorvalenCore/KeyBinding.h"
#include "CorvalenCore/Keymap.h"
#include "CorvalenCore/ShiftTapChord.h"
#include "CorvalenCore/BrowserScript.h"
#include "CorvalenCore/CheatSheetSearch.h"
