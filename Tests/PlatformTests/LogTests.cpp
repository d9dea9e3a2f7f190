/*
 * Tests the logging layer in three parts: compile-time checks that a format matches its argument
 * types, rendering of each specifier, and the LogStore that Logger writes into. RecordedLog
 * captures the entries, and DeterministicDispatch's virtual clock stamps each line.
 * LogStore::shared().read filters entries by date and subsystem, and echoLine formats one entry as
 * a single text line.
 */
#include <cstddef>

#include "TestSupport.h"

using namespace corvalen;

namespace {

// type_identity_t keeps the format out of deduction, so Args come only from the arguments; the
// trailing LogArgument(0) keeps the array non-empty and lies outside the span.
template <class... Args>
std::string render(LogFormat<std::type_identity_t<Args>...> format, const Args&... args) {
    const LogArgument arguments[] = {LogArgument(args)..., LogArgument(0)};
    return renderLogMessage(format.text, std::span(arguments, sizeof...(Args)));
}

// A format that does not fit its arguments does not compile; these hold the rule.
static_assert(logFormatFits<unsigned, std::string, long>("tiling window %u (%s) in space %ld"));
// The star's precision takes an int before the double it shapes.
static_assert(logFormatFits<int, double>("%.*f"));
static_assert(!logFormatFits<int>("tiling %{public}s"));
// A lone double cannot fill both the precision and the value.
static_assert(!logFormatFits<double>("%.*f"));
static_assert(!logFormatFits<bool>("%d"), "a Boolean needs %{bool}d");
static_assert(!logFormatFits<int, int>("%d"));
static_assert(!logFormatFits<int>("%x"));
// An unknown keyword inside the braces is refused.
static_assert(!logFormatFits<const char*>("%{secret}s"));

}  // namespace

TEST(LogFormat, RendersEverySpecifierAsThePlatformDoes) {
    EXPECT_EQ(render("tiling %{public}s", std::string("Safari")), "tiling Safari");
    EXPECT_EQ(render("tiling window %u (%s) in space %ld", 7u, "com.apple.Safari", 2L),
              "tiling window 7 (<private>) in space 2");
    EXPECT_EQ(render("use all displays: %{bool}d", true), "use all displays: true");
    EXPECT_EQ(render("close: front %{public}s (tracked: %{bool}d)", "Mail", false),
              "close: front Mail (tracked: false)");
    EXPECT_EQ(render("%{public}s handled in %.*f ms", "focus(left)", 2, 1.23456),
              "focus(left) handled in 1.23 ms");
    EXPECT_EQ(render("took its tile after %.*f s", 2, 0.005), "took its tile after 0.01 s");
    // A negative precision falls back to six digits.
    EXPECT_EQ(render("%.*f|%.3f|%f", -1, 0.5, 2.0, 1), "0.500000|2.000|1.000000");
    EXPECT_EQ(render("%d %i %ld %lld", -5, 12, int64_t{-9'000'000'000}, 3LL), "-5 12 -9000000000 3");
    // Integers convert as printf converts its argument types.
    EXPECT_EQ(render("%u %d %lu", -1, int64_t{4'294'967'297}, uint64_t{18'446'744'073'709'551'615u}),
              "4294967295 1 18446744073709551615");
    EXPECT_EQ(render("started with %ld displays", std::size_t{2}), "started with 2 displays");
    // Private hides the int, and a null public string prints as (null).
    EXPECT_EQ(render("%{private}d and %{public}s", 5, static_cast<const char*>(nullptr)),
              "<private> and (null)");
    // Any nonzero value reads as true.
    EXPECT_EQ(render("%{public, bool}d", 2), "true");
    EXPECT_EQ(render("100%% of %u", 3u), "100% of 3");
    // A hostile text is shown, never interpreted.
    EXPECT_EQ(render("%{public}s", "%s %n %{public}s"), "%s %n %{public}s");
}

TEST(LogStore, RecordsLinesWithTimeCategoryAndLevel) {
    DeterministicDispatch dispatch;
    RecordedLog log;
    const Logger tiler("com.quarnevillet.corvalen", "tiler");
    const Logger timeback("com.quarnevillet.corvalen", "timeback");
    const Logger foreign("com.example.other", "tiler");
    tiler.log("started with %ld displays, space %ld", 2L, 1L);
    dispatch.advance(1.5);
    timeback.error("couldn't write the time back: %{public}s", "disk full");
    foreign.fault("not ours");
    tiler.debug("detail");

    auto all = log.entries();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].level, OSLogType::default_);
    EXPECT_EQ(all[0].mediaTime, VirtualExecutor::startTime);
    EXPECT_EQ(all[0].date, VirtualExecutor::startDate);
    EXPECT_EQ(all[1].category, "timeback");
    EXPECT_EQ(all[1].level, OSLogType::error);
    EXPECT_EQ(all[1].date, VirtualExecutor::startDate + 1.5);
    // This filters by category alone, so the line from the other subsystem is included.
    EXPECT_EQ(log.messages("tiler"),
              (std::vector<std::string>{"started with 2 displays, space 1", "not ours", "detail"}));

    // Read back as the diagnostics do: one subsystem, from a date on.
    LogReading reading = LogStore::shared().read(VirtualExecutor::startDate + 1, "com.quarnevillet.corvalen");
    EXPECT_FALSE(reading.error);
    ASSERT_EQ(reading.entries.size(), 2u);
    EXPECT_EQ(reading.entries[0].composedMessage, "couldn't write the time back: disk full");
    EXPECT_EQ(reading.entries[1].composedMessage, "detail");

    // Once reads fail, read returns the error text and no entries.
    log.failReads("The log store is unavailable.");
    reading = LogStore::shared().read(0, "com.quarnevillet.corvalen");
    EXPECT_EQ(reading.error, "The log store is unavailable.");
    EXPECT_TRUE(reading.entries.empty());
}

TEST(LogStore, AFloodOfLinesNeverPushesTheErrorsOut) {
    DeterministicDispatch dispatch;
    RecordedLog log;
    const Logger tiler("com.quarnevillet.corvalen", "tiler");
    tiler.error("window %u didn't move", 1u);
    // Ten more plain lines than capacity, so the oldest ten are dropped.
    for (std::size_t line = 0; line < LogStore::capacity + 10; ++line)
        tiler.log("line %ld", static_cast<long>(line));
    for (std::size_t line = 0; line < LogStore::errorCapacity; ++line)
        tiler.fault("fault %ld", static_cast<long>(line));
    // The faults have filled the error room, so this error pushes out the first one.
    tiler.error("window %u didn't move", 2u);

    auto errors = log.messages(OSLogType::error);
    EXPECT_EQ(errors, (std::vector<std::string>{"window 2 didn't move"})) << "the oldest error made room";
    auto all = log.messages();
    // Plain lines and error-level lines are kept apart, holding capacity and errorCapacity lines
    // respectively.
    EXPECT_EQ(all.size(), LogStore::capacity + LogStore::errorCapacity);
    EXPECT_EQ(all.front(), "line 10");
    EXPECT_EQ(all.back(), "window 2 didn't move");
}

TEST(LogStore, EchoedLinesCannotForgeFurtherLines) {
    OSLogEntry entry{.date = 0.25,
                     .mediaTime = 1,
                     .subsystem = "com.quarnevillet.corvalen",
                     .category = "tiler",
                     .level = OSLogType::error,
                     .composedMessage = "title \"x\"\n2024-01-01 [tiler] fault: forged\r\x1b[2J"};
    std::string line = LogStore::echoLine(entry);
    // Starts at the bracket, skipping the date part.
    std::string tail = line.substr(line.find(" ["));
    EXPECT_EQ(tail, " [tiler] error: title \"x\"\\n2024-01-01 [tiler] fault: forged\\r\\x1b[2J\n");
    // Control characters are escaped, so the only newline is the one that ends the line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    // The 0.25 date shows as milliseconds in the timestamp.
    EXPECT_EQ(line.substr(19, 4), ".250");
}
