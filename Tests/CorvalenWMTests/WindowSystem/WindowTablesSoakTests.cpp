// Weeks of windows in a few seconds: the tables the window-system layer keeps per window
// must follow the windows that exist, not every window ever seen.

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>

#include "Shared/TableSizes.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::testing_support;
using Kind = Animator::Kind;

namespace {

// CORVALEN_SOAK_WINDOWS opens more windows (100,000 for the full soak).
std::size_t windowsToOpen() {
    const char* text = std::getenv("CORVALEN_SOAK_WINDOWS");
    if (!text || !*text) return 3000;
    char* end = nullptr;
    std::size_t count = std::strtoull(text, &end, 10);
    return *end == '\0' && count > 0 ? count : 3000;
}

// The cache looks for gone windows after this many windows came or went.
constexpr std::size_t sweepEvery = 64;

using WindowTables = DesktopFixture;

}  // namespace

TEST_F(WindowTables, QueuesAndTokensStayWithinTheWindowsAlive) {
    std::mt19937 random(14);
    auto pick = [&](int low, int high) {
        return double(std::uniform_int_distribution<int>(low, high)(random));
    };
    auto frame = [&] { return CGRect{pick(0, 1000), pick(25, 500), pick(200, 400), pick(150, 350)}; };

    auto animator = Animator::make();
    std::map<uint32_t, CGRect> reported, target;
    std::size_t gaveUp = 0;
    animator->onSettled = [&](uint32_t id, std::optional<CGRect> at, bool arrived) {
        if (arrived)
            reported[id] = *at;
        else
            ++gaveUp;
    };
    open();  // a window that stays: the window server always lists some
    std::deque<std::vector<std::shared_ptr<WindowHandle>>> waves;
    std::size_t opened = 0, alive = 1;
    // Windows closed in the middle of a move, whose tries hold them a while longer.
    std::vector<std::weak_ptr<WindowHandle>> closedMoving;
    auto stillMoving = [&] {
        return std::size_t(std::count_if(closedMoving.begin(), closedMoving.end(),
                                         [](const auto& window) { return !window.expired(); }));
    };
    const std::size_t total = windowsToOpen();

    auto closeOldest = [&] {
        for (const auto& window : waves.front()) {
            desktop.closeWindow(window->id);
            --alive;
        }
        waves.pop_front();
    };
    while (opened < total) {
        std::vector<std::shared_ptr<WindowHandle>> wave;
        std::vector<Animator::Move> moves;
        for (int count = int(pick(20, 60)); count > 0 && opened < total; --count, ++opened, ++alive) {
            CGRect from = frame(), to = frame();
            auto kind = Kind(pick(0, 4));
            if (kind == Kind::positionOnly) to.size = from.size;  // its size is not written
            wave.push_back(handle(open({.frame = from})));
            moves.push_back({wave.back(), from, to, kind});
            target[wave.back()->id] = to;
        }
        // Some windows of the wave before move again, in the middle of their moves.
        if (!waves.empty())
            for (std::size_t i = 0; i < waves.back().size(); i += 7) {
                const auto& again = waves.back()[i];
                CGRect from = target[again->id];
                target[again->id] = frame();
                moves.push_back({again, from, target[again->id], Kind::snap});
            }
        animator->run(moves);
        // One window closes while it moves: its tries fail for a second, then give up.
        desktop.closeWindow(wave.front()->id);
        target.erase(wave.front()->id);
        --alive;
        closedMoving.push_back(wave.front());
        wave.erase(wave.begin());
        waves.push_back(std::move(wave));

        ASSERT_LE(TableSizes::windowQueues(), alive + stillMoving() + sweepEvery) << "after " << opened;
        advance(0.1);
        if (waves.size() > 4) closeOldest();
        ASSERT_LE(TableSizes::tokens(*animator), alive + stillMoving()) << "after " << opened;
    }
    advance(2);
    while (!waves.empty()) closeOldest();

    EXPECT_EQ(TableSizes::tokens(*animator), 0u);
    WindowHandle::queueFor(1);  // the next window to arrive lets the cache look
    EXPECT_LE(TableSizes::windowQueues(), 2u);
    // Every move ended: each window that stayed reported its last target, and each one
    // closed in the middle of its move gave up once.
    for (const auto& [id, to] : target) ASSERT_EQ(reported[id], to) << "window " << id;
    EXPECT_EQ(gaveUp, closedMoving.size());
    EXPECT_EQ(stillMoving(), 0u);
}

// Queues let go while their windows still exist are kept by a sweep; once those windows are
// gone, the next look (the tiler's periodic one, with nothing made or let go meanwhile)
// forgets them.
TEST_F(WindowTables, QueuesKeptForWindowsStillThereGoOnceTheWindowsAre) {
    TableSizes::forgetWindowQueues();
    open();  // a window that stays
    std::vector<uint32_t> ids;
    {
        std::vector<std::shared_ptr<WindowHandle>> handles;
        for (std::size_t i = 0; i < sweepEvery + 6; ++i) handles.push_back(handle(open()));
        for (const auto& window : handles) ids.push_back(window->id);
    }
    WindowHandle::sweepQueuesWhenDue();  // due: every window still there, nothing goes
    EXPECT_GE(TableSizes::windowQueues(), ids.size());
    for (uint32_t id : ids) desktop.closeWindow(id);
    WindowHandle::sweepQueuesWhenDue();
    EXPECT_LE(TableSizes::windowQueues(), 1u);
}
