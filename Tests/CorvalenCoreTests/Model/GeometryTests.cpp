/*
 * Tests the geometry helpers and the reading of stored window identifiers. A rectangle with a
 * negative size is standardized before its edges are read. Containment is half-open, and
 * rectangles that only touch meet in an empty, non-null intersection. A stored identifier must be
 * a whole number from 0 to 4294967295.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvalenCore/StoredValues.h"
#include "Geometry/Geometry.h"

using namespace corvalen;

TEST(Geometry, RectanglesAreStandardizedAndHalfOpen) {
    // A width of -40 from x = 100 spans 60 to 100, and a height of -20 from y = 50 spans 30 to 50.
    CGRect flipped(100, 50, -40, -20);
    EXPECT_EQ(flipped.minX(), 60);
    EXPECT_EQ(flipped.maxX(), 100);
    EXPECT_EQ(flipped.minY(), 30);
    EXPECT_EQ(flipped.height(), 20);

    CGRect rect(0, 0, 10, 10);
    EXPECT_TRUE(rect.contains(CGPoint{0, 0}));
    // The max edges are excluded, and a rectangle with no width contains not even its own origin.
    EXPECT_FALSE(rect.contains(CGPoint{10, 5}) || rect.contains(CGPoint{5, 10}));
    EXPECT_TRUE(rect.contains(CGRect(0, 0, 10, 10)));
    EXPECT_FALSE(rect.contains(CGRect(1, 1, 10, 1)));
    EXPECT_FALSE(CGRect(0, 0, 0, 10).contains(CGPoint{0, 0}));
}

TEST(Geometry, IntersectionIsNullWhenApart) {
    CGRect a(0, 0, 10, 10);
    EXPECT_EQ(a.intersection(CGRect(5, 5, 10, 10)), CGRect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection(CGRect(20, 0, 5, 5)).isNull());
    // Touching edges meet in an empty rectangle that does not count as intersecting.
    EXPECT_FALSE(a.intersection(CGRect(10, 0, 5, 5)).isNull());
    EXPECT_FALSE(a.intersects(CGRect(10, 0, 5, 5)));
}

TEST(StoredValues, WindowIdentifiersAreWholeNumbersBelowTwoToThe32) {
    using nlohmann::json;
    EXPECT_EQ(storedWindowID(json(305)), 305u);
    EXPECT_EQ(storedWindowID(json(4294967295u)), 4294967295u);
    // A float with no fraction counts as a whole number, while -1, 1.5, 2^32, 1e300, strings and
    // booleans are all rejected.
    EXPECT_EQ(storedWindowID(json::parse("305.0")), 305u);
    for (const json& wrong :
         {json(-1), json(1.5), json(4294967296ull), json::parse("1e300"), json("12"), json(true)})
        EXPECT_EQ(storedWindowID(wrong), std::nullopt) << wrong;
}
