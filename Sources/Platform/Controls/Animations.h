#pragma once

// TEST CONTROL: not for application code.
//
// Whether what the application shows is still on its way: one of its visible windows,
// a view in one or a layer under such a view in an animation that has not ended yet
// (one that starts later counts too). Animations that repeat forever
// never end and do not count, so that a pulsing placeholder does not hold everything
// that waits for stillness back. Main thread only.
//
//     if (!Animations::running()) draw();

namespace corvalen::Animations {

bool running();

}  // namespace corvalen::Animations
