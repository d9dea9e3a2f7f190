#pragma once

// The status menu's words for the time-back record. Counts and minutes are
// grouped the way the user's locale groups numbers; the empty locale means the
// user's, tests pass one.

#include <string>
#include <string_view>
#include <vector>

#include "CorvalenCore/TimeBack.h"

namespace corvalen::TimeBackWords {

// "12 minutes back", "under a minute back" or "no time back yet".
std::string back(const TimeBack::Tally& tally, std::string_view locale = {});

// "This week: 3 minutes back · 41 windows placed".
std::string menuLine(const TimeBack::Tally& tally, std::string_view locale = {});

// One line per counted action: "2 corrections and undos × −3 s".
std::vector<std::string> breakdown(const TimeBack::Tally& tally, std::string_view locale = {});

// How the seconds are counted, in two lines.
const std::vector<std::string>& howCounted();

}  // namespace corvalen::TimeBackWords
