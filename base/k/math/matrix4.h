#pragma once
// 4 x 4 float matrices, row by row (element m[r][c] is float 4r + c). Vectors are rows:
// a point p is transformed as p x M, so A x B applies A first; the translation is row 3.
// Left-handed, with projections that map the near plane to z 0 and the far plane to 1.
#include <cstdint>

#include "k/math/matrix3.h"
#include "k/math/vector3.h"
#include "k/math/vector4.h"

namespace korvo::math {

class Matrix4 {
public:
    float m[4][4];

    // The identity.
    constexpr Matrix4()
        : m{{1.f, 0.f, 0.f, 0.f}, {0.f, 1.f, 0.f, 0.f}, {0.f, 0.f, 1.f, 0.f}, {0.f, 0.f, 0.f, 1.f}}
    {
    }
    constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                      float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
    static constexpr Matrix4 identity() { return Matrix4(); }
    // Identity with row 3 = (v, 1).
    static constexpr Matrix4 translation(const Vector3F& v)
    {
        return Matrix4(1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, v.x, v.y, v.z, 1.f);
    }
    // diag(a, b, c, d).
    static constexpr Matrix4 diagonal(float a, float b, float c, float d)
    {
        return Matrix4(a, 0.f, 0.f, 0.f, 0.f, b, 0.f, 0.f, 0.f, 0.f, c, 0.f, 0.f, 0.f, 0.f, d);
    }
    // The rotation block r with row and column 3 of the identity.
    static Matrix4 from_matrix3(const Matrix3& r);

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    const float* data() const { return &m[0][0]; }
    float* data() { return &m[0][0]; }

    // this = this x b.
    Matrix4& post_multiply(const Matrix4& b);
    Matrix4& operator*=(const Matrix4& b) { return post_multiply(b); }
    // this = this x r, r extended to 4 x 4 (only columns 0 to 2 change).
    Matrix4& operator*=(const Matrix3& r);
    // this = r x this, r extended to 4 x 4: rows 0 to 2 become r x (rows 0 to 2); row 3 stays.
    Matrix4& pre_multiply(const Matrix3& r);
    // this = T(v) x this: row 3 += v x (rows 0 to 2).
    Matrix4& pre_translate(const Vector3F& v);
    // this = this x T(v): each row r gets v * m[r][3] added to its first three entries.
    Matrix4& translate_rows(const Vector3F& v);
    // this = this x diag(s): column c of every row times the c-th component.
    Matrix4& scale(const Vector4F& s);
    // this = this x diag(d.x, d.y, d.z, d.w) for an integer diagonal; (1, -1, 1) flips y.
    Matrix4& scale(const Vector4I& d);

    // The inverse by LU decomposition with scaled partial pivoting. A singular matrix
    // does not fail: a zero pivot becomes 1e-20 and the result holds huge values.
    static Matrix4 inverse(const Matrix4& m);
    // Crout's method in place; index is the row permutation, sign the permutation's parity.
    static void lu_decompose(Matrix4& lu, int index[4], float& sign);
    // Solves LU x = b in place for one right-hand side.
    static void lu_solve(const Matrix4& lu, const int index[4], float b[4]);

    // Perspective projection; angle is the horizontal field of view when k is width / height.
    static Matrix4 perspective(float near_z, float far_z, float angle, float k);
    static Matrix4 orthographic(float near_z, float far_z, float width, float height);
    static Matrix4 orthographic_copy(float near_z, float far_z, float width, float height)
    {
        Matrix4 result = orthographic(near_z, far_z, width, height);
        return result;
    }
    // Maps x and y from [-1, 1] to [x, x + width] and [y, y + height]; y is not flipped.
    static Matrix4 viewport(float x, float y, float width, float height, float zmin, float zmax);
    static Matrix4 look_direction(const Vector3F& eye, const Vector3F& direction, const Vector3F& up);
    static Matrix4 look_at(const Vector3F& eye, const Vector3F& target, const Vector3F& up)
    {
        return look_direction(eye, target - eye, up);
    }

    friend bool operator==(const Matrix4& a, const Matrix4& b);
    friend bool operator!=(const Matrix4& a, const Matrix4& b) { return !(a == b); }
};

// a x b.
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
inline Matrix4 operator*(const Matrix4& a, const Matrix4& b) { return multiply(a, b); }

// p x M, all four components.
inline Vector4F transform(const Vector4F& p, const Matrix4& m)
{
    return Vector4F(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
                    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
                    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2],
                    p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3]);
}
inline Vector4F operator*(const Vector4F& p, const Matrix4& m) { return transform(p, m); }

// The affine transform (x, y, z, 1) x M, its first three components, without division by w.
inline Vector3F transform_point(const Vector3F& v, const Matrix4& m)
{
    return Vector3F(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
                    v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
                    v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]);
}
inline Vector3F operator*(const Vector3F& v, const Matrix4& m) { return transform_point(v, m); }
// The direction (x, y, z, 0) x M: rotation and scale only.
inline Vector3F transform_vector(const Vector3F& v, const Matrix4& m)
{
    return Vector3F(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                    v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                    v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// A unit vector perpendicular to v; (0, 0, 0) for a zero vector.
Vector3F perpendicular(const Vector3F& v);

} // namespace korvo::math
