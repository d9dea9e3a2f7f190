#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "CorvalenWM/DiskImages.h"
#include "CorvalenWM/Shelf.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/Disks.h"
#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

std::vector<Shelf::Card> sixCards() {
    std::vector<Shelf::Card> cards;
    for (uint32_t id = 1; id <= 6; ++id)
        cards.push_back({.id = id,
                         .name = "Mail",
                         .icon = std::make_shared<NSImage>(CGSize{128, 128}, "Mail"),
                         .aspect = 0.4 + 0.3 * id});
    return cards;
}

}  // namespace

// Every relayout in Focus mode shows the Shelf again; mostly nothing has changed.
static void BM_ShelfShowUnchanged(benchmark::State& state) {
    TestPlatform platform;
    Desktop desktop;
    const Display display{.id = desktop.addDisplay({.frame = {0, 0, 2560, 1440}})};
    auto shelf = Shelf::make();
    const auto cards = sixCards();
    shelf->show(cards, display);
    for (auto _ : state) shelf->show(cards, display);
}
BENCHMARK(BM_ShelfShowUnchanged);

// The same six cards in another order: every card moves, none is made.
static void BM_ShelfShowReordered(benchmark::State& state) {
    TestPlatform platform;
    Desktop desktop;
    const Display display{.id = desktop.addDisplay({.frame = {0, 0, 2560, 1440}})};
    auto shelf = Shelf::make();
    auto cards = sixCards();
    for (auto _ : state) {
        std::rotate(cards.begin(), cards.begin() + 1, cards.end());
        shelf->show(cards, display);
    }
}
BENCHMARK(BM_ShelfShowReordered);

// Eight mounted disk images, "Volume 0" to "Volume 7", beside the system volume.
static void attachEightDiskImages(Disks& disks) {
    for (int index = 0; index < 8; ++index)
        disks.attachDiskImage("disk" + std::to_string(index + 4) + "s1", "Volume " + std::to_string(index),
                              "/Volumes/Volume " + std::to_string(index));
}

// A Finder window's title checked against a fresh scan of the mounted disk images.
static void BM_DiskImagesCachedAnswer(benchmark::State& state) {
    TestPlatform platform;
    Disks disks;
    attachEightDiskImages(disks);
    DiskImageCache cache;
    for (auto _ : state) benchmark::DoNotOptimize(DiskImages::isMounted(cache, "Volume 7"));
}
BENCHMARK(BM_DiskImagesCachedAnswer);

// One scan: the mount list and one disk-arbitration request per volume.
static void BM_DiskImagesScan(benchmark::State& state) {
    TestPlatform platform;
    Disks disks;
    attachEightDiskImages(disks);
    for (auto _ : state) {
        DiskImageCache cache;
        benchmark::DoNotOptimize(DiskImages::isMounted(cache, "Volume 7"));
    }
}
BENCHMARK(BM_DiskImagesScan);
