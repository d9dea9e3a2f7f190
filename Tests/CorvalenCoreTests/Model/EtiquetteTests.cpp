/*
 * Tests the one-line notice for automatic actions and the log description of each action. One
 * reopened window is named with its Workspace, numbered from one, while several are only counted.
 * A shortcut, when given, adds a hint: "takes it back" for a followed window and "keeps it here"
 * otherwise. With no actions the notice is empty.
 */
#include <gtest/gtest.h>

#include <climits>

#include "CorvalenCore/Etiquette.h"

using namespace corvalen;

TEST(QuietLine, NamesOneReopenedWindowAndCountsSeveral) {
    auto kept = AutomaticAction::reopened("Mail", 2, false);
    EXPECT_EQ(QuietLine::text({}, "F1"), "");
    EXPECT_EQ(QuietLine::text({kept}, std::nullopt), "Mail reopened in Workspace 3, where it was");
    EXPECT_EQ(QuietLine::text({kept}, "⌃3"),
              "Mail reopened in Workspace 3, where it was \u00B7 ⌃3 keeps it here");
    EXPECT_EQ(QuietLine::text({AutomaticAction::reopened("Notes", 0, true)}, "F1"),
              "Notes reopened in Workspace 1, where it was \u00B7 F1 takes it back");
    // Workspace index INT_MAX shows as 2147483648, so adding one to the number shown does not
    // overflow.
    EXPECT_EQ(QuietLine::text({AutomaticAction::reopened("X", INT_MAX, false)}, std::nullopt),
              "X reopened in Workspace 2147483648, where it was");

    std::vector<AutomaticAction> two{kept, AutomaticAction::reopened("Notes", 0, true)};
    EXPECT_EQ(QuietLine::text(two, "F2"),
              "2 windows went back to their Workspaces \u00B7 F2 keeps them here");
    two.push_back(kept);
    EXPECT_EQ(QuietLine::text(two, std::nullopt), "3 windows went back to their Workspaces");
}

TEST(AutomaticAction, DescribesItselfOnOneLogLine) {
    EXPECT_EQ(description(AutomaticAction::reopened("Mail", 2, false)),
              R"(reopened(app: "Mail", space: 2, followed: false))");
    EXPECT_EQ(description(AutomaticAction::reopened("a\"b\\c\nd\x01", 0, true)),
              R"(reopened(app: "a\"b\\c\nd\u{1}", space: 0, followed: true))");
    // The followed flag takes part in equality.
    EXPECT_NE(AutomaticAction::reopened("Mail", 2, false), AutomaticAction::reopened("Mail", 2, true));
}
