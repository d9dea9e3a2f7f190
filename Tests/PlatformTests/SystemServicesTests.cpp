/*
 * Sets main-bundle info values through BundleInfo and checks how NSBundle and NSImage report them.
 */
#include "Platform/Controls/BundleInfo.h"
#include "TestSupport.h"

using namespace corvalen;

// The system's version and model are the diagnostics tests'.
TEST(SystemIdentity, TheBundleSaysWhatItsControlSet) {
    TestPlatform platform;
    BundleInfo bundle;
    bundle.setValue("CFBundleShortVersionString", std::nullopt);
    bundle.setValue("CFBundleVersion", 45);
    bundle.setValue("CFBundleName", "Corvalen");
    EXPECT_FALSE(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    // The value 45 is kept as a number, so reading it as a string gives nothing.
    EXPECT_EQ(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion")->string(), std::nullopt);
    EXPECT_EQ(NSBundle::mainBundle().bundleIdentifier(), mainBundleIdentifier());
    // The application icon takes its name from CFBundleName.
    EXPECT_EQ(NSImage::imageNamed(NSImage::applicationIconName)->name(), "Corvalen");
}

