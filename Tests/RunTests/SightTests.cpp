// What a user sees of each window in the run's pictures: a whole 20 × 20 pt square on
// one display under no window in front, found exactly however the covers fall.

#include <gtest/gtest.h>

#include <vector>

#include "Tools/run/Sight.h"

using namespace corvalen;
using corvalen::run::Sight;
using corvalen::run::Sights;

// Back to front on the built-in display and a larger one to its right. The last four: a
// gap exactly one square tall between covers from above, below and the left holds the
// square, a hair less does not.
TEST(Sight, EachWindowIsInSightOrOutOfItForTheFirstReasonThatHolds) {
    for (const double gap : {20.0, 19.75}) {
        const std::vector<std::pair<CGRect, Sight>> windows{
            {{100, 100, 400, 300}, Sight::whollyCovered},  // under the next
            {{50, 50, 600, 500}, Sight::inSight},
            {{700, 100, 0, 0}, Sight::tooSmall},
            {{700, 100, 19.5, 300}, Sight::tooSmall},
            {{-600, 100, 400, 300}, Sight::offEveryDisplay},
            {{-390, 100, 400, 300}, Sight::atADisplaysEdge},  // 10 pt on the display
            {{1425, 600, 30, 30}, Sight::atADisplaysEdge},    // 15 pt on each display
            {{1430, 650, 30, 30}, Sight::inSight},            // 20 pt on the second
            {{800, 600, 300, 200}, Sight::mostlyCovered},     // a 15 pt strip beside the next
            {{800, 600, 285, 200}, Sight::inSight},
            {{1500, 100, 200, 200}, gap == 20 ? Sight::inSight : Sight::mostlyCovered},
            {{1450, 50, 300, 140}, Sight::inSight},
            {{1450, 190 + gap, 300, 200}, Sight::inSight},
            {{1400, 150, 200, 100}, Sight::inSight},
        };
        ScreenScene scene;
        scene.displays = {{1, "Built-in", {0, 0, 1440, 900}, {0, 25, 1440, 805}},
                          {2, "Studio", {1440, 0, 1920, 1080}, {1440, 25, 1920, 1055}}};
        std::vector<Sight> expected;
        for (const auto& [frame, sight] : windows) {
            scene.windows.push_back({1, "", "Notes", frame, false});
            expected.push_back(sight);
        }
        EXPECT_EQ(Sights::of(scene), expected) << gap;
    }
}

TEST(Sight, TheEndLineCountsThoseInSightAndSaysWhyTheOthersAreNot) {
    std::vector<Sight> sights(8, Sight::inSight);
    sights.insert(sights.end(), 2, Sight::whollyCovered);
    EXPECT_EQ(Sights::endLine(sights), "8 of 10 windows in sight at the end; 2 wholly covered by others");
    EXPECT_EQ(Sights::endLine({Sight::mostlyCovered, Sight::inSight, Sight::tooSmall, Sight::offEveryDisplay,
                               Sight::atADisplaysEdge, Sight::whollyCovered, Sight::tooSmall}),
              "1 of 7 windows in sight at the end; 2 too small, 1 off every display, 1 at a display's edge, "
              "1 wholly covered by others, 1 mostly covered by others");
    EXPECT_EQ(Sights::endLine({}), "0 of 0 windows in sight at the end");
}
