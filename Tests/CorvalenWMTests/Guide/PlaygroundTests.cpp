#include "CorvalenWM/Playground.h"

#include <gtest/gtest.h>

#include "Platform/Controls/TestPlatform.h"

using namespace corvalen;

namespace {

using Ids = std::vector<uint32_t>;

struct PlaygroundTest : ::testing::Test {
    TestPlatform platform;
    std::shared_ptr<Playground> desk = Playground::make({0, 0, 816, 510});

    PlaygroundTest() { desk->layoutSubtreeIfNeeded(); }

    Ids shown() const { return desk->workspaces[desk->current].windows(); }
    CGRect frameOf(uint32_t id) const { return desk->windows.at(id)->frame(); }
    double opacityOf(uint32_t id) const { return desk->windows.at(id)->opacity(); }
    void press(const KeyAction& action) { desk->perform(action); }
    void typeAndRun(const std::string& query, bool newWindow = false) {
        press(KeyAction::launcher());
        desk->type(query);
        desk->runSummon(newWindow);
    }
};

}  // namespace

TEST_F(PlaygroundTest, FocusClosesAndResetsAsOnARealDesk) {
    EXPECT_EQ(shown(), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(desk->workspaces[1].windows(), Ids{5});
    EXPECT_TRUE(desk->workspaces[2].isEmpty());
    EXPECT_EQ(desk->focused, 2u);

    press(KeyAction::focus(Direction::left));
    EXPECT_EQ(desk->focused, 1u);
    const auto before = desk->workspaces;
    press(KeyAction::focus(Direction::left));
    EXPECT_EQ(desk->focused, 1u);
    EXPECT_EQ(desk->workspaces, before);

    // Closing Browser: focus goes to the last window in column order, the layer fades
    // out and stays in the tables.
    press(KeyAction::focus(Direction::right));
    press(KeyAction::close());
    EXPECT_EQ(shown(), (Ids{1, 3, 4}));
    EXPECT_EQ(desk->focused, 4u);
    EXPECT_EQ(opacityOf(2), 0);
    EXPECT_EQ(desk->windowApp.at(2), "Browser");

    // Emptying the Workspace leaves nothing focused; window commands then change
    // nothing, Tidy still evens it out.
    for (int close = 0; close < 3; ++close) press(KeyAction::hide());
    EXPECT_TRUE(desk->workspaces[0].isEmpty());
    EXPECT_EQ(desk->focused, std::nullopt);
    for (auto action : {KeyAction::grow(), KeyAction::move(Direction::left), KeyAction::spotlight(),
                        KeyAction::normalize()})
        press(action);
    EXPECT_TRUE(desk->workspaces[0].isEmpty());

    // A focus key with nothing focused takes the lowest id shown.
    press(KeyAction::switchSpace(1));
    desk->focused.reset();
    press(KeyAction::focus(Direction::up));
    EXPECT_EQ(desk->focused, 5u);

    desk->reset();
    EXPECT_EQ(shown(), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(desk->focused, 2u);
    EXPECT_EQ(opacityOf(2), 1);
    EXPECT_EQ(desk->nextID, 10u);
}

TEST_F(PlaygroundTest, WorkspacesSwitchAndTakeSentWindows) {
    // Sending the focused window into the empty third Workspace goes with it.
    press(KeyAction::sendToSpace(2));
    EXPECT_EQ(desk->current, 2);
    EXPECT_EQ(shown(), Ids{2});
    EXPECT_EQ(desk->focused, 2u);
    EXPECT_EQ(desk->workspaces[0].windows(), (Ids{1, 3, 4}));

    // Switching focuses the rightmost column's top window, not the one focused before.
    press(KeyAction::switchSpace(1));
    EXPECT_EQ(desk->focused, 5u);
    press(KeyAction::switchSpace(0));
    EXPECT_EQ(desk->focused, 3u);
    press(KeyAction::focus(Direction::down));
    press(KeyAction::switchSpace(0));
    EXPECT_EQ(desk->focused, 3u);

    // The shown Workspace, or one the desk does not have: nothing, not even a redraw.
    const auto before = desk->workspaces;
    desk->windows.at(1)->setOpacity(0.5);
    press(KeyAction::sendToSpace(0));
    press(KeyAction::sendToSpace(3));
    press(KeyAction::switchSpace(5));
    press(KeyAction::switchSpace(-1));
    EXPECT_EQ(desk->workspaces, before);
    EXPECT_EQ(desk->current, 0);
    EXPECT_EQ(opacityOf(1), 0.5);

    // A window sent into a Workspace in Focus mode ends it and keeps its halo.
    press(KeyAction::spotlight());
    EXPECT_EQ(desk->workspaces[0].spotlight, 3u);
    press(KeyAction::switchSpace(2));
    press(KeyAction::sendToSpace(0));
    EXPECT_EQ(desk->current, 0);
    EXPECT_EQ(desk->workspaces[0].spotlight, std::nullopt);
    EXPECT_EQ(desk->focused, 2u);
    EXPECT_EQ(desk->halo->opacity(), 1);
    EXPECT_EQ(desk->halo->frame(), frameOf(2).insetBy(-3, -3));
}

TEST_F(PlaygroundTest, FocusModeAndOpenedWindows) {
    press(KeyAction::switchSpace(1));
    press(KeyAction::spotlight());  // Music alone: nothing
    EXPECT_EQ(desk->workspaces[1].spotlight, std::nullopt);

    press(KeyAction::switchSpace(0));
    press(KeyAction::spotlight());
    EXPECT_EQ(desk->workspaces[0].spotlight, 3u);
    const Ids columns = shown();
    press(KeyAction::focus(Direction::left));  // only leaves Focus mode
    EXPECT_EQ(desk->workspaces[0].spotlight, std::nullopt);
    EXPECT_EQ(desk->focused, 3u);
    EXPECT_EQ(shown(), columns);

    // Opening from the practice Summon leaves Focus mode; ids go on from 10.
    press(KeyAction::spotlight());
    typeAndRun("mail");
    EXPECT_EQ(desk->workspaces[0].spotlight, std::nullopt);
    EXPECT_EQ(desk->focused, 10u);
    EXPECT_TRUE(desk->workspaces[0].contains(10));
    typeAndRun("maps");
    EXPECT_EQ(desk->focused, 11u);
    EXPECT_EQ(desk->windowApp.at(11), "Maps");
    EXPECT_EQ(desk->nextID, 12u);
}

TEST_F(PlaygroundTest, OverlaysOpenOneAtATime) {
    press(KeyAction::launcher());
    EXPECT_FALSE(desk->summon->isHidden());
    EXPECT_TRUE(desk->acceptsFirstResponder());
    press(KeyAction::help());
    EXPECT_TRUE(desk->summon->isHidden());
    EXPECT_FALSE(desk->cheatSheet->isHidden());
    press(KeyAction::help());
    EXPECT_TRUE(desk->cheatSheet->isHidden());
    press(KeyAction::launcher());
    press(KeyAction::launcher());
    EXPECT_TRUE(desk->summon->isHidden());
    press(KeyAction::launcher());
    press(KeyAction::grow());  // every other action closes it first
    EXPECT_TRUE(desk->summon->isHidden());
    EXPECT_FALSE(desk->acceptsFirstResponder());
}

TEST_F(PlaygroundTest, DrawsTheDeskBelowTheStripAndAnimatesWorkspaces) {
    // Three columns under the 22-point strip, in bottom-up layer coordinates.
    EXPECT_EQ(frameOf(1), (CGRect{6, 6, 264, 476}));
    EXPECT_EQ(frameOf(2), (CGRect{276, 6, 264, 476}));
    EXPECT_EQ(frameOf(3), (CGRect{546, 247, 264, 235}));
    EXPECT_EQ(frameOf(4), (CGRect{546, 6, 264, 235}));
    EXPECT_EQ(desk->halo->frame(), (CGRect{273, 3, 270, 482}));
    const CGColor accent = NSColor::controlAccentColor().cgColor();

    press(KeyAction::switchSpace(1));
    // The first Workspace's windows keep their frames and fade out sliding 40 left.
    const FakeWindow& notes = *desk->windows.at(1);
    EXPECT_EQ(notes.opacity(), 0);
    EXPECT_EQ(notes.transform(), CATransform3DMakeTranslation(-40, 0, 0));
    auto fade = notes.animation("opacity");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration, 0.32);
    EXPECT_EQ(fade->timingFunction, CAMediaTimingFunction(0.22f, 0.9f, 0.3f, 1.0f));
    // Music alone, centred, with the halo; dot 2 lit.
    const FakeWindow& music = *desk->windows.at(5);
    EXPECT_EQ(music.opacity(), 1);
    EXPECT_EQ(desk->halo->frame(), music.frame().insetBy(-3, -3));
    EXPECT_EQ(desk->workspaceDots[1]->backgroundColor(), accent);

    // Focus mode: the Shelf cards lie lowest and tilted, the focused window on top.
    press(KeyAction::switchSpace(0));
    press(KeyAction::spotlight());
    EXPECT_EQ(desk->windows.at(3)->zPosition(), 20);
    EXPECT_EQ(desk->windows.at(1)->zPosition(), 1);
    EXPECT_EQ(desk->windows.at(1)->transform(), Playground::shelfTilt());
    press(KeyAction::spotlight());
    EXPECT_EQ(desk->windows.at(1)->zPosition(), 10);

    // A resized view places every window at once.
    platform.dispatch.advance(1);
    desk->setFrameSize({1000, 600});
    desk->layoutSubtreeIfNeeded();
    EXPECT_TRUE(desk->windows.at(1)->animationKeys().empty());
    EXPECT_EQ(frameOf(1).height(), 600 - 22 - 12);
}

TEST_F(PlaygroundTest, AShortWindowDropsItsLowerBlocks) {
    auto notes = FakeWindow::make("Notes", NSColor::calibratedWhite(1), PlaygroundKind::notes);
    notes->place({0, 0, 200, 60});
    EXPECT_FALSE(notes->blocks[1].first->isHidden());
    EXPECT_TRUE(notes->blocks[2].first->isHidden());
}

TEST_F(PlaygroundTest, PracticeSummonRanksOpensAndGoes) {
    press(KeyAction::launcher());
    desk->type("   ");
    EXPECT_TRUE(desk->summon->rows.empty());  // no web row for a blank query
    desk->press("return");
    EXPECT_FALSE(desk->summon->isHidden());

    // Arrows carry the platform's function-key characters; they never reach the query.
    desk->summon->query.clear();
    desk->type("\uF702\uF703no\t\n");
    EXPECT_EQ(desk->summon->query, "no");
    ASSERT_FALSE(desk->summon->rows.empty());
    EXPECT_EQ(desk->summon->rows[0].title, "Notes");
    EXPECT_EQ(desk->summon->rows[0].subtitle, "Go to its window");

    desk->summon->query = "a";
    desk->refreshSummon();
    EXPECT_EQ(desk->summon->rows.size(), 4u);
    EXPECT_EQ(desk->summon->list->arrangedSubviews().size(), 4u);  // the earlier rows are gone

    // No application matches: one web row, which opens a browser window with the query.
    desk->summon->query = "zzqx";
    desk->refreshSummon();
    ASSERT_EQ(desk->summon->rows.size(), 1u);
    EXPECT_TRUE(desk->summon->rows[0].web);
    desk->press("return");
    EXPECT_EQ(desk->windowApp.at(10), "Browser");
    EXPECT_EQ(desk->windows.at(10)->title->plainString(), "zzqx");
}

TEST_F(PlaygroundTest, PracticeSummonCountsOnlyWindowsTheDeskHolds) {
    // Notes closed on the first Workspace: Summon offers to open it, and opens a new one.
    press(KeyAction::focus(Direction::left));
    press(KeyAction::close());
    press(KeyAction::launcher());
    desk->type("notes");
    EXPECT_EQ(desk->summon->rows[0].subtitle, "Open");
    EXPECT_EQ(desk->summon->rows[0].newWindow, std::nullopt);
    desk->press("return");
    EXPECT_EQ(desk->focused, 10u);
    EXPECT_EQ(desk->windowApp.at(10), "Notes");

    // Notes 10 here and 11 in the second Workspace: once 10 is closed, Summon goes to 11.
    typeAndRun("notes", true);  // a second Notes, 11
    press(KeyAction::sendToSpace(1));
    press(KeyAction::switchSpace(0));
    press(KeyAction::focus(Direction::left));
    typeAndRun("notes");
    EXPECT_EQ(desk->current, 0);
    EXPECT_EQ(desk->focused, 10u);
    press(KeyAction::close());
    typeAndRun("notes");
    EXPECT_EQ(desk->current, 1);
    EXPECT_EQ(desk->focused, 11u);

    // Going to a window on the Shelf focuses the card, without a halo.
    press(KeyAction::spotlight());
    typeAndRun("music");
    EXPECT_EQ(desk->focused, 5u);
    EXPECT_EQ(desk->workspaces[1].spotlight, 11u);
    EXPECT_EQ(desk->halo->opacity(), 0);
}
