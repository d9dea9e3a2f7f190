/*
 * Checks that renderLogMessage turns a format and its typed arguments into text. Public strings
 * appear, a plain %s shows as <private>, %{bool}d shows as true or false, %.*f takes its precision
 * from an int argument, and %% prints a percent sign.
 */
#include <gtest/gtest.h>

#include "Platform/Log/LogFormat.h"

using namespace corvalen;

namespace {

// A trailing dummy keeps the array non-empty even with no arguments; the span leaves it out.
template <class... Args>
std::string render(LogFormat<std::type_identity_t<Args>...> format, const Args&... args) {
    const LogArgument arguments[] = {LogArgument(args)..., LogArgument(0)};
    return renderLogMessage(format.text, std::span(arguments, sizeof...(Args)));
}

}  // namespace

TEST(LogFormat, RendersEverySpecifierAsThePlatformDoes) {
    EXPECT_EQ(render("tiling %{public}s", std::string("Safari")), "tiling Safari");
    EXPECT_EQ(render("tiling window %u (%s) in space %ld", 7u, "com.apple.Safari", 2L),
              "tiling window 7 (<private>) in space 2");
    EXPECT_EQ(render("use all displays: %{bool}d", true), "use all displays: true");
    EXPECT_EQ(render("use all displays: %{bool}d", false), "use all displays: false");
    EXPECT_EQ(render("%{public}s handled in %.*f ms", "focus(left)", 2, 1.23456), "focus(left) handled in 1.23 ms");
    EXPECT_EQ(render("%d and %d", -5, 12), "-5 and 12");
    EXPECT_EQ(render("100%% of %u", 3u), "100% of 3");
}
