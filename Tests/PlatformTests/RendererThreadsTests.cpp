/*
 * Renders one window at half scale on the calling thread, then four times at once on separate
 * threads, and requires every concurrent picture to match the first pixel for pixel.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Rendering/ScreenRenderer.h"

using namespace corvalen;

TEST(Renderer, SnapshotsDrawOnSeveralThreadsAtOnce) {
    ScreenScene::Window window{9, "Report.pdf", "Preview", {0, 0, 400, 300}, true};
    const auto expected = ScreenRenderer::renderWindow(window, 0.5);
    // Each thread writes only its own slot, so the vector needs no lock; the joins below finish
    // every write before the comparison reads them.
    std::vector<CGImageRef> drawn(4);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < drawn.size(); ++index)
        threads.emplace_back([&, index] { drawn[index] = ScreenRenderer::renderWindow(window, 0.5); });
    for (auto& thread : threads) thread.join();
    for (const auto& image : drawn) EXPECT_EQ(image->pixels(), expected->pixels());
}
