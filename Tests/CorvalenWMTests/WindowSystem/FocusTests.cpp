/*
 * Tests that WindowFocus::focus brings a process and one of its windows to the front through calls
 * the Desktop records: a process lookup, a set-front call, then two event records built by
 * WindowFocus::eventRecord. A FocusSymbols is passed in and keeps what it resolved, so a framework
 * open that failed once keeps failing for that same object while a fresh one succeeds. Every
 * failure answers false before any record is posted.
 */
#include "CorvalenWM/Focus.h"

#include "TestSupport.h"

using namespace corvalen;

namespace {

// Each test gets a fresh Desktop with two applications, Mail owning two windows, and a
// FocusSymbols not yet used.
struct FocusTest : testing::Test {
    Desktop desktop;
    uint32_t display = desktop.addDisplay({});
    int32_t mail = desktop.launch({.bundleID = "com.apple.mail", .name = "Mail"});
    int32_t notes = desktop.launch({.bundleID = "com.apple.Notes", .name = "Notes"});
    uint32_t inbox = desktop.openWindow(mail, {.title = "Inbox"});
    uint32_t draft = desktop.openWindow(mail, {.title = "Draft"});
    uint32_t note = desktop.openWindow(notes, {.title = "Groceries"});
    FocusSymbols symbols;

    // Reduces the recorded calls to their kinds so a test can compare just their order.
    std::vector<FocusCallKind> kinds() const {
        std::vector<FocusCallKind> kinds;
        for (const FocusCall& call : desktop.focusCalls()) kinds.push_back(call.kind);
        return kinds;
    }
};

}  // namespace

TEST(WindowFocusRecord, HoldsExactlyTheKeyWindowBytes) {
    std::array<uint8_t, 248> expected{};
    expected[4] = 0xF8;
    expected[8] = 1;
    for (int i = 32; i <= 47; ++i) expected[i] = 0xFF;
    expected[58] = 0x10;
    expected[60] = 0x78, expected[61] = 0x56, expected[62] = 0x34, expected[63] = 0x12;
    EXPECT_EQ(WindowFocus::eventRecord(0x12345678, 1), expected);
    // The two records differ only at byte 8, which takes eventRecord's second argument.
    expected[8] = 2;
    EXPECT_EQ(WindowFocus::eventRecord(0x12345678, 2), expected);
}

TEST_F(FocusTest, FocusesTheWindowWithOneFrontCallAndTwoRecords) {
    ASSERT_TRUE(WindowFocus::focus(symbols, mail, inbox));
    EXPECT_EQ(kinds(), (std::vector{FocusCallKind::processForPID, FocusCallKind::setFrontProcess,
                                    FocusCallKind::postEventRecord, FocusCallKind::postEventRecord}));
    auto calls = desktop.focusCalls();
    EXPECT_EQ(calls[1].pid, mail);
    EXPECT_EQ(calls[1].window, inbox);
    EXPECT_EQ(calls[1].options, 0x200u);
    auto first = WindowFocus::eventRecord(inbox, 1), second = WindowFocus::eventRecord(inbox, 2);
    EXPECT_EQ(calls[2].record, std::vector(first.begin(), first.end()));
    EXPECT_EQ(calls[3].record, std::vector(second.begin(), second.end()));
    EXPECT_EQ(calls[3].pid, mail);
    EXPECT_EQ(desktop.frontmost(), mail);
    EXPECT_EQ(desktop.focusedWindow(mail), inbox);

    // A window of another process is passed through as it is.
    EXPECT_TRUE(WindowFocus::focus(symbols, mail, note));
    // The second focus records calls 4 to 7, so index 5 is its set-front call; note is not Mail's,
    // so Mail's focused window stays inbox.
    EXPECT_EQ(desktop.focusCalls()[5].window, note);
    EXPECT_EQ(desktop.focusedWindow(mail), inbox);
}

// A missing process, a refused front process, a missing framework (never opened again by
// the same symbols) or any missing symbol: false, and nothing posted.
TEST_F(FocusTest, FailuresAnswerFalseBeforeAnythingIsPosted) {
    // No process has pid 9999, so the sequence stops after the lookup.
    EXPECT_FALSE(WindowFocus::focus(symbols, 9999, inbox));
    EXPECT_EQ(kinds(), std::vector{FocusCallKind::processForPID});
    desktop.refuseFrontProcess(1000);
    EXPECT_FALSE(WindowFocus::focus(symbols, mail, inbox));
    EXPECT_EQ(kinds().back(), FocusCallKind::setFrontProcess);
    EXPECT_NE(desktop.frontmost(), mail);

    // The empty entry removes the whole framework at skyLightPath instead of a single symbol.
    for (const char* symbol :
         {"", "_SLPSSetFrontProcessWithOptions", "SLPSPostEventRecordTo", "GetProcessForPID"}) {
        Desktop stripped;
        int32_t pid = stripped.launch({});
        uint32_t window = stripped.openWindow(pid, {});
        if (*symbol)
            stripped.removeSymbol(symbol);
        else
            stripped.removeFramework(skyLightPath);
        FocusSymbols missing;
        EXPECT_FALSE(WindowFocus::focus(missing, pid, window)) << symbol;
        // Not even the process lookup is recorded, so every symbol is resolved before the first
        // call.
        EXPECT_TRUE(stripped.focusCalls().empty()) << symbol;
        if (*symbol) continue;
        // The framework is present again here, yet the same FocusSymbols still answers false; only
        // a new one succeeds.
        Desktop restored;  // the framework is back, but the failed open stands
        pid = restored.launch({});
        window = restored.openWindow(pid, {});
        EXPECT_FALSE(WindowFocus::focus(missing, pid, window));
        FocusSymbols fresh;
        EXPECT_TRUE(WindowFocus::focus(fresh, pid, window));
    }
}
