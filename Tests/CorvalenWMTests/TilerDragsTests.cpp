#include <algorithm>
#include <cmath>

#include "CorvalenCore/Placeholder.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

using Side = Layout::Handle::Side;
const Layout::Handle rightEdge{Side::high, std::nullopt};

// Two displays side by side; on the left one a, b and c in three columns, on the right
// one d alone.
struct TilerMouse : TilerFixture {
    uint32_t left = addDisplay({0, 0, 2400, 1400}, "Left");
    uint32_t right = addDisplay({2400, 0, 1600, 1000}, "Right");
    int32_t app = launch("com.example.editor");
    uint32_t a = open(app, {100, 100, 800, 600});
    uint32_t b = open(app, {200, 100, 800, 600});
    uint32_t c = open(app, {300, 100, 800, 600});
    uint32_t d = open(app, {2500, 100, 800, 600});

    void SetUp() override {
        start();
        arrange(0, uuid(0), {{a}, {b}, {c}});
        arrange(0, uuid(1), {{d}});
        relayout();
    }
    const std::string& uuid(size_t display) const { return displayAt(display).uuid; }
    void relayout() {
        tiler->relayout(false);
        settle();
    }
    CGRect tileOf(uint32_t id) const { return tiler->visibleFrames().at(id); }
    void expectAtTheirTiles(CGFloat tolerance = 0) const {
        for (const auto& [id, tile] : tiler->visibleFrames())
            EXPECT_TRUE(isClose(frameOf(id), tile, tolerance)) << id;
    }
    // The left display's layout dragged as the tiler computes it.
    Layout dragged(uint32_t id, Layout::Handle handle, CGPoint to) const {
        return *tiler->layoutAt(0, uuid(0))
                    ->dragged(id, handle, to, displayAt(0).visible, Tiler::gap, tiler->limits);
    }
    std::vector<CGPoint> positionsWritten(uint32_t id, size_t from = 0) const {
        std::vector<CGPoint> points;
        std::vector<AXCall> writes = desktop.writes(id);
        for (size_t i = from; i < writes.size(); ++i)
            if (writes[i].name == "AXPosition") points.push_back(*writes[i].point());
        return points;
    }
    // The user moved the window to `frame` and let go at `point`.
    void drop(uint32_t id, CGRect frame, std::optional<CGPoint> point = std::nullopt) {
        desktop.moveWindow(id, frame);
        tiler->userDropped(id, frame, point.value_or(CGPoint{frame.midX(), frame.midY()}));
        settle();
    }
};

}  // namespace

TEST_F(TilerMouse, PublishesCentredWindowsAndDraggableArrangements) {
    EXPECT_EQ(tiler->centeredWindows(), (std::vector<CenteredWindow>{{d, tileOf(d)}}));
    std::vector<ArrangedWindow> arranged = tiler->arrangedWindows();
    ASSERT_EQ(arranged.size(), 3u);
    EXPECT_EQ(arranged[0], (ArrangedWindow{a, tileOf(a), true, false, true, true}));
    EXPECT_EQ(arranged[2], (ArrangedWindow{c, tileOf(c), false, true, true, true}));

    // Focus mode centres its window and makes no arrangement.
    tiler->layoutAt(0, uuid(0))->spotlight = b;
    EXPECT_EQ(tiler->centeredWindows()[0].id, b);
    EXPECT_TRUE(tiler->arrangedWindows().empty());
    tiler->layoutAt(0, uuid(0))->spotlight.reset();
    // A placeholder, or a window that learned a maximum, pins the arrangement.
    tiler->layoutAt(0, uuid(0))->columns[2].windows.push_back(Placeholder::id(0));
    tiler->layoutAt(0, uuid(0))->columns[2].weights.push_back(1);
    EXPECT_TRUE(tiler->arrangedWindows().empty());
    tiler->layoutAt(0, uuid(0))->remove(Placeholder::id(0));
    tiler->limits[b] = {.maxWidth = 700};
    EXPECT_TRUE(tiler->arrangedWindows().empty());
    tiler->enabled = false;
    EXPECT_TRUE(tiler->centeredWindows().empty());
}

TEST_F(TilerMouse, ADragMovesTheWindowsLiveAndCommitsOnRelease) {
    Layout before = *tiler->layoutAt(0, uuid(0)), expected = dragged(a, rightEdge, {1000, 700});
    tiler->arrangementDrag(ArrangementDragEvent::began(a, rightEdge));
    EXPECT_EQ(tiler->focusedID(), a);
    tiler->arrangementDrag(ArrangementDragEvent::moved({900, 700}));
    settle();
    EXPECT_EQ(frameOf(b), dragged(a, rightEdge, {900, 700}).frames(displayAt(0).visible, 8, {}).at(b));
    EXPECT_EQ(*tiler->layoutAt(0, uuid(0)), before);

    tiler->arrangementDrag(ArrangementDragEvent::ended({1000, 700}));
    settle();
    EXPECT_EQ(*tiler->layoutAt(0, uuid(0)), expected);
    expectAtTheirTiles();
    EXPECT_EQ(Layout::fromJSON(storedJSON("layouts")[Tiler::placementKey(0, uuid(0))]), expected);

    // Started while stopped, a drag leaves nothing behind.
    tiler->arrangementDrag(ArrangementDragEvent::began(a, rightEdge));
    tiler->enabled = false;
    tiler->arrangementDrag(ArrangementDragEvent::began(a, rightEdge));
    EXPECT_FALSE(tiler->arrangementDragState);
}

// The live moves leave the windows away from the tiles their targets still name: a
// drag that is not committed must send them back.
TEST_F(TilerMouse, ADragThatCannotCommitPutsEveryWindowBack) {
    Layout before = *tiler->layoutAt(0, uuid(0));
    tiler->arrangementDrag(ArrangementDragEvent::began(b, rightEdge));
    tiler->arrangementDrag(ArrangementDragEvent::moved({1500, 700}));
    settle();
    ASSERT_NE(frameOf(b), tileOf(b));
    tiler->arrangementDrag(ArrangementDragEvent::ended({NAN, NAN}));
    settle();
    EXPECT_EQ(*tiler->layoutAt(0, uuid(0)), before);
    expectAtTheirTiles(0.5);

    // A window of the layout closes during the drag.
    tiler->arrangementDrag(ArrangementDragEvent::began(a, rightEdge));
    tiler->arrangementDrag(ArrangementDragEvent::moved({1200, 700}));
    settle();
    desktop.closeWindow(c, false);
    tiler->removeFromLayouts(c);
    tiler->windows.erase(c);
    tiler->arrangementDrag(ArrangementDragEvent::ended({1200, 700}));
    settle();
    EXPECT_EQ(tiler->layoutAt(0, uuid(0))->windows(), (std::vector<uint32_t>{a, b}));
    expectAtTheirTiles(0.5);
}

// One write in flight per window: frames that come meanwhile collapse into the newest,
// and one still waiting when the drag ends is never written.
TEST_F(TilerMouse, ASlowApplicationIsWrittenOnlyItsNewestFrames) {
    // Known to be slow: the animator places its windows in one step.
    desktop.setLatency(app, 0.05);
    tiler->apps.at(app)->latencyLock.withLock([](Latency& latency) { latency = {0.05, 0.05}; });
    size_t from = desktop.writes(b).size();
    tiler->arrangementDrag(ArrangementDragEvent::began(a, rightEdge));
    std::vector<CGPoint> points{{900, 700}, {950, 700}, {1000, 700}};
    for (CGPoint point : points) tiler->arrangementDrag(ArrangementDragEvent::moved(point));
    settle();
    auto tileAt = [&](CGPoint point) {
        return dragged(a, rightEdge, point).frames(displayAt(0).visible, 8, {}).at(b).origin;
    };
    EXPECT_EQ(positionsWritten(b, from), (std::vector<CGPoint>{tileAt(points[0]), tileAt(points[2])}));

    from = desktop.writes(b).size();
    tiler->arrangementDrag(ArrangementDragEvent::moved({1100, 700}));
    tiler->arrangementDrag(ArrangementDragEvent::moved({1120, 700}));
    tiler->arrangementDrag(ArrangementDragEvent::ended({1160, 700}));
    settle(2);
    std::vector<CGPoint> written = positionsWritten(b, from);

    EXPECT_EQ(std::count(written.begin(), written.end(), tileAt({1120, 700})), 0);
    EXPECT_EQ(*tiler->layoutAt(0, uuid(0)), dragged(a, rightEdge, {1160, 700}));
    expectAtTheirTiles();
}

TEST_F(TilerMouse, DropsResizeMoveOrSwapTheirWindows) {
    // Unread, nothing happens; moved 3 pt, the window goes back.
    CGRect tile = tileOf(b);
    tiler->userDropped(b, std::nullopt, {10, 10});
    EXPECT_EQ(tiler->windows.at(b)->target, tile);
    drop(b, tile.offsetBy(3, 3));
    EXPECT_EQ(frameOf(b), tile);

    // A lone window keeps what it learned; a tiled one forgets it before its column adopts the size.
    tiler->limits[d] = tiler->limits[b] = {.minWidth = 200};
    CGRect lone = tileOf(d);
    drop(d, {lone.minX(), lone.minY(), lone.width() + 50, lone.height()});
    EXPECT_TRUE(tiler->limits.contains(d));
    EXPECT_NEAR(tileOf(d).width(), lone.width() + 50, 1);
    // The inner edge moves the split between neighbours.
    drop(b, {tile.minX(), tile.minY(), tile.width() + 60, tile.height()});
    EXPECT_FALSE(tiler->limits.contains(b));
    EXPECT_NEAR(tileOf(b).width(), tile.width() + 60, 1);
    EXPECT_FALSE(tiler->layoutAt(0, uuid(0))->area);
    // An outer edge resizes the whole arrangement about its centre.
    CGRect first = tileOf(a), last = tileOf(c);
    drop(a, {first.minX() + 200, first.minY(), first.width() - 200, first.height()});
    EXPECT_TRUE(tiler->layoutAt(0, uuid(0))->area);
    EXPECT_NEAR(tileOf(a).minX(), first.minX() + 200, 1);
    EXPECT_NEAR(tileOf(c).maxX(), last.maxX() - 200, 1);
    expectAtTheirTiles();

    // Onto another tile: the two change places, on one display and across displays.
    drop(a, tileOf(a).offsetBy(40, 300), CGPoint{tileOf(c).midX(), tileOf(c).midY()});
    EXPECT_EQ(tiler->layoutAt(0, uuid(0))->windows(), (std::vector<uint32_t>{c, b, a}));
    drop(a, tileOf(a).offsetBy(40, 300), CGPoint{tileOf(d).midX(), tileOf(d).midY()});
    EXPECT_EQ(tiler->layoutAt(0, uuid(0))->windows(), (std::vector<uint32_t>{c, b, d}));
    EXPECT_EQ(tiler->layoutAt(0, uuid(1))->windows(), (std::vector<uint32_t>{a}));
    // A display's only window goes back; onto empty space of another display, a tiled window joins it.
    drop(a, tileOf(a).offsetBy(-1500, 0), CGPoint{300, 1300});
    EXPECT_EQ(tiler->layoutAt(0, uuid(1))->windows(), (std::vector<uint32_t>{a}));
    drop(c, tileOf(c).offsetBy(2500, 0), CGPoint{3900, 950});
    EXPECT_EQ(tiler->layoutAt(0, uuid(1))->windows(), (std::vector<uint32_t>{a, c}));
    EXPECT_EQ(tiler->layoutAt(0, uuid(0))->windows(), (std::vector<uint32_t>{b, d}));
    expectAtTheirTiles();
}
