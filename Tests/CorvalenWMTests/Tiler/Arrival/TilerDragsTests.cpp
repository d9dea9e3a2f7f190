#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

const Layout::Handle rightEdge{Layout::Handle::Side::high, std::nullopt};

// On the left display a, b and c in three columns, on the right one d alone.
struct TilerMouse : TilerFixture {
    uint32_t left = addDisplay({0, 0, 2400, 1400}, "Left");
    uint32_t right = addDisplay({2400, 0, 1600, 1000}, "Right");
    int32_t app = launch("com.example.editor");
    uint32_t a = open(app, {100, 100, 800, 600}), b = open(app, {200, 100, 800, 600});
    uint32_t c = open(app, {300, 100, 800, 600}), d = open(app, {2500, 100, 800, 600});

    void SetUp() override {
        start();
        arrange(0, uuid(0), {{a}, {b}, {c}});
        show(0, {{d}}, 1);
    }
    Layout& layout() { return *tiler->layoutAt(0, uuid(0)); }
    void expectAtTheirTiles() const {
        for (const auto& [id, tile] : tiler->visibleFrames()) EXPECT_EQ(frameOf(id), tile) << id;
    }
    // The left layout dragged by a's right edge, and b's frame in it.
    Layout dragged(CGPoint to) { return *layout().dragged(a, rightEdge, to, displayAt(0).visible, 8, {}); }
    CGPoint bAt(CGPoint to) { return dragged(to).frames(displayAt(0).visible, 8, {}).at(b).origin; }
    void drag(ArrangementDragEvent event) { tiler->arrangementDrag(event); }
    std::vector<CGPoint> positionsWritten(uint32_t id, size_t from) const {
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
    CGPoint middleOf(uint32_t id) const { return {tileOf(id).midX(), tileOf(id).midY()}; }
};

}  // namespace

TEST_F(TilerMouse, PublishesCentredWindowsAndDraggableArrangements) {
    EXPECT_EQ(tiler->centeredWindows(), (std::vector<CenteredWindow>{{d, tileOf(d)}}));
    std::vector<ArrangedWindow> arranged = tiler->arrangedWindows();
    ASSERT_EQ(arranged.size(), 3u);
    EXPECT_EQ(arranged[0], (ArrangedWindow{a, tileOf(a), true, false, true, true}));
    EXPECT_EQ(arranged[2], (ArrangedWindow{c, tileOf(c), false, true, true, true}));
    // Focus mode centres its window; a placeholder or a learned maximum pins the arrangement.
    layout().spotlight = b;
    EXPECT_EQ(tiler->centeredWindows()[0].id, b);
    EXPECT_TRUE(tiler->arrangedWindows().empty());
    tiler->storeLayout(0, uuid(0), Layout({Column({a}), Column({b, Placeholder::id(0)})}));
    EXPECT_TRUE(tiler->arrangedWindows().empty());
    tiler->storeLayout(0, uuid(0), Layout({Column({a}), Column({b})}));
    tiler->limits[b] = {.maxWidth = 700};
    EXPECT_TRUE(tiler->arrangedWindows().empty());
}

TEST_F(TilerMouse, ADragMovesTheWindowsLiveAndCommitsOnRelease) {
    Layout before = layout(), expected = dragged({1000, 700});
    drag(ArrangementDragEvent::began(a, rightEdge));
    EXPECT_EQ(tiler->focusedID(), a);
    drag(ArrangementDragEvent::moved({900, 700}));
    settle();
    EXPECT_EQ(frameOf(b).origin, bAt({900, 700}));
    EXPECT_EQ(layout(), before);
    drag(ArrangementDragEvent::ended({1000, 700}));
    settle();
    EXPECT_EQ(layout(), expected);
    expectAtTheirTiles();
    EXPECT_EQ(Layout::fromJSON(storedJSON("layouts")[Tiler::placementKey(0, uuid(0))]), expected);

    // Begun while stopped, a drag leaves nothing behind.
    drag(ArrangementDragEvent::began(a, rightEdge));
    tiler->enabled = false;
    drag(ArrangementDragEvent::began(a, rightEdge));
    EXPECT_FALSE(tiler->arrangementDragState);
}

// One write in flight per window: frames that come meanwhile collapse into the newest,
// and one still waiting when the drag ends is never written.
TEST_F(TilerMouse, ASlowApplicationIsWrittenOnlyItsNewestFrames) {
    desktop.setLatency(app, 0.05);  // and known to be slow: the animator places in one step
    tiler->apps.at(app)->latencyLock.withLock([](Latency& latency) { latency = {0.05, 0.05}; });
    size_t from = desktop.writes(b).size();
    drag(ArrangementDragEvent::began(a, rightEdge));
    for (double x : {900, 950, 1000}) drag(ArrangementDragEvent::moved({x, 700}));
    settle();
    EXPECT_EQ(positionsWritten(b, from), (std::vector<CGPoint>{bAt({900, 700}), bAt({1000, 700})}));

    from = desktop.writes(b).size();
    for (double x : {1100, 1120}) drag(ArrangementDragEvent::moved({x, 700}));
    Layout expected = dragged({1160, 700});
    drag(ArrangementDragEvent::ended({1160, 700}));
    settle(2);
    std::vector<CGPoint> written = positionsWritten(b, from);
    EXPECT_EQ(std::count(written.begin(), written.end(), bAt({1120, 700})), 0);
    EXPECT_EQ(layout(), expected);
    expectAtTheirTiles();
}

TEST_F(TilerMouse, DropsResizeMoveOrSwapTheirWindows) {
    CGRect tile = tileOf(b);
    tiler->userDropped(b, std::nullopt, {10, 10});  // unread
    EXPECT_EQ(tiler->windows.at(b)->target, tile);
    drop(b, tile.offsetBy(3, 3));
    EXPECT_EQ(frameOf(b), tile);

    // A lone window keeps what it learned; a tiled one forgets it before its column adopts the size.
    tiler->limits[d] = tiler->limits[b] = {.minWidth = 200};
    CGRect lone = tileOf(d);
    drop(d, {lone.minX(), lone.minY(), lone.width() + 50, lone.height()});
    EXPECT_TRUE(tiler->limits.contains(d));
    EXPECT_NEAR(tileOf(d).width(), lone.width() + 50, 1);
    drop(b, {tile.minX(), tile.minY(), tile.width() + 60, tile.height()});  // an inner edge
    EXPECT_FALSE(tiler->limits.contains(b));
    EXPECT_NEAR(tileOf(b).width(), tile.width() + 60, 1);
    // An outer edge resizes the whole arrangement about its centre.
    CGRect first = tileOf(a), last = tileOf(c);
    drop(a, {first.minX() + 200, first.minY(), first.width() - 200, first.height()});
    EXPECT_NEAR(tileOf(a).minX(), first.minX() + 200, 1);
    EXPECT_NEAR(tileOf(c).maxX(), last.maxX() - 200, 1);

    // Moved onto another tile, the two change places, on one display or across two.
    drop(a, tileOf(a).offsetBy(40, 300), middleOf(c));
    EXPECT_EQ(layout().windows(), (std::vector<uint32_t>{c, b, a}));
    drop(a, tileOf(a).offsetBy(40, 300), middleOf(d));
    EXPECT_EQ(layout().windows(), (std::vector<uint32_t>{c, b, d}));
    // A display's only window goes back; a tiled one dropped on empty space of another joins it.
    drop(a, tileOf(a).offsetBy(-1500, 0), CGPoint{300, 1300});
    EXPECT_EQ(tiler->layoutAt(0, uuid(1))->windows(), (std::vector<uint32_t>{a}));
    drop(c, tileOf(c).offsetBy(2500, 0), CGPoint{3900, 950});
    EXPECT_EQ(tiler->layoutAt(0, uuid(1))->windows(), (std::vector<uint32_t>{a, c}));
    expectAtTheirTiles();
}
