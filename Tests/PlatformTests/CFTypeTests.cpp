/*
 * Tests the CFTypeRef value wrapper and the AXValue boxes through what they report: type IDs,
 * checked conversions between numbers, Booleans and strings, equality across integer and floating
 * kinds, which values count as property lists, and the text forms of geometry. Every test builds
 * its values directly with CFTypeRef constructors and the makeData, makeDate and makeURL
 * factories, so the tests share no state and need no setup or call order.
 */
#include <limits>

#include "TestSupport.h"

using namespace corvalen;

TEST(CFType, TypeChecksAndConversionsFollowThePlatformsBridging) {
    // A default-constructed CFTypeRef is null: it tests false, yet CFGetTypeID still answers with
    // the null type ID.
    CFTypeRef null;
    EXPECT_FALSE(null);
    EXPECT_EQ(CFGetTypeID(null), CFNullGetTypeID());
    EXPECT_EQ(CFGetTypeID(CFTypeRef("AXWindow")), CFStringGetTypeID());
    EXPECT_EQ(CFGetTypeID(CFTypeRef(true)), CFBooleanGetTypeID());
    EXPECT_EQ(CFGetTypeID(CFTypeRef(0)), CFNumberGetTypeID());

    // kCGWindowLayer as Int, kCGWindowNumber as UInt32: whole and in range only.
    EXPECT_EQ(CFTypeRef(3.0).integer<uint32_t>(), 3u);
    // integer<T> gives nullopt unless the value is whole and fits T. Here 1.5 is not whole, -1 is
    // below the uint64_t range, 2^32 is one past the largest uint32_t (4294967295), 9.3e18 is
    // above the int64_t maximum (about 9.22e18), and NaN is never whole.
    EXPECT_EQ(CFTypeRef(1.5).integer<int>(), std::nullopt);
    EXPECT_EQ(CFTypeRef(-1).integer<uint64_t>(), std::nullopt);
    EXPECT_EQ(CFTypeRef(int64_t{1} << 32).integer<uint32_t>(), std::nullopt);
    EXPECT_EQ(CFTypeRef(9.3e18).integer<int64_t>(), std::nullopt);
    EXPECT_EQ(CFTypeRef(std::nan("")).integer<int>(), std::nullopt);
    // Booleans do convert to integers, even though only the numbers 0 and 1 convert back to
    // Booleans.
    EXPECT_EQ(CFTypeRef(true).integer<int>(), 1);
    // Numbers are Booleans only when 0 or 1; nothing else converts across kinds.
    EXPECT_EQ(CFTypeRef(1).boolean(), true);
    // 2 is neither 0 nor 1, and the text "true" is not parsed, so both give nullopt.
    EXPECT_EQ(CFTypeRef(2).boolean(), std::nullopt);
    EXPECT_EQ(CFTypeRef("true").boolean(), std::nullopt);
    EXPECT_EQ(CFTypeRef(7).string(), std::nullopt);
    // Beyond the signed range a number is kept as a floating number; doubles must be exact.
    CFTypeRef huge(std::numeric_limits<uint64_t>::max());
    // The uint64_t maximum exceeds int64_t, so the number is held as a floating number.
    EXPECT_TRUE(CFNumberIsFloatType(huge));
    // 2^53 + 1 = 9007199254740993 has no exact double (the nearest is 2^53), so number() refuses
    // it, while 2^53 itself is exact.
    EXPECT_EQ(CFTypeRef((int64_t{1} << 53) + 1).number(), std::nullopt);
    EXPECT_EQ(CFTypeRef(int64_t{1} << 53).number(), 9007199254740992.0);

    // Subscripting gives a null CFTypeRef for a missing key, and also for a value that is not a
    // dictionary.
    CFTypeRef entry(CFTypeRef::Dictionary{{"kCGWindowLayer", 0}, {"kCGWindowNumber", 4711}});
    EXPECT_EQ(entry["kCGWindowNumber"].integer<uint32_t>(), 4711u);
    EXPECT_FALSE(entry["kCGWindowBounds"]);
    EXPECT_FALSE(CFTypeRef("not a dictionary")["key"]);
}

TEST(CFType, EqualityComparesAsThePlatformDoes) {
    // Numbers compare by value across integer and floating kinds, but true never equals 1, and a
    // string never equals a URL with the same text.
    EXPECT_EQ(CFTypeRef(1), CFTypeRef(1.0));
    EXPECT_NE(CFTypeRef(1), CFTypeRef(1.5));
    EXPECT_NE(CFTypeRef(true), CFTypeRef(1));
    EXPECT_NE(CFTypeRef("https://a"), CFTypeRef::makeURL("https://a"));
    // Containers compare element by element, recursing into nested containers, so 1 matches 1.0
    // and 3.0 matches 3. Order counts, as the next line shows.
    EXPECT_EQ(CFTypeRef(CFTypeRef::Array{1, "two", CFTypeRef::Dictionary{{"three", 3.0}}}),
              CFTypeRef(CFTypeRef::Array{1.0, "two", CFTypeRef::Dictionary{{"three", 3}}}));
    EXPECT_NE(CFTypeRef(CFTypeRef::Array{1, 2}), CFTypeRef(CFTypeRef::Array{2, 1}));
    EXPECT_EQ(CFTypeRef::makeData({1, 2}), CFTypeRef::makeData({1, 2}));
    EXPECT_NE(CFTypeRef::makeData({1, 2}), CFTypeRef::makeDate(1));
    EXPECT_EQ(CFTypeRef(), CFTypeRef(nullptr));
}

TEST(CFType, PropertyListsHoldOnlyStorableKinds) {
    // Data, arrays, dates and finite numbers in a dictionary form a property list. A URL, an
    // infinite number, an AXValue or a null anywhere in the value does not.
    CFTypeRef nested(CFTypeRef::Dictionary{
        {"keymap", CFTypeRef::makeData({'{', '}'})},
        {"adopted", CFTypeRef::Array{1, 2, 3}},
        {"when", CFTypeRef::makeDate(1e9)},
    });
    EXPECT_TRUE(nested.isPropertyList());
    EXPECT_FALSE(CFTypeRef(CFTypeRef::Array{1, CFTypeRef::makeURL("file:///")}).isPropertyList());
    EXPECT_FALSE(CFTypeRef(std::numeric_limits<double>::infinity()).isPropertyList());
    EXPECT_FALSE(CFTypeRef(CFTypeRef::Dictionary{{"frame", AXValueCreate(CGSize{1, 2})}}).isPropertyList());
    EXPECT_FALSE(CFTypeRef().isPropertyList());
}

TEST(AXValue, BoxesPointsSizesAndRectsByType) {
    CFTypeRef position = AXValueCreate(CGPoint{10, -20});
    EXPECT_EQ(CFGetTypeID(position), AXValueGetTypeID());
    EXPECT_EQ(AXValueGetType(position), AXValueType::cgPoint);
    CGPoint point;
    ASSERT_TRUE(AXValueGetValue(position, point));
    EXPECT_EQ(point, (CGPoint{10, -20}));
    CGSize size{7, 7};
    // The read only succeeds when the box's type matches the output's type, hence the preset {7,
    // 7} to show the output stays untouched.
    EXPECT_FALSE(AXValueGetValue(position, size));
    EXPECT_EQ(size, (CGSize{7, 7})) << "a failed read leaves the output alone";
    // A string is not an AXValue, so its type reads as illegal.
    EXPECT_EQ(AXValueGetType(CFTypeRef("AXPosition")), AXValueType::illegal);
    EXPECT_FALSE(AXValueGetValue(CFTypeRef(), point));

    CGRect rect;
    EXPECT_TRUE(AXValueGetValue(AXValueCreate(CGRect{1, 2, 3, 4}), rect));
    EXPECT_EQ(rect, (CGRect{1, 2, 3, 4}));
    // Two AXValues are equal only when both their type and their numbers match.
    EXPECT_EQ(AXValueCreate(CGSize{3, 4}), AXValueCreate(CGSize{3, 4}));
    EXPECT_NE(AXValueCreate(CGSize{3, 4}), AXValueCreate(CGPoint{3, 4}));
    EXPECT_EQ(position.description(), "AXValue point {10, -20}");
}

TEST(GeometryStrings, WriteThePlatformsTextForms) {
    // The origin and size are nested in braces, and numbers take their shortest form: 10 rather
    // than 10.0, and 1e20 as "1e+20".
    EXPECT_EQ(NSStringFromRect(CGRect{10, 20, 300, 400}), "{{10, 20}, {300, 400}}");
    EXPECT_EQ(NSStringFromRect(CGRect{-0.5, 1e20, 0, 2.25}), "{{-0.5, 1e+20}, {0, 2.25}}");
    EXPECT_EQ(NSStringFromSize(CGSize{3.5, 4}), "{3.5, 4}");
}
