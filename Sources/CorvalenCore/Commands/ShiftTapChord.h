#pragma once

#include <cstdint>

#include "CorvalenCore/Shortcuts.h"

namespace corvalen {

// Recognises a chord that starts with Shift pressed by itself: Shift goes down with
// no Command, Option or Control held, and the very next key goes down while only
// Shift is still held. Typing capitals and shifted punctuation never completes it,
// because the second key, a repeat, or Shift with another modifier all spoil it.
// Fed every modifier change and key-down of one event stream; not thread-safe.
class ShiftTapChord {
public:
    void flagsChanged(CGEventFlags flags) {
        bool shiftAlone = onlyShift(flags);
        if (!(shiftAlone && shiftDown)) clean = shiftAlone;
        shiftDown = (flags & Shortcuts::shiftMask) != 0;
    }

    // True when this key-down completes the chord. The key itself does not matter:
    // which command it means is the key map's question.
    bool keyDown([[maybe_unused]] int64_t code, CGEventFlags flags, bool isRepeat) {
        bool completes = clean && onlyShift(flags) && !isRepeat;
        clean = false;
        return completes;
    }

private:
    static constexpr bool onlyShift(CGEventFlags flags) {
        return (flags & Shortcuts::modifiersMask) == Shortcuts::shiftMask;
    }

    bool clean = false;
    bool shiftDown = false;
};

}  // namespace corvalen
