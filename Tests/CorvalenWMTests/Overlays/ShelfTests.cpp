#include "CorvalenWM/Shelf.h"

#include <cmath>

#include "CorvalenCore/Text.h"
#include "Platform/Controls/Pointer.h"
#include "Shared/HostileTitles.h"
#include "TestSupport.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

struct ShelfTest : DesktopFixture {
    Display here{.id = display};
    std::shared_ptr<Shelf> shelf = Shelf::make();
    std::shared_ptr<RecordingTiler> tiler = std::make_shared<RecordingTiler>();

    void SetUp() override {
        shelf->onPick = shelfPickHandler(tiler);
        shelf->onDragRest = shelfDragRestHandler(tiler);
    }

    static std::vector<Shelf::Card> cards(std::vector<double> aspects, uint32_t firstID = 11) {
        std::vector<Shelf::Card> made;
        for (double aspect : aspects)
            made.push_back({.id = firstID++,
                            .name = "Mail",
                            .icon = std::make_shared<NSImage>(CGSize{128, 128}, "Mail"),
                            .aspect = aspect});
        return made;
    }
    CardLayer& card(uint32_t id) { return *shelf->cards().at(id); }
    double now() { return platform.dispatch.now(); }
    // A point of the Shelf's view on the screen.
    CGPoint onScreen(CGPoint point) const {
        return {point.x + shelf->panel()->frame().minX(), point.y + shelf->panel()->frame().minY()};
    }
};

}  // namespace

TEST_F(ShelfTest, StacksThreeCardsCentredInAPanelAtTheDisplaysLeftEdge) {
    const uint32_t tall =
        desktop.addDisplay({.frame = {1440, 0, 1920, 1080}, .visibleFrame = CGRect{1440, 100, 1920, 900}});
    shelf->show(cards({1.0, 1.0, 1.0}), {.id = tall});
    NSPanel& panel = *shelf->panel();
    EXPECT_EQ(panel.frame(), (CGRect{1440, 100, 300, 900}));
    EXPECT_FALSE(panel.ignoresMouseEvents() || panel.isKeyWindow());
    EXPECT_EQ(shelf->shownOn(), tall);
    EXPECT_EQ(shelf->order(), (std::vector<uint32_t>{11, 12, 13}));

    // S = 3 x 150 + 2 x 34 = 518, so the stack's top is at (518 + 900) / 2 = 709.
    EXPECT_EQ(shelf->hitRects(),
              (std::vector<Shelf::Target>{
                  {11, {28, 541, 208, 186}}, {12, {28, 357, 208, 186}}, {13, {28, 173, 208, 186}}}));
    CardLayer& top = card(11);
    EXPECT_EQ(top.frame(), (CGRect{34, 559, 196, 150}));
    EXPECT_EQ(top.anchorPoint(), (CGPoint{0, 0.5}));
    EXPECT_EQ(top.transform(), CATransform3DMakeRotation(0.52, 0, 1, 0));
    EXPECT_EQ(top.superlayer(), shelf->stage().get());
    EXPECT_EQ(top.label->displayedLines(), (Strings{"Mail"}));

    // Six cards at most; a card's height follows its aspect (122.5 rounds half away from
    // zero), capped at 150 with none at all, and at least 96.
    shelf->show(cards({1, 1.6, 0, NAN, 1, 1, 1}), {.id = tall});
    EXPECT_EQ(shelf->order(), (std::vector<uint32_t>{11, 12, 13, 14, 15, 16}));
    std::vector<double> heights;
    for (uint32_t id : {12u, 13u, 14u}) heights.push_back(card(id).frame().height());
    EXPECT_EQ(heights, (std::vector<double>{123, 150, 96}));
}

// Six cards of square windows would stand 1,070 pt tall on a panel of 805: the stack
// closes its gaps, then shortens its cards, until every card and the name under the last
// one lie in the panel; a stack that fits again stands as it always did.
TEST_F(ShelfTest, AStackTallerThanThePanelClosesUpUntilItFits) {
    const double underMenuBar = 900 - 25;
    const auto inPanel = [&](const std::string& when) {
        const CGRect panel = shelf->panel()->frame();
        for (const auto& [id, layer] : shelf->cards()) {
            const CGRect card = layer->frame();
            EXPECT_GE(card.minY() - Shelf::nameDrop, 0) << when << ": card " << id;
            EXPECT_LE(card.maxY(), panel.height()) << when << ": card " << id;
            EXPECT_LE(panel.minY() + card.maxY(), underMenuBar) << when << ": card " << id;
        }
    };
    const auto heights = [this] {
        std::vector<double> all;
        for (uint32_t id : shelf->order()) all.push_back(card(id).frame().height());
        return all;
    };

    // One square card and five wide ones: closing the gaps to 28.2 pt is enough.
    shelf->show(cards({1.0, 2.5, 2.5, 2.5, 2.5, 2.5}), here);
    inPanel("gaps closed");
    EXPECT_EQ(heights(), (std::vector<double>{150, 96, 96, 96, 96, 96}));
    EXPECT_EQ(card(11).frame().minY() - card(12).frame().maxY(), 28);

    // Six square cards: 8-pt gaps and each card cut to 121 pt; the stack's top at 785.5.
    shelf->show(cards({1.0, 1.0, 1.0, 1.0, 1.0, 1.0}, 21), here);
    inPanel("cards shortened");
    EXPECT_EQ(heights(), std::vector<double>(6, 121));
    EXPECT_EQ(card(21).frame().minY(), 665);
    EXPECT_EQ(card(26).frame().minY(), 20);
    // Neighbouring targets overlap by 2 pt, not onto the lower card: its top edge picks it.
    const std::vector<Shelf::Target>& targets = shelf->hitRects();
    EXPECT_EQ(targets[0].rect.minY() - targets[1].rect.maxY(), -2);
    Pointer::click(onScreen({100, card(22).frame().maxY() - 2}));
    EXPECT_EQ(tiler->calls, (Strings{"activate 22", "showRing 22"}));

    // Three of them fit: kept cards move back to where they always stood.
    shelf->show(cards({1.0, 1.0, 1.0}, 21), here);
    EXPECT_EQ(card(21).frame(), (CGRect{34, 512, 196, 150}));
    EXPECT_EQ(shelf->hitRects()[1], (Shelf::Target{22, {28, 310, 208, 186}}));
}

TEST_F(ShelfTest, StackingKeepsAFittingStackAndNeverLosesACardInATinyPanel) {
    // 2 x 150 + 34 leaves exactly the room for the names: unchanged.
    EXPECT_EQ(Shelf::stacking({150, 150}, 368), (Shelf::Stacking{{150, 150}, 34}));
    EXPECT_EQ(Shelf::stacking({150, 150}, 367).gap, 33);
    EXPECT_EQ(Shelf::stacking({150}, 100), (Shelf::Stacking{{66}, 34}));
    for (double panel : {40.0, 0.0, -5.0, double(NAN)})
        EXPECT_EQ(Shelf::stacking({150, 96, 123}, panel), (Shelf::Stacking{{24, 24, 24}, 8})) << panel;
}

// An application may give itself a name as long as a page: its card's label holds the
// start of it, cut to one line.
TEST_F(ShelfTest, ACardsLabelShowsTheStartOfALongName) {
    std::vector<Shelf::Card> shown = cards({1.0});
    shown[0].name = samples::longTitle("Mail");
    shelf->show(shown, here);
    const CATextLayer& label = *card(11).label;
    EXPECT_EQ(label.plainString(), std::string(text::leadingCodePoints(shown[0].name)));
    const std::vector<std::string> lines = label.displayedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Minutes Mail") && lines[0].ends_with("\u2026")) << lines[0];
}

TEST_F(ShelfTest, OnlyNewCardsFlyInEachAfterTheOneAbove) {
    shelf->show(cards({1.0, 1.0}, 1), here);
    auto kept = shelf->cards().at(1);
    advance(1);
    EXPECT_EQ(kept->animation("in"), nullptr);
    kept->setOpacity(0.5);  // any change a new show would undo
    shelf->show(cards({1.0, 1.0}, 1), here);
    EXPECT_EQ(kept->opacity(), 0.5);
    EXPECT_TRUE(kept->animationKeys().empty());
    kept->setOpacity(1);

    const double shownAt = now();
    std::vector<Shelf::Card> next = cards({1.0}, 3);
    next.push_back(cards({1.0}, 1)[0]);
    next.push_back(cards({1.0}, 4)[0]);
    shelf->show(next, here);
    EXPECT_EQ(shelf->cards().at(1), kept);
    EXPECT_EQ(kept->animation("in"), nullptr);
    EXPECT_EQ(shelf->cards().count(2), 0u);  // gone, and off the stage
    for (auto [id, index] : {std::pair{3u, 0}, std::pair{4u, 2}}) {
        auto flight = std::dynamic_pointer_cast<const CAAnimationGroup>(card(id).animation("in"));
        ASSERT_TRUE(flight);
        EXPECT_DOUBLE_EQ(flight->beginTime, shownAt + index * 0.035);
        EXPECT_EQ(flight->duration, 0.32);
        EXPECT_EQ(flight->timingFunction, CAMediaTimingFunction(0.2, 0.9, 0.3, 1.0));
    }
    // Before its turn the third card waits unseen in the away pose; then it rests.
    const LayerProperties waiting = card(4).presentation(shownAt + 0.05);
    EXPECT_EQ(waiting.opacity, 0);
    EXPECT_EQ(waiting.transform,
              CATransform3DRotate(CATransform3DMakeTranslation(-140, 0, 0), 0.832, 0, 1, 0));
    EXPECT_GT(card(3).presentation(shownAt + 0.05).opacity, 0);
    EXPECT_EQ(card(4).presentation(shownAt + 0.4).opacity, 1);
}

TEST_F(ShelfTest, WithReduceMotionCardsAppearAndLeaveAtOnce) {
    AccessibilityDisplay::setShouldReduceMotion(true);
    shelf->show(cards({1.0, 1.0}), here);
    EXPECT_TRUE(card(11).animationKeys().empty());
    shelf->hide(true);
    EXPECT_FALSE(shelf->panel()->isVisible());
    EXPECT_TRUE(shelf->cards().empty());
    EXPECT_EQ(platform.dispatch.pendingCount(), 0u);
}

TEST_F(ShelfTest, AClickOnACardPicksItsWindow) {
    shelf->show(cards({1.0, 1.0, 1.0}), here);
    // Panel 805 pt tall: cards at y = 512, 328 and 144; the targets of the first two
    // overlap from 494 to 496.
    EXPECT_NE(Pointer::click(onScreen({100, 600})), nullptr);  // acts although the app is not active
    Pointer::click(onScreen({235.9, 495}));                    // the overlap: the upper card
    Pointer::click(onScreen({28, 330}));
    Pointer::click(onScreen({27.9, 600}));   // left of every target
    Pointer::click(onScreen({236, 600}));    // right of every target
    Pointer::click(onScreen({100, 125.9}));  // below the last target
    EXPECT_EQ(tiler->calls, (Strings{"activate 11", "showRing 11", "activate 11", "showRing 11",
                                     "activate 12", "showRing 12"}));
}

TEST_F(ShelfTest, ADragThatRestsOnACardEndsFocusMode) {
    shelf->show(cards({1.0, 1.0, 1.0}), here);
    const CGPoint a = onScreen({130, 580}), b = onScreen({130, 400}), away = onScreen({290, 400});
    {
        DragSession drag({NSPasteboardTypes::fileURL}, a);
        EXPECT_TRUE(card(11).highlighted());
        advance(0.2);
        drag.moveTo(b);  // within 0.35 s: A is never reported
        EXPECT_FALSE(card(11).highlighted());
        EXPECT_TRUE(card(12).highlighted());
        EXPECT_EQ(card(12).face->borderWidth(), 2.5);
        advance(0.349);
        EXPECT_TRUE(tiler->calls.empty());
        advance(0.001);
        EXPECT_EQ(tiler->calls, (Strings{"exitSpotlight"}));
        EXPECT_FALSE(card(12).highlighted());
        EXPECT_EQ(card(12).face->borderWidth(), 0.5);
        advance(1);
        EXPECT_FALSE(drag.drop());  // the Shelf never takes a drop
    }
    tiler->calls.clear();
    {
        DragSession drag({"com.apple.pasteboard.promised-file-url"}, b);
        advance(0.3);
        drag.moveTo(away);  // still over the panel, outside every target
        EXPECT_FALSE(card(12).highlighted());
        advance(1);
    }
    {
        DragSession drag({NSPasteboardTypes::string}, a);
        advance(0.3);
        drag.cancel();  // the drag ends before it rests
        advance(1);
        DragSession unknown({"com.example.private"}, a);  // a type the Shelf doesn't hear of
        EXPECT_EQ(unknown.destination(), nullptr);
        advance(1);
    }
    EXPECT_TRUE(tiler->calls.empty());
}

TEST_F(ShelfTest, AnAnimatedHideFliesTheCardsOutAndThenTakesThePanel) {
    shelf->show(cards({1.0, 1.0, 1.0}), here);
    advance(1);
    const double hiddenAt = now();
    shelf->hide(true);
    EXPECT_TRUE(shelf->panel()->isVisible());
    EXPECT_TRUE(shelf->order().empty());
    EXPECT_EQ(shelf->shownOn(), std::nullopt);
    auto last = std::dynamic_pointer_cast<const CAAnimationGroup>(card(13).animation("out"));
    ASSERT_TRUE(last);
    EXPECT_DOUBLE_EQ(last->beginTime, hiddenAt + 2 * 0.02);  // top to bottom
    EXPECT_EQ(last->duration, 0.22);
    EXPECT_FALSE(last->isRemovedOnCompletion);
    advance(0.29);
    EXPECT_TRUE(shelf->panel()->isVisible());
    advance(0.01);
    EXPECT_FALSE(shelf->panel()->isVisible());
    EXPECT_TRUE(shelf->cards().empty());
    EXPECT_TRUE(shelf->hitRects().empty());
    EXPECT_TRUE(shelf->stage()->sublayers().empty());
}

TEST_F(ShelfTest, AShowDuringTheExitKeepsThePanelAndBringsTheKeptCardsBack) {
    shelf->show(cards({1.0, 1.0, 1.0}), here);
    advance(1);
    auto kept = shelf->cards().at(11);
    shelf->hide(true);
    advance(0.1);
    shelf->hide(true);  // every relayout without Focus mode hides again
    advance(0.1);
    shelf->show(cards({1.0, 1.0}), here);
    EXPECT_EQ(shelf->cards().at(11), kept);
    EXPECT_EQ(kept->animation("out"), nullptr);
    EXPECT_EQ(kept->animation("in"), nullptr);
    EXPECT_EQ(kept->presentation(now()).opacity, 1);
    EXPECT_EQ(shelf->cards().count(13), 0u);
    advance(1);  // no earlier hide's end takes the Shelf away
    EXPECT_TRUE(shelf->panel()->isVisible());
    EXPECT_EQ(shelf->cards().size(), 2u);
    EXPECT_FALSE(shelf->isHiding());
}

TEST_F(ShelfTest, HidingAtOnceOrWhileHiddenForgetsTheSnapshots) {
    auto picture = std::make_shared<const CGImage>(4, 3, std::vector<uint32_t>(12, 0xff336699));
    shelf->setSnapshot(picture, 11);  // before its card exists
    shelf->show(cards({1.0, 1.0}), here);
    EXPECT_EQ(std::get<CGImageRef>(card(11).face->contents()), picture);
    EXPECT_TRUE(card(11).placeholderIcon->isHidden());
    EXPECT_FALSE(card(12).placeholderIcon->isHidden());
    shelf->setSnapshot(picture, 12);  // on a card shown now
    EXPECT_TRUE(card(12).placeholderIcon->isHidden());
    EXPECT_EQ(shelf->snapshots().size(), 2u);

    shelf->hide(false);
    EXPECT_FALSE(shelf->panel()->isVisible());
    EXPECT_TRUE(shelf->cards().empty());
    EXPECT_TRUE(shelf->snapshots().empty());
    shelf->setSnapshot(picture, 11);
    shelf->hide(true);  // hidden already: only the snapshots go
    EXPECT_TRUE(shelf->snapshots().empty());
    shelf->show(cards({1.0}), here);
    EXPECT_FALSE(card(11).placeholderIcon->isHidden());
}

TEST_F(ShelfTest, ADisplayWithoutAScreenChangesNothing) {
    shelf->show(cards({1.0}), {.id = 99});
    EXPECT_EQ(shelf->panel(), nullptr);
    EXPECT_TRUE(shelf->cards().empty());
    shelf->show(cards({1.0}), here);
    shelf->show(cards({1.0, 1.0}), {.id = 99});
    EXPECT_EQ(shelf->order(), (std::vector<uint32_t>{11}));
    EXPECT_EQ(shelf->shownOn(), display);
}

TEST_F(ShelfTest, TheViewDoesNothingOnceTheShelfIsGone) {
    shelf->show(cards({1.0}), here);
    auto panel = shelf->panel();
    const CGPoint onCard = onScreen({130, 500});
    DragSession drag({NSPasteboardTypes::fileURL}, onCard);
    shelf.reset();
    EXPECT_NE(Pointer::click(onCard), nullptr);
    drag.moveTo({onCard.x + 1, onCard.y});
    advance(1);
    EXPECT_TRUE(tiler->calls.empty());
}
