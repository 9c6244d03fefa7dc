#pragma once
// 3 x 3 float matrices, row by row: the rotation block of a Matrix4 (rows and columns 0 to 2).
// Vectors are rows (v x M).
#include "k/math/quaternion.h"
#include "k/math/vector3.h"

namespace korvo::math {

class Matrix3 {
public:
    float m[3][3];

    // The identity.
    constexpr Matrix3() : m{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}} {}
    constexpr Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                      float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }

    // The rotation about the normalised axis by the angle (radians); a positive angle
    // about +z turns +x towards +y. A zero axis gives the identity.
    static Matrix3 rotation(const Vector3F& axis, float angle);
    // The rotation by the angle |v| about v / |v|; the identity for a zero vector.
    static Matrix3 rotation_vector(const Vector3F& v);
    // The rotation block of the quaternion (x, y, z, w), taken as it is (not normalised):
    // rows (1 - 2(y^2 + z^2), 2(xy + zw), 2(xz - yw)), (2(xy - zw), 1 - 2(x^2 + z^2),
    // 2(yz + xw)), (2(xz + yw), 2(yz - xw), 1 - 2(x^2 + y^2)).
    static Matrix3 from_quaternion(const QuaternionF& q);

    friend bool operator==(const Matrix3& a, const Matrix3& b);
    friend bool operator!=(const Matrix3& a, const Matrix3& b) { return !(a == b); }
};

// v x M.
inline Vector3F operator*(const Vector3F& v, const Matrix3& r)
{
    return Vector3F(v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0],
                    v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1],
                    v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2]);
}

} // namespace korvo::math
