#include "Platform/Controls/BundleInfo.h"
#include "Platform/Darwin/Sysctl.h"
#include "TestSupport.h"

using namespace corvalen;

namespace {

// The platform's two calls: the size, then the value.
std::optional<std::string> readText(const char* name) {
    std::size_t size = 0;
    if (sysctlbyname(name, nullptr, &size, nullptr, 0) != 0 || size < 1) return std::nullopt;
    std::string buffer(size, '\0');
    if (sysctlbyname(name, buffer.data(), &size, nullptr, 0) != 0) return std::nullopt;
    return std::string(buffer.c_str());
}

}  // namespace

TEST(SystemIdentity, TheMachineAndTheBundleSayWhatTheirControlsSet) {
    TestPlatform platform;
    Desktop desktop;
    BundleInfo bundle;
    desktop.setOperatingSystem({14, 5, 0}, "23F79");
    desktop.setHardwareModel("Mac15,3");
    EXPECT_EQ(NSProcessInfo::processInfo().operatingSystemVersion(), (NSOperatingSystemVersion{14, 5, 0}));
    EXPECT_EQ(readText("kern.osversion"), "23F79");
    EXPECT_EQ(readText("hw.model"), "Mac15,3");

    bundle.setValue("CFBundleShortVersionString", std::nullopt);
    bundle.setValue("CFBundleVersion", 45);
    bundle.setValue("CFBundleName", "Corvalen");
    EXPECT_FALSE(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    EXPECT_EQ(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion")->string(), std::nullopt);
    EXPECT_EQ(NSBundle::mainBundle().bundleIdentifier(), mainBundleIdentifier());
    EXPECT_EQ(NSImage::imageNamed(NSImage::applicationIconName)->name(), "Corvalen");
}

