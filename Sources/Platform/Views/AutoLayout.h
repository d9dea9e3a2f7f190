#pragma once

// The stand-in's constraint solver (the rules are in View.h).

#include "Geometry/Geometry.h"

namespace corvalen {
class NSView;
}

namespace corvalen::autolayout {

// Lays out `view` (its `layout()` when it needs layout, else the placing of its
// subviews alone), then its subviews' subtrees.
void layoutTree(NSView& view);

// Places the subviews of `view` that constraints place.
void placeSubviews(NSView& view);

// The size a view takes by itself, per axis: its intrinsic size (else its frame's),
// replaced by its width and height equalities with constants, with other views'
// constrained sizes (unless that leads back to a view being sized) or with its own
// other dimension, then limited by its width and height inequalities (against
// constants or other views' current sizes).
CGSize constrainedSize(const NSView& view);

}  // namespace corvalen::autolayout
