/*
 * Pins Command's fixed case list and everything derived from it: raw names and JSON, workspace
 * numbers, titles and groups, search keywords and the KeyAction each command triggers. It also
 * pins KeyAction's equality and accessors.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CorvalenCore/CorvalenCore.h"

using namespace corvalen;

TEST(Command, RawValuesAreTheCaseNamesInTheirFixedOrder) {
    // Order matters: workspace1 sits at 14 through workspace9 at 22, then moveToWorkspace1 at 23
    // through moveToWorkspace9 at 31.
    const auto& all = allCases<Command>();
    ASSERT_EQ(all.size(), 35u);
    EXPECT_EQ(rawValue(all[2]), "focusUp");
    EXPECT_EQ(rawValue(all[3]), "focusDown");
    EXPECT_EQ(rawValue(all[14]), "workspace1");
    EXPECT_EQ(rawValue(all[31]), "moveToWorkspace9");
    EXPECT_EQ(rawValue(all[32]), "hide");
    EXPECT_EQ(rawValue(all[34]), "cheatSheet");
    for (Command command : all) EXPECT_EQ(fromRawValue<Command>(rawValue(command)), command);
    // Parsing is exact: a different letter case, an unknown name or a stray space all fail.
    EXPECT_EQ(fromRawValue<Command>("Workspace1"), std::nullopt);
    EXPECT_EQ(fromRawValue<Command>("stash"), std::nullopt);
    EXPECT_EQ(fromRawValue<Command>(" hide"), std::nullopt);
    // A command travels in JSON as its raw string. A JSON number is not accepted.
    EXPECT_EQ(commandFromJSON(toJSON(Command::moveToWorkspace4)), Command::moveToWorkspace4);
    EXPECT_EQ(toJSON(Command::tidy).dump(), R"("tidy")");
    EXPECT_EQ(commandFromJSON(nlohmann::json(14)), std::nullopt);
}

TEST(Command, WorkspaceNumbersAndActivity) {
    // Workspace numbers are zero-based, and commands of other kinds have none.
    EXPECT_EQ(workspace(Command::workspace1), 0);
    EXPECT_EQ(workspace(Command::moveToWorkspace9), 8);
    EXPECT_EQ(workspace(Command::close), std::nullopt);
    // The second argument bounds the workspace number: workspace3 is number 2, below 3, while
    // workspace4's number 3 is not. With 0, no workspace command is active, though summon still
    // is.
    EXPECT_FALSE(isActive(Command::workspace4, 3));
    EXPECT_FALSE(isActive(Command::moveToWorkspace4, 3));
    EXPECT_TRUE(isActive(Command::workspace3, 3));
    EXPECT_TRUE(isActive(Command::summon, 0));
    EXPECT_FALSE(isActive(Command::workspace1, 0));
    // goTo and moveTo map a zero-based number back to a command and throw std::out_of_range
    // outside 0 to 8.
    EXPECT_EQ(goTo(0), Command::workspace1);
    EXPECT_EQ(goTo(8), Command::workspace9);
    EXPECT_EQ(moveTo(2), Command::moveToWorkspace3);
    EXPECT_THROW(goTo(9), std::out_of_range);
    EXPECT_THROW(moveTo(-1), std::out_of_range);
}

TEST(Command, TitlesAndGroups) {
    EXPECT_EQ(title(Command::workspace3), "Go to Workspace 3");
    EXPECT_EQ(title(Command::moveToWorkspace3), "Move the window to Workspace 3 and go with it");
    EXPECT_EQ(title(Command::hide),
              "Hide: put the window out of sight, still open (Summon brings it back)");
    EXPECT_EQ(title(Command::resize), "Resize: then the arrows push the window's edges");
    // Going to a workspace and moving to one share a single group.
    EXPECT_EQ(group(Command::moveToWorkspace1), "Workspaces");
    EXPECT_EQ(group(Command::summon), "Summon");
    EXPECT_EQ(group(Command::cheatSheet), "Cheat Sheet");
    EXPECT_EQ(group(Command::hide), "Windows");
    // Every command, across all 35, must have a title.
    for (Command command : allCases<Command>()) EXPECT_FALSE(title(command).empty());
}

TEST(Command, KeywordsStartWithTheSharedListAndEndWithTheirOwn) {
    // workspace2's list is nine shared words starting with "workspace" plus six of its own: 9 + 6
    // = 15.
    auto words = keywords(Command::workspace2);
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words.front(), "workspace");
    EXPECT_EQ(std::vector(words.end() - 6, words.end()),
              (std::vector<std::string>{"go to", "switch to", "show", "workspace 2", "2", "two"}));
    auto moveTo9 = keywords(Command::moveToWorkspace9);
    // The word at index 9 is "move to", and the list ends with the workspace number spelled out.
    EXPECT_EQ(moveTo9[9], "move to");
    EXPECT_EQ(moveTo9.back(), "nine");
    auto focusUp = keywords(Command::focusUp);
    EXPECT_EQ(focusUp.size(), 18u);
    EXPECT_EQ(focusUp.front(), "focus");
    EXPECT_EQ(focusUp.back(), "north");
    auto moveLeft = keywords(Command::moveLeft);
    EXPECT_EQ(moveLeft.size(), 15u);
    EXPECT_EQ(moveLeft.front(), "move");
    EXPECT_EQ(keywords(Command::grow).front(), "grow");
    EXPECT_EQ(keywords(Command::focusMode).size(), 22u);
    EXPECT_EQ(keywords(Command::summon).size(), 27u);
    EXPECT_EQ(keywords(Command::cheatSheet).back(), "?");
}

TEST(Command, ActionsOfEveryKind) {
    // Every kind of KeyAction is reached by some command; resize turns resize mode on.
    EXPECT_EQ(action(Command::resize), KeyAction::resizeMode(true));
    EXPECT_EQ(action(Command::focusMode), KeyAction::spotlight());
    EXPECT_EQ(action(Command::tidy), KeyAction::normalize());
    EXPECT_EQ(action(Command::moveToWorkspace1), KeyAction::sendToSpace(0));
    EXPECT_EQ(action(Command::workspace9), KeyAction::switchSpace(8));
    EXPECT_EQ(action(Command::focusUp), KeyAction::focus(Direction::up));
    EXPECT_EQ(action(Command::moveDown), KeyAction::move(Direction::down));
    EXPECT_EQ(action(Command::hide), KeyAction::hide());
    EXPECT_EQ(action(Command::summon), KeyAction::launcher());
    EXPECT_EQ(action(Command::cheatSheet), KeyAction::help());
}

TEST(KeyAction, EqualOnlyWithTheSameCaseAndPayload) {
    // Equality needs both the same case and the same payload; a shared payload alone does not make
    // two actions equal.
    EXPECT_NE(KeyAction::switchSpace(1), KeyAction::sendToSpace(1));
    EXPECT_NE(KeyAction::resizeMode(true), KeyAction::resizeMode(false));
    EXPECT_EQ(KeyAction::focus(Direction::left), KeyAction::focus(Direction::left));
    EXPECT_NE(KeyAction::focus(Direction::left), KeyAction::move(Direction::left));
    EXPECT_NE(KeyAction::focus(Direction::left), KeyAction::resizeAlong(Direction::left));
    EXPECT_NE(KeyAction::switchSpace(0), KeyAction::switchSpace(2));
    // A payload-free case never equals a payload case holding its initial values.
    EXPECT_NE(KeyAction::grow(), KeyAction::focus(Direction::left));
    // Accessors answer only for cases that carry that payload, so space() is empty for grow.
    EXPECT_EQ(KeyAction::sendToSpace(4).space(), 4);
    EXPECT_EQ(KeyAction::grow().space(), std::nullopt);
    EXPECT_EQ(KeyAction::resizeAlong(Direction::down).direction(), Direction::down);
    EXPECT_EQ(KeyAction::resizeMode(false).isOn(), false);
    EXPECT_EQ(KeyAction::launcher().kind(), KeyAction::Kind::launcher);
}
