/*
 * Tests for the Command enumeration and its helpers: raw-value and JSON round trips, the
 * zero-based Workspace index that each workspace command carries, and whether a command is active
 * for a given Workspace count. They also cover the titles, groups and keywords the Cheat Sheet
 * shows, and how KeyAction values compare and describe themselves.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "CorvalenCore/CorvalenCore.h"

using namespace corvalen;

TEST(Command, RawValuesRoundTripAndNothingElseReads) {
    for (Command command : allCases<Command>()) {
        EXPECT_EQ(fromRawValue<Command>(rawValue(command)), command);
        EXPECT_EQ(commandFromJSON(toJSON(command)), command);
    }
    EXPECT_EQ(toJSON(Command::tidy).dump(), R"("tidy")");
    // Raw values must match exactly, so a capitalised name, a leading space and "stash" all fail;
    // Keymap::fromJSON reads "stash" as hide, but this lookup does not.
    for (const char* text : {"Workspace1", "stash", " hide"})
        EXPECT_EQ(fromRawValue<Command>(text), std::nullopt) << text;
    // A JSON number is not a command; only the string form reads.
    EXPECT_EQ(commandFromJSON(nlohmann::json(14)), std::nullopt);
}

TEST(Command, WorkspaceCommandsCountFromZeroAndNeedTheirWorkspace) {
    EXPECT_EQ(workspace(Command::workspace1), 0);
    EXPECT_EQ(workspace(Command::moveToWorkspace9), 8);
    EXPECT_EQ(workspace(Command::close), std::nullopt);
    // isActive compares the zero-based index with the count: moveToWorkspace4 has index 3, so it
    // needs at least 4 Workspaces, while workspace3's index 2 fits in 3. A command with no
    // Workspace, such as summon, is active even with 0.
    EXPECT_FALSE(isActive(Command::moveToWorkspace4, 3));
    EXPECT_TRUE(isActive(Command::workspace3, 3));
    EXPECT_TRUE(isActive(Command::summon, 0));
    EXPECT_EQ(goTo(8), Command::workspace9);
    EXPECT_EQ(moveTo(2), Command::moveToWorkspace3);
    // goTo and moveTo accept indexes 0 to 8 and throw std::out_of_range outside that range.
    EXPECT_THROW(goTo(9), std::out_of_range);
    EXPECT_THROW(moveTo(-1), std::out_of_range);
    EXPECT_EQ(action(Command::moveToWorkspace1), KeyAction::sendToSpace(0));
    EXPECT_EQ(action(Command::workspace9), KeyAction::switchSpace(8));
}

TEST(Command, TitlesAndKeywordsNameTheWorkspace) {
    EXPECT_EQ(title(Command::workspace3), "Go to Workspace 3");
    EXPECT_EQ(title(Command::moveToWorkspace3), "Move the window to Workspace 3 and go with it");
    EXPECT_EQ(group(Command::moveToWorkspace1), "Workspaces");
    // The shared words of the group come first, the command's own last.
    auto words = keywords(Command::workspace2);
    EXPECT_EQ(words.front(), "workspace");
    EXPECT_EQ(std::vector(words.end() - 3, words.end()),
              (std::vector<std::string>{"workspace 2", "2", "two"}));
    EXPECT_EQ(keywords(Command::moveToWorkspace9).back(), "nine");
}

TEST(KeyAction, EqualAndDescribedByCaseAndPayload) {
    EXPECT_NE(KeyAction::switchSpace(1), KeyAction::sendToSpace(1));
    EXPECT_NE(KeyAction::switchSpace(0), KeyAction::switchSpace(2));
    EXPECT_NE(KeyAction::resizeMode(true), KeyAction::resizeMode(false));
    EXPECT_NE(KeyAction::focus(Direction::left), KeyAction::move(Direction::left));
    // A payload-free case never equals a payload case holding its initial values.
    EXPECT_NE(KeyAction::grow(), KeyAction::focus(Direction::left));
    EXPECT_EQ(KeyAction::sendToSpace(4).space(), 4);
    EXPECT_EQ(KeyAction::grow().space(), std::nullopt);
    // description gives the case name, with the payload in parentheses when the case has one.
    EXPECT_EQ(description(KeyAction::focus(Direction::left)), "focus(left)");
    EXPECT_EQ(description(KeyAction::switchSpace(2)), "switchSpace(2)");
    EXPECT_EQ(description(KeyAction::resizeMode(true)), "resizeMode(true)");
    EXPECT_EQ(description(KeyAction::grow()), "grow");
}
