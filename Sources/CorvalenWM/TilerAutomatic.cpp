/*
 * Automatic actions, their undo and floating windows change nothing: undoAutomatic and openedByYou
 * answer false for any input, and the rest return at once.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::didOnItsOwn(const AutomaticAction&, Automatic::Undo, const std::string&, int,
                        std::optional<Display>) {}

bool Tiler::undoAutomatic(int) { return false; }

bool Tiler::openedByYou(const ManagedWindow&) const { return false; }

void Tiler::toggleFloating(uint32_t) {}

void Tiler::floatWindow(ManagedWindow&, std::optional<CGPoint>) {}

}  // namespace corvalen
