/*
 * Tests the AppleScript text built to open an address in a new browser window or tab, compared
 * byte for byte. Each dialect has its own wording. A window point adds a loop that targets the
 * window whose bounds start strictly within eight points of the rounded point. Points that are not
 * finite or are too large fall back to the script without a point. Quoting escapes backslashes
 * before quotes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvalenCore/BrowserScript.h"

using namespace corvalen;
using BrowserScript::Dialect;

TEST(BrowserScript, NewWindowTextsByteForByte) {
    EXPECT_EQ(BrowserScript::newWindow(Dialect::safari, "com.apple.Safari", "https://example.com/"),
              "tell application id \"com.apple.Safari\"\n"
              "  make new document with properties {URL:\"https://example.com/\"}\n"
              "  activate\n"
              "end tell");
    // The chromium dialect opens a window and sets its active tab's address, and makes a new tab
    // if that fails.
    EXPECT_EQ(BrowserScript::newWindow(Dialect::chromium, "com.google.Chrome", "https://a.b/?q=1"),
              "tell application id \"com.google.Chrome\"\n"
              "  make new window\n"
              "  try\n"
              "    set URL of active tab of front window to \"https://a.b/?q=1\"\n"
              "  on error\n"
              "    tell front window to make new tab with properties {URL:\"https://a.b/?q=1\"}\n"
              "  end try\n"
              "  activate\n"
              "end tell");
}

TEST(BrowserScript, NewTabWithAndWithoutAWindowPoint) {
    // Without a point the front window is the target; raising it to index 1 is tried and allowed
    // to fail.
    EXPECT_EQ(BrowserScript::newTab(Dialect::chromium, "com.brave.Browser", "https://x.y/", std::nullopt),
              "tell application id \"com.brave.Browser\"\n"
              "  set target to front window\n"
              "  tell target to make new tab with properties {URL:\"https://x.y/\"}\n"
              "  try\n"
              "    set index of target to 1\n"
              "  end try\n"
              "  activate\n"
              "end tell");
    // The point 100.4, 49.5 rounds to 100 and 50, giving the open ranges 92 to 108 and 42 to 58.
    EXPECT_EQ(
        BrowserScript::newTab(Dialect::safari, "com.apple.Safari", "https://x.y/", CGPoint{100.4, 49.5}),
        "tell application id \"com.apple.Safari\"\n"
        "  set target to front window\n"
        "  try\n"
        "    repeat with w in windows\n"
        "      set b to bounds of w\n"
        "      if (item 1 of b) > 92 and (item 1 of b) < 108 and (item 2 of b) > 42 and "
        "(item 2 of b) < 58 then\n"
        "        set target to contents of w\n"
        "        exit repeat\n"
        "      end if\n"
        "    end repeat\n"
        "  end try\n"
        "  tell target to set current tab to (make new tab with properties "
        "{URL:\"https://x.y/\"})\n"
        "  try\n"
        "    set index of target to 1\n"
        "  end try\n"
        "  activate\n"
        "end tell");
}

TEST(BrowserScript, NegativeAndUnusablePoints) {
    // -1280 gives -1288 to -1272; -0.5 rounds to -1, giving -9 to 7.
    std::string left = BrowserScript::newTab(Dialect::chromium, "b", "u", CGPoint{-1280.0, -0.5});
    EXPECT_NE(left.find("(item 1 of b) > -1288 and (item 1 of b) < -1272 and "
                        "(item 2 of b) > -9 and (item 2 of b) < 7 then"),
              std::string::npos);
    // Negative bounds must use the ASCII hyphen, never the Unicode minus sign.
    EXPECT_EQ(left.find("\u2212"), std::string::npos);
    // A point no display holds leaves the front window as the target.
    std::string plain = BrowserScript::newTab(Dialect::chromium, "b", "u", std::nullopt);
    // NaN, infinity, 1e300 and -2^63 each give exactly the script without a point.
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -0x1p63})
        EXPECT_EQ(BrowserScript::newTab(Dialect::chromium, "b", "u", CGPoint{0, bad}), plain);
}

TEST(BrowserScript, QuotesEscapeBackslashesFirst) {
    // The text a, quote, b, backslash, quote, c becomes a\"b\\\"c; escaping quotes first would let
    // the backslash pass double the backslashes it had just added. The newline is not escaped.
    EXPECT_EQ(BrowserScript::newWindow(Dialect::safari, "id\"x", "a\"b\\\"c\nd"),
              "tell application id \"id\\\"x\"\n"
              "  make new document with properties {URL:\"a\\\"b\\\\\\\"c\nd\"}\n"
              "  activate\n"
              "end tell");
}
