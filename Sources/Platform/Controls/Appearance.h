#pragma once

// TEST CONTROL: not for application code.
//
// The user switching the whole system between light and dark. Every view of the
// application whose effective appearance changes with it (in any window, visible
// or not, and the status items' buttons) hears `viewDidChangeEffectiveAppearance`,
// superviews before their subviews; views given an appearance of their own, or in
// a window that has one, hear nothing.
//
//     SystemAppearance::set(NSAppearance::Name::darkAqua);

#include "Platform/Graphics/Color.h"

namespace corvalen::SystemAppearance {

void set(NSAppearance::Name name);

}  // namespace corvalen::SystemAppearance
