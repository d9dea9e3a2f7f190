/*
 * Tests the one-line status text and the log description built from AutomaticAction values, which
 * here are always reopened windows carrying an app name, a zero-based Workspace index and a
 * followed flag.
 */
#include <gtest/gtest.h>

#include <climits>

#include "CorvalenCore/Etiquette.h"

using namespace corvalen;

TEST(QuietLine, OneReopenedWindowNamesItsAppAndWorkspace) {
    // The index is zero-based, so 2 is shown as Workspace 3.
    auto notFollowed = AutomaticAction::reopened("Mail", 2, false);
    EXPECT_EQ(QuietLine::text({notFollowed}, std::nullopt),
              "Mail reopened in Workspace 3, where it was");
    // With followed false, the key hint reads "keeps it here"; with followed true it reads "takes
    // it back".
    EXPECT_EQ(QuietLine::text({notFollowed}, "⌃3"),
              "Mail reopened in Workspace 3, where it was \u00B7 ⌃3 keeps it here");
    EXPECT_EQ(QuietLine::text({AutomaticAction::reopened("Notes", 0, true)}, "F1"),
              "Notes reopened in Workspace 1, where it was \u00B7 F1 takes it back");
    // INT_MAX plus one prints as 2147483648, so the shown number is computed without int overflow.
    EXPECT_EQ(QuietLine::text({AutomaticAction::reopened("X", INT_MAX, false)}, std::nullopt),
              "X reopened in Workspace 2147483648, where it was");
}

TEST(QuietLine, SeveralActionsAreCountedAndNoneGiveNoText) {
    // No actions give empty text, even when a key is given.
    EXPECT_EQ(QuietLine::text({}, "F1"), "");
    std::vector<AutomaticAction> actions{AutomaticAction::reopened("Mail", 0, false),
                                         AutomaticAction::reopened("Mail", 1, true)};
    // With mixed followed flags, the plural line still says "keeps them here".
    EXPECT_EQ(QuietLine::text(actions, "F2"),
              "2 windows went back to their Workspaces \u00B7 F2 keeps them here");
    // A duplicate action is counted again, giving 3.
    actions.push_back(actions.front());
    EXPECT_EQ(QuietLine::text(actions, std::nullopt), "3 windows went back to their Workspaces");
}

TEST(AutomaticAction, DescribesItselfOnOneLogLine) {
    EXPECT_EQ(description(AutomaticAction::reopened("Mail", 2, false)),
              R"(reopened(app: "Mail", space: 2, followed: false))");
    // Quotes, backslashes, newlines and control characters are escaped. The index stays zero-based
    // here.
    EXPECT_EQ(description(AutomaticAction::reopened("a\"b\\c\nd\x01", 0, true)),
              R"(reopened(app: "a\"b\\c\nd\u{1}", space: 0, followed: true))");
    auto mail = AutomaticAction::reopened("Mail", 2, false);
    EXPECT_EQ(mail, AutomaticAction::reopened("Mail", 2, false));
    EXPECT_NE(mail, AutomaticAction::reopened("Mail", 2, true));
    EXPECT_NE(mail, AutomaticAction::reopened("Mail", 1, false));
}
