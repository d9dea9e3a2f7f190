#include "CorvalenWM/TilerServices.h"

#include "TestSupport.h"

using namespace corvalen;

// What each handler forwards is checked where the animator, the watcher and the Shelf
// call it; here, that none keeps the tiler alive or reaches it once it is gone.
TEST(TilerServiceHandlers, DoNothingOnceTheTilerIsGone) {
    auto tiler = std::make_shared<testing_support::RecordingTiler>();
    auto settled = settledHandler(tiler);
    auto end = overviewEndHandler(tiler);
    auto pick = shelfPickHandler(tiler);
    auto rest = shelfDragRestHandler(tiler);
    std::weak_ptr<testing_support::RecordingTiler> watch = tiler;
    tiler.reset();
    EXPECT_TRUE(watch.expired());
    settled(1, std::nullopt, true);
    end();
    pick(2);
    rest(3);
}
