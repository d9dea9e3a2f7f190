#include <benchmark/benchmark.h>

#include "CorvalenCore/Keymap.h"

using namespace corvalen;

namespace {

constexpr CGEventFlags command = 0x100000;
constexpr CGEventFlags shift = 0x20000;
constexpr CGEventFlags leftCommand = 0x8;
constexpr CGEventFlags nonCoalesced = 0x100;

// Twenty commands moved to Control+Option chords on other keys.
Keymap twentyOverrides() {
    Keymap keymap;
    for (std::size_t i = 0; i < 20; ++i)
        keymap.overrides[allCases<Command>()[i]] = {
            .key = KeyBinding::Key::code(int64_t(i)), .option = true, .control = true};
    return keymap;
}

const std::vector<int64_t> workspaceKeys{96, 97, 98};

// Plain typing: a letter without modifiers belongs to no command, so every
// command is looked at.
void lookup(benchmark::State& state, const Keymap& keymap, int64_t key, CGEventFlags flags) {
    for (auto _ : state)
        benchmark::DoNotOptimize(keymap.command(key, flags, workspaceKeys, defaultWorkspaces));
}

void BM_KeymapTypingDefaults(benchmark::State& state) { lookup(state, Keymap{}, 0, nonCoalesced); }
BENCHMARK(BM_KeymapTypingDefaults);

void BM_KeymapTypingTwentyOverrides(benchmark::State& state) {
    lookup(state, twentyOverrides(), 0, nonCoalesced);
}
BENCHMARK(BM_KeymapTypingTwentyOverrides);

// The last command in the walk: the Cheat Sheet on left Command + Shift + Space.
void BM_KeymapLastCommandDefaults(benchmark::State& state) {
    lookup(state, Keymap{}, 49, command | shift | leftCommand | nonCoalesced);
}
BENCHMARK(BM_KeymapLastCommandDefaults);

void BM_KeymapLastCommandTwentyOverrides(benchmark::State& state) {
    lookup(state, twentyOverrides(), 49, command | shift | leftCommand | nonCoalesced);
}
BENCHMARK(BM_KeymapLastCommandTwentyOverrides);

void BM_KeymapShiftTapCommand(benchmark::State& state) {
    Keymap keymap;
    for (auto _ : state) benchmark::DoNotOptimize(keymap.shiftTapCommand(49, workspaceKeys));
}
BENCHMARK(BM_KeymapShiftTapCommand);

// The hotkey thread takes a copy of the key map on every key press.
void BM_KeymapCopyDefaults(benchmark::State& state) {
    Keymap keymap;
    for (auto _ : state) {
        Keymap copy = keymap;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_KeymapCopyDefaults);

void BM_KeymapCopyTwentyOverrides(benchmark::State& state) {
    Keymap keymap = twentyOverrides();
    for (auto _ : state) {
        Keymap copy = keymap;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_KeymapCopyTwentyOverrides);

}  // namespace
