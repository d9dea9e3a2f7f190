#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CorvalenCore/CheatSheetContent.h"
#include "CorvalenWM/HelpPanel.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

// One keystroke in the Cheat Sheet with 9 Workspaces (42 entries): the search and the
// rows it shows, laid out. Typing alternates between "bigger" and "bigge", so every
// keystroke changes the text. Target: under 1 ms, at most 8 x BM_CheatSheetSearchOneWord.
static void BM_CheatSheetKeystroke42(benchmark::State& state) {
    TestPlatform platform;
    Desktop desktop;
    desktop.addDisplay({.frame = {0, 0, 1440, 900}});
    auto help = HelpPanel::make([] { return std::pair(Keymap{}, std::vector<int64_t>{}); });
    help->show("");
    help->entries = CheatSheetContent::entries({}, {}, 9);
    bool full = false;
    for (auto _ : state) {
        full = !full;
        help->field->setStringValue(full ? "bigger" : "bigge");
        help->controlTextDidChange(*help->field);
    }
    benchmark::DoNotOptimize(help->list->arrangedSubviews().size());
}
BENCHMARK(BM_CheatSheetKeystroke42)->Unit(benchmark::kMicrosecond);
