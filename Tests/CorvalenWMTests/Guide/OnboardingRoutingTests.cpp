#include "MenusFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

constexpr uint64_t command = 0x100000 | 0x8;  // the left Command key
constexpr uint64_t shift = 0x20000;
constexpr uint16_t leftArrow = 123, rightArrow = 124, space = 49, returnKey = 36;

// Corvalen launched with an editor's two windows to tile.
struct GuideRoutingTest : MenusFixture {
    int32_t editor = launch("com.example.editor", "Editor");
    uint32_t left = open(editor, {40, 60, 600, 500});
    uint32_t right = open(editor, {700, 60, 600, 500});

    bool guideShows() const {
        return delegate->onboarding().window && delegate->onboarding().window->isVisible();
    }
    std::size_t writes() const {
        return std::ranges::count_if(
            desktop.trail(), [](const AXCall& call) { return call.kind == AXCallKind::setAttribute; });
    }
};

}  // namespace

TEST_F(GuideRoutingTest, TrustedUsersWithThreeCarriedWorkspaceKeysSkipTheGuide) {
    store("spaceKeys", CFTypeRef::Array{18, 19, 20});
    launchApp();
    EXPECT_FALSE(guideShows());
    // The status menu's welcome item opens it; its last page opens the shortcut editor.
    delegate->menu().onShowWelcome();
    EXPECT_TRUE(guideShows());
    EXPECT_EQ(delegate->onboarding().step, Onboarding::Step::welcome);
    delegate->onboarding().customizeShortcuts();
    ASSERT_TRUE(delegate->shortcuts().window);
    EXPECT_TRUE(delegate->shortcuts().window->isKeyWindow());
}

TEST_F(GuideRoutingTest, OtherWorkspaceKeysStillShowTheGuide) {
    store("spaceKeys", CFTypeRef::Array{18, 19});
    launchApp();
    EXPECT_TRUE(guideShows());
    EXPECT_EQ(delegate->onboarding().step, Onboarding::Step::welcome);
    EXPECT_TRUE(AppDelegate::needsGuide(false, true, 3));
    EXPECT_FALSE(AppDelegate::needsGuide(true, true, 0));
    EXPECT_TRUE(AppDelegate::needsGuide(true, false, 0));
}

// While the practice step is the key window, hotkeys move pretend windows only, and the
// practice Summon takes typed keys; once another window is key, the same hotkeys tick
// their rows and reach the tiler.
TEST_F(GuideRoutingTest, ThePracticeStepTakesHotkeysOnlyWhileKey) {
    store(Onboarding::doneKey, true);
    launchApp();
    Onboarding& guide = delegate->onboarding();
    guide.show(Onboarding::Step::practice);
    settle(1);
    const std::size_t before = writes();

    press(leftArrow, command);
    press(rightArrow, command | shift);
    Playground& desk = *guide.playground;
    EXPECT_EQ(desk.focused, 1u);
    EXPECT_EQ(desk.workspaces[0].windows(), (std::vector<uint32_t>{2, 1, 3, 4}));
    EXPECT_TRUE(guide.practiced.contains("focus") && guide.practiced.contains("move"));

    // Summon: Shift alone, then Space; the typed name and Return reach the desk.
    desktop.flagsChanged(shift);
    press(space, shift);
    desktop.flagsChanged(0);
    ASSERT_FALSE(desk.summon->isHidden());
    desktop.type("ter");
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(desk.summon->query, "ter");
    press(leftArrow);  // an arrow types nothing into the query
    EXPECT_EQ(desk.summon->query, "ter");
    press(returnKey);
    EXPECT_TRUE(desk.summon->isHidden());
    EXPECT_EQ(desk.focused, 3u);
    settle(1);
    EXPECT_EQ(writes(), before);

    // Another application in front: the guide stays up, ticks, and lets the tiler act.
    desktop.activate(editor);
    settle(1);
    EXPECT_FALSE(guide.capturesWindowActions());
    press(leftArrow, command | shift);
    settle(1);
    EXPECT_GT(writes(), before);
    EXPECT_EQ(desk.workspaces[0].windows(), (std::vector<uint32_t>{2, 1, 3, 4}));
}
