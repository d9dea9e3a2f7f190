#pragma once

// The layers' 4 × 4 transform, laid out and composed as the platform's: points are
// row vectors (x, y, z, 1) multiplied from the left, so the translation sits in
// m41…m43 and m34 is the perspective entry.

#include <array>

#include "Geometry/Geometry.h"

namespace corvalen {

struct CATransform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    // The entries row by row, for code that walks them.
    using Entry = double CATransform3D::*;
    static constexpr std::array<std::array<Entry, 4>, 4> rows{{
        {&CATransform3D::m11, &CATransform3D::m12, &CATransform3D::m13, &CATransform3D::m14},
        {&CATransform3D::m21, &CATransform3D::m22, &CATransform3D::m23, &CATransform3D::m24},
        {&CATransform3D::m31, &CATransform3D::m32, &CATransform3D::m33, &CATransform3D::m34},
        {&CATransform3D::m41, &CATransform3D::m42, &CATransform3D::m43, &CATransform3D::m44},
    }};

    friend bool operator==(const CATransform3D&, const CATransform3D&) = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

bool CATransform3DIsIdentity(const CATransform3D& t);
// `a` then `b`: a point is transformed by `a` first.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DMakeTranslation(double tx, double ty, double tz);
CATransform3D CATransform3DMakeScale(double sx, double sy, double sz);
// Rotation by `angle` radians about the axis (x, y, z); a zero axis gives the identity.
CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z);
// The given operation applied before `t`.
CATransform3D CATransform3DTranslate(const CATransform3D& t, double tx, double ty, double tz);
CATransform3D CATransform3DScale(const CATransform3D& t, double sx, double sy, double sz);
CATransform3D CATransform3DRotate(const CATransform3D& t, double angle, double x, double y, double z);

struct Point3D {
    double x = 0;
    double y = 0;
    double z = 0;
};
// A point through `t`, with the perspective divide.
Point3D CATransform3DApply(const CATransform3D& t, Point3D point);

}  // namespace corvalen
