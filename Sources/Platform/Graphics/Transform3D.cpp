/*
 * Implements the 4 × 4 transform helpers for row vectors. Concat multiplies through the
 * member-pointer table, and the Make functions set the identity's translation, scale or rotation
 * entries. Translate, Scale and Rotate put the new operation before an existing transform, and
 * Apply maps a point with the perspective divide.
 */
#include "Platform/Graphics/Transform3D.h"

#include <cmath>

namespace corvalen {

// Compares all sixteen entries exactly, so a transform that is only nearly the identity, such as a
// rotation by 2π, is not treated as one.
bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    const auto& rows = CATransform3D::rows;
    CATransform3D product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            // Row-vector product a × b: a point p becomes p · a · b, so `a` applies first.
            for (int k = 0; k < 4; ++k) sum += a.*rows[row][k] * (b.*rows[k][column]);
            product.*rows[row][column] = sum;
        }
    return product;
}

CATransform3D CATransform3DMakeTranslation(double tx, double ty, double tz) {
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(double sx, double sy, double sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // Normalizing a zero axis would divide by zero, so such an axis yields the identity.
    if (length == 0) return CATransform3DIdentity;
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double k = 1 - c;
    // Rodrigues' rotation, transposed for row vectors.
    return {x * x * k + c,
            x * y * k + z * s,
            x * z * k - y * s,
            0,
            y * x * k - z * s,
            y * y * k + c,
            y * z * k + x * s,
            0,
            z * x * k + y * s,
            z * y * k - x * s,
            z * z * k + c,
            0,
            0,
            0,
            0,
            1};
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, double tx, double ty, double tz) {
    // Example: translating t by (5, 0, 0) moves a point 5 along x and then applies t.
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}

CATransform3D CATransform3DScale(const CATransform3D& t, double sx, double sy, double sz) {
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(const CATransform3D& t, double angle, double x, double y, double z) {
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

Point3D CATransform3DApply(const CATransform3D& t, Point3D p) {
    const double x = p.x * t.m11 + p.y * t.m21 + p.z * t.m31 + t.m41;
    const double y = p.x * t.m12 + p.y * t.m22 + p.z * t.m32 + t.m42;
    const double z = p.x * t.m13 + p.y * t.m23 + p.z * t.m33 + t.m43;
    const double w = p.x * t.m14 + p.y * t.m24 + p.z * t.m34 + t.m44;
    // With w zero the divide is skipped. Example: m34 = −0.002 and z = 100 give w = 0.8, so x, y
    // and z grow by a quarter.
    if (w == 0) return {x, y, z};
    return {x / w, y / w, z / w};
}

}  // namespace corvalen
