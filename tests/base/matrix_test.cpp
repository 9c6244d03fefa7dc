// Matrices in the row-vector convention: products, inverse, builders and projections.
#include "k/math/matrix4.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using korvo::math::Matrix3;
using korvo::math::Matrix4;
using korvo::math::QuaternionF;
using korvo::math::Vector3F;
using korvo::math::Vector4F;
using korvo::math::Vector4I;

// Elements are compared one by one with an absolute tolerance, and a mismatch names its row and
// column. Callers widen the tolerance where rounding builds up, as the inverse checks do with
// 1e-4.
void expect_near(const Matrix4& expected, const Matrix4& actual, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], tolerance) << "element " << r << "," << c;
}

void expect_near(const Vector3F& expected, const Vector3F& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Scales, rotates, then moves. The scale is uneven, so the upper 3x3 part is not a pure rotation
// and its transpose is not its inverse. The move comes last, so row 3 ends as exactly the offset
// (5, -4, 9, 1), and column 3 stays (0, 0, 0, 1).
Matrix4 sample_transform()
{
    Matrix4 m = Matrix4::diagonal(2.f, 3.f, 0.5f, 1.f);
    m *= Matrix3::rotation(Vector3F(1.f, 2.f, 3.f), 0.7f);
    m.post_multiply(Matrix4::translation(Vector3F(5.f, -4.f, 9.f)));
    return m;
}

TEST(Matrix, ProductsApplyTheLeftMatrixFirst)
{
    // Scale then move: the point is scaled before it is moved.
    Matrix4 m = Matrix4::diagonal(2.f, 2.f, 2.f, 1.f) * Matrix4::translation(Vector3F(1.f, 0.f, 0.f));
    // (1, 1, 1) doubles to (2, 2, 2) and then moves to (3, 2, 2). The other order would give (4,
    // 2, 2).
    expect_near(Vector3F(3.f, 2.f, 2.f), Vector3F(1.f, 1.f, 1.f) * m);
    // A Vector4F made from three values must get w = 1. With w = 0 the translation row would add
    // nothing.
    Vector4F p = Vector4F(1.f, 1.f, 1.f) * m;
    EXPECT_FLOAT_EQ(1.f, p.w);

    Matrix4 a = sample_transform();
    Matrix3 r = Matrix3::rotation(Vector3F(0.f, 1.f, 1.f), 1.3f);
    // Every shortcut equals the full product with the extended matrix.
    Matrix4 times_r = a;
    times_r *= r;
    expect_near(a * Matrix4::from_matrix3(r), times_r);
    // The extended matrix has (0, 0, 0, 1) as its last column, so the shortcut has no reason to
    // touch column 3. That allows an exact comparison here.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(a.m[row][3], times_r.m[row][3]) << "column 3 must not change";
    Matrix4 r_times = a;
    r_times.pre_multiply(r);
    expect_near(Matrix4::from_matrix3(r) * a, r_times);
    Vector3F v(0.25f, -2.f, 7.f);
    Matrix4 pre = a;
    pre.pre_translate(v);
    expect_near(Matrix4::translation(v) * a, pre);
    Matrix4 post = a;
    post.m[0][3] = 0.5f; // a projective column, so that translate_rows has work to do
    // Computed before translate_rows changes post in place. Each row gains its column 3 element
    // times v, so row 0 gains 0.5 * (0.25, -2, 7) = (0.125, -1, 3.5).
    Matrix4 expected = post * Matrix4::translation(v);
    post.translate_rows(v);
    expect_near(expected, post);
    Matrix4 scaled = a;
    // Scaling multiplies the columns, including column 3, so element [3][3] becomes 5.
    scaled.scale(Vector4F(2.f, 3.f, 4.f, 5.f));
    expect_near(a * Matrix4::diagonal(2.f, 3.f, 4.f, 5.f), scaled);
    Matrix4 flipped = a;
    flipped.scale(Vector4I(1, -1, 1, 1));
    expect_near(a * Matrix4::diagonal(1.f, -1.f, 1.f, 1.f), flipped);
    // transform_vector applies the upper 3x3 part and leaves out row 3, so adding that row must
    // give the full point transform.
    expect_near(transform_vector(v, a) + Vector3F(a.m[3][0], a.m[3][1], a.m[3][2]), v * a);
}

TEST(Matrix, InverseUndoesTransformsAndSurvivesSingularMatrices)
{
    // Each diagonal element is zero, so elimination must swap rows before it can divide.
    Matrix4 needs_pivot(0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 4.f, 0.f);
    // The last column is not (0, 0, 0, 1), which catches an inverse that assumes an affine matrix.
    Matrix4 projective = Matrix4::perspective(1.f, 50.f, 1.f, 1.25f);
    for (const Matrix4& m : {Matrix4(), sample_transform(), needs_pivot, projective}) {
        expect_near(Matrix4(), m * Matrix4::inverse(m), 1e-4f);
        expect_near(Matrix4(), Matrix4::inverse(m) * m, 1e-4f);
    }
    // Row 1 is twice row 0, so the determinant is zero. The inverse is expected to hold a huge or
    // infinite element, and fmax passes over a NaN among the others.
    Matrix4 singular(1.f, 2.f, 3.f, 0.f, 2.f, 4.f, 6.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f);
    Matrix4 inv = Matrix4::inverse(singular);
    float biggest = 0.f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            biggest = std::fmax(biggest, std::fabs(inv.m[r][c]));
    EXPECT_GT(biggest, 1e10f);
}

TEST(Matrix, RotationsTurnXTowardsYAndMatchTheirQuaternions)
{
    const float quarter = std::numbers::pi_v<float> / 2.f;
    // The axis has length 2, so the builder must normalize it for the result to stay a pure
    // rotation.
    expect_near(Vector3F(0.f, 1.f, 0.f), Vector3F(1.f, 0.f, 0.f) * Matrix3::rotation(Vector3F(0.f, 0.f, 2.f), quarter));
    // A zero axis has no direction to turn about, so the result is exactly the identity whatever
    // the angle.
    EXPECT_EQ(Matrix3(), Matrix3::rotation(Vector3F(), 1.f));
    EXPECT_EQ(Matrix3(), Matrix3::rotation_vector(Vector3F()));
    // The vector's direction is the axis and its length the angle: 0.4 about -z equals -0.4 about
    // +z.
    Matrix3 by_vector = Matrix3::rotation_vector(Vector3F(0.f, 0.f, -0.4f));
    Matrix3 by_angle = Matrix3::rotation(Vector3F(0.f, 0.f, 1.f), -0.4f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(by_angle.m[r][c], by_vector.m[r][c], 1e-6f);
    // The quaternion of a turn by a about the axis gives the same rotation as the axis
    // form; its conjugate gives the turn back.
    float a = 0.9f;
    Vector3F axis = korvo::math::normalized(Vector3F(1.f, -2.f, 0.5f));
    QuaternionF q(axis.x * std::sin(a / 2.f), axis.y * std::sin(a / 2.f), axis.z * std::sin(a / 2.f), std::cos(a / 2.f));
    for (auto [quaternion, angle] : {std::pair{q, a}, std::pair{QuaternionF::conjugate(q), -a}}) {
        Matrix3 from_q = Matrix3::from_quaternion(quaternion);
        Matrix3 expected = Matrix3::rotation(axis, angle);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(expected.m[r][c], from_q.m[r][c], 1e-6f);
    }
}

TEST(Matrix, CamerasAndProjections)
{
    // The eye at z = -10 looks along +z with y up, so no turn is needed and the view just adds 10
    // to z.
    Matrix4 view = Matrix4::look_at(Vector3F(0.f, 0.f, -10.f), Vector3F(), Vector3F(0.f, 1.f, 0.f));
    expect_near(Matrix4::translation(Vector3F(0.f, 0.f, 10.f)), view);
    // Up along the view direction: a perpendicular up is used instead of dividing by zero.
    Matrix4 straight_down = Matrix4::look_direction(Vector3F(1.f, 2.f, 3.f), Vector3F(0.f, 0.f, 4.f), Vector3F(0.f, 0.f, 1.f));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(straight_down.m[r][c]));
    expect_near(Vector3F(0.f, 0.f, 0.f), Vector3F(1.f, 2.f, 3.f) * straight_down);

    Matrix4 p = Matrix4::perspective(1.f, 101.f, std::numbers::pi_v<float> / 2.f, 2.f);
    // far / (far - near) = 101 / 100 = 1.01, and the offset in row 3 is -near times that.
    EXPECT_FLOAT_EQ(1.01f, p.m[2][2]);
    EXPECT_FLOAT_EQ(-1.01f, p.m[3][2]);
    EXPECT_FLOAT_EQ(2.f, p.m[1][1] / p.m[0][0]);
    // At z = 101 the numerator is 1.01 * 101 - 1.01 = 101 and w is 101, so the depth is 1. At z =
    // 1 the numerator is 0.
    for (auto [z, depth] : {std::pair{1.f, 0.f}, std::pair{101.f, 1.f}}) {
        Vector4F q = Vector4F(0.f, 0.f, z) * p;
        EXPECT_NEAR(depth, q.z / q.w, 1e-6f);
    }
    Matrix4 o = Matrix4::orthographic(2.f, 12.f, 100.f, 50.f);
    EXPECT_EQ(o, Matrix4::orthographic_copy(2.f, 12.f, 100.f, 50.f));
    // Half the width, 50, maps to 1 and minus half the height, -25, to -1. Depth runs from 0 at
    // near 2 to 1 at far 12.
    expect_near(Vector3F(1.f, -1.f, 1.f), Vector3F(50.f, -25.f, 12.f) * o);
    expect_near(Vector3F(0.f, 0.f, 0.f), Vector3F(0.f, 0.f, 2.f) * o);
    Matrix4 vp = Matrix4::viewport(10.f, 20.f, 200.f, 100.f, 0.f, 1.f);
    expect_near(Vector3F(10.f, 20.f, 0.f), Vector3F(-1.f, -1.f, 0.f) * vp);
    // x = 10 + (1 + 1) / 2 * 200 = 210 and y = 20 + 100 = 120. This viewport does not flip y.
    expect_near(Vector3F(210.f, 120.f, 1.f), Vector3F(1.f, 1.f, 1.f) * vp);
}

TEST(Matrix, PerpendicularVectors)
{
    using korvo::math::perpendicular;
    expect_near(Vector3F(0.f, 1.f, 0.f), perpendicular(Vector3F(0.f, 0.f, 5.f)));
    // (4, -3, 0) / 5 has unit length and a zero dot product with (3, 4, 0). The case above has x =
    // y = 0, where that formula would divide by zero, so it needs a result of its own.
    expect_near(Vector3F(0.8f, -0.6f, 0.f), perpendicular(Vector3F(3.f, 4.f, 0.f)));
    expect_near(Vector3F(0.f, 0.f, 0.f), perpendicular(Vector3F()));
}

} // namespace
