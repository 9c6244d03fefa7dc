// The matrix builders and the LU inverse in single precision.
#include <cmath>
#include <cstring>

#include "k/math/matrix3.h"
#include "k/math/matrix4.h"

namespace korvo::math {

// With the axis scaled to unit length, builds the axis-angle matrix for row vectors. A quarter
// turn about z gives, rounding aside, the rows (0, 1, 0), (-1, 0, 0), (0, 0, 1), so x turns into
// y.
Matrix3 Matrix3::rotation(const Vector3F& axis, float angle)
{
    float n = length(axis);
    // Written as a negation so that a NaN length also ends here, not just a zero one.
    if (!(n > 0.f))
        return Matrix3();
    float x = axis.x / n, y = axis.y / n, z = axis.z / n;
    float c = std::cos(angle), s = std::sin(angle), t = 1.f - c;
    return Matrix3(c + t * x * x, t * x * y + s * z, t * x * z - s * y,
                   t * x * y - s * z, c + t * y * y, t * y * z + s * x,
                   t * x * z + s * y, t * y * z - s * x, c + t * z * z);
}

// The direction of v is the axis and its length the angle in radians; a zero vector has no
// direction to divide out.
Matrix3 Matrix3::rotation_vector(const Vector3F& v)
{
    float n = length(v);
    if (n == 0.f)
        return Matrix3();
    return rotation(Vector3F(v.x / n, v.y / n, v.z / n), n);
}

// q must have unit length, since nothing here normalises it. The signs follow rotation(): for a
// turn about z, 2zw stands where s * z does.
Matrix3 Matrix3::from_quaternion(const QuaternionF& q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    return Matrix3(1.f - 2.f * (y * y + z * z), 2.f * (x * y + z * w), 2.f * (x * z - y * w),
                   2.f * (x * y - z * w), 1.f - 2.f * (x * x + z * z), 2.f * (y * z + x * w),
                   2.f * (x * z + y * w), 2.f * (y * z - x * w), 1.f - 2.f * (x * x + y * y));
}

bool operator==(const Matrix3& a, const Matrix3& b)
{
    // Exact comparison: 0 equals -0, and a matrix holding a NaN differs even from itself.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

// The fourth row and column stay as the default constructor leaves them.
Matrix4 Matrix4::from_matrix3(const Matrix3& r)
{
    Matrix4 result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result.m[i][j] = r.m[i][j];
    return result;
}

// With row vectors the product applies a first, then b. It is built apart from both operands, so
// post_multiply may assign it over one of them.
Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                             a.m[r][3] * b.m[3][c];
    return result;
}

Matrix4& Matrix4::post_multiply(const Matrix4& b)
{
    *this = multiply(*this, b);
    return *this;
}

Matrix4& Matrix4::operator*=(const Matrix3& r)
{
    for (int row = 0; row < 4; ++row) {
        // The row is overwritten below, so its old values are kept for all three sums. The fourth
        // column stays as it is.
        float x = m[row][0], y = m[row][1], z = m[row][2];
        for (int c = 0; c < 3; ++c)
            m[row][c] = x * r.m[0][c] + y * r.m[1][c] + z * r.m[2][c];
    }
    return *this;
}

Matrix4& Matrix4::pre_multiply(const Matrix3& r)
{
    float rows[3][4];
    // Each new row mixes all three old ones, hence the copy. The last row, which holds the
    // translation, is not touched.
    std::memcpy(rows, m, sizeof rows);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            m[i][c] = r.m[i][0] * rows[0][c] + r.m[i][1] * rows[1][c] + r.m[i][2] * rows[2][c];
    return *this;
}

// Equals a translation matrix multiplied in from the left, so v passes through the matrix first:
// with m[0][0] = 2, a v.x of 3 adds 6 to m[3][0].
Matrix4& Matrix4::pre_translate(const Vector3F& v)
{
    for (int c = 0; c < 4; ++c)
        m[3][c] += v.x * m[0][c] + v.y * m[1][c] + v.z * m[2][c];
    return *this;
}

// Equals a translation multiplied in from the right: where the fourth column is 0, 0, 0, 1, only
// the last row moves, by v unscaled.
Matrix4& Matrix4::translate_rows(const Vector3F& v)
{
    for (int r = 0; r < 4; ++r) {
        m[r][0] += v.x * m[r][3];
        m[r][1] += v.y * m[r][3];
        m[r][2] += v.z * m[r][3];
    }
    return *this;
}

Matrix4& Matrix4::scale(const Vector4F& s)
{
    for (int r = 0; r < 4; ++r) {
        m[r][0] *= s.x;
        m[r][1] *= s.y;
        m[r][2] *= s.z;
        m[r][3] *= s.w;
    }
    return *this;
}

Matrix4& Matrix4::scale(const Vector4I& d)
{
    return scale(Vector4F(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z),
                          static_cast<float>(d.w)));
}

// Factors lu in place, column by column; on entry it holds the matrix itself. Afterwards U lies on
// and above the diagonal and L below it, its diagonal of ones not stored. index[j] is the row
// swapped with row j, and sign flips at each swap.
void Matrix4::lu_decompose(Matrix4& lu, int index[4], float& sign)
{
    float (&a)[4][4] = lu.m;
    float scale[4];
    sign = 1.f;
    for (int i = 0; i < 4; ++i) {
        float big = 0.f;
        for (int k = 0; k < 4; ++k)
            big = std::fmax(big, std::fabs(a[i][k]));
        scale[i] = 1.f / big; // a row of zeros gives infinity, as documented
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.f;
        int pivot = j;
        for (int i = j; i < 4; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            // Pivots are judged relative to their row's largest entry: 10 in a row reaching 1000
            // scores 0.01 and loses to 1 in a row reaching 2, which scores 0.5.
            float candidate = scale[i] * std::fabs(sum);
            if (candidate >= big) {
                big = candidate;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < 4; ++k) {
                float t = a[pivot][k];
                a[pivot][k] = a[j][k];
                a[j][k] = t;
            }
            sign = -sign;
            // Row j is finished and its factor is not read again, so a one-way copy is enough.
            scale[pivot] = scale[j];
        }
        index[j] = pivot;
        // Keeps the divisions here and in lu_solve from meeting a zero pivot; a singular matrix is
        // carried through with very large numbers.
        if (a[j][j] == 0.f)
            a[j][j] = 1.0e-20f;
        if (j < 3) {
            float inv = 1.f / a[j][j];
            for (int i = j + 1; i < 4; ++i)
                a[i][j] *= inv;
        }
    }
}

// Replaces b by the solution, using the factors and swaps from lu_decompose.
void Matrix4::lu_solve(const Matrix4& lu, const int index[4], float b[4])
{
    const float (&a)[4][4] = lu.m;
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        // Replays the row swaps on b in the order they were made, while substituting forward.
        int p = index[i] & 3;
        float sum = b[p];
        b[p] = b[i];
        if (first >= 0) {
            for (int k = first; k < i; ++k)
                sum -= a[i][k] * b[k];
        } else if (sum != 0.f) {
            // Leading zeros add nothing to the sums, so these start at the first nonzero entry,
            // which saves work on inverse()'s unit columns.
            first = i;
        }
        b[i] = sum;
    }
    // Back substitution runs upwards because each row needs the unknowns below it.
    for (int i = 3; i >= 0; --i) {
        float sum = b[i];
        for (int k = i + 1; k < 4; ++k)
            sum -= a[i][k] * b[k];
        b[i] = sum / a[i][i];
    }
}

Matrix4 Matrix4::inverse(const Matrix4& source)
{
    Matrix4 lu = source;
    int index[4];
    float sign;
    lu_decompose(lu, index, sign);
    Matrix4 result;
    // One factorisation serves four solves: the solution for unit column j is column j of the
    // inverse.
    for (int j = 0; j < 4; ++j) {
        float column[4] = {0.f, 0.f, 0.f, 0.f};
        column[j] = 1.f;
        lu_solve(lu, index, column);
        for (int i = 0; i < 4; ++i)
            result.m[i][j] = column[i];
    }
    return result;
}

// Depth after the divide by w = z runs from 0 at near_z to 1 at far_z. With 1 and 5, q is 1.25,
// and z = 5 gives (6.25 - 1.25) / 5 = 1.
Matrix4 Matrix4::perspective(float near_z, float far_z, float angle, float k)
{
    float f = 1.f / std::tan(angle / 2.f);
    float q = far_z / (far_z - near_z);
    return Matrix4(f, 0.f, 0.f, 0.f, 0.f, f * k, 0.f, 0.f, 0.f, 0.f, q, 1.f, 0.f, 0.f, -near_z * q, 0.f);
}

Matrix4 Matrix4::orthographic(float near_z, float far_z, float width, float height)
{
    float q = 1.f / (far_z - near_z);
    return Matrix4(2.f / width, 0.f, 0.f, 0.f, 0.f, 2.f / height, 0.f, 0.f, 0.f, 0.f, q, 0.f, 0.f, 0.f,
                   -near_z * q, 1.f);
}

// Maps -1..1 onto x..x + width and y..y + height without flipping y, and depth 0..1 onto
// zmin..zmax.
Matrix4 Matrix4::viewport(float x, float y, float width, float height, float zmin, float zmax)
{
    return Matrix4(width / 2.f, 0.f, 0.f, 0.f, 0.f, height / 2.f, 0.f, 0.f, 0.f, 0.f, zmax - zmin, 0.f,
                   x + width / 2.f, y + height / 2.f, zmin, 1.f);
}

Vector3F perpendicular(const Vector3F& v)
{
    if (v.x != 0.f || v.y != 0.f)
        return normalized(Vector3F(v.y, -v.x, 0.f));
    if (v.z == 0.f)
        return Vector3F(0.f, 0.f, 0.f);
    // Only z is nonzero here, so the result lies along the y axis.
    return normalized(Vector3F(0.f, v.z, -v.y));
}

Matrix4 Matrix4::look_direction(const Vector3F& eye, const Vector3F& direction, const Vector3F& up_in)
{
    Vector3F z = normalized(direction);
    Vector3F up = up_in;
    // An up vector along the view direction would make the cross product vanish, so another is
    // taken. The test counts on up_in having unit length.
    if (std::fabs(std::fabs(dot(up, z)) - 1.f) < 1.1920929e-7f)
        up = perpendicular(up);
    Vector3F x = normalized(cross(up, z));
    Vector3F y = normalized(cross(z, x));
    // The axes fill the columns, as row vectors need, and the last row moves eye to the origin.
    return Matrix4(x.x, y.x, z.x, 0.f, x.y, y.y, z.y, 0.f, x.z, y.z, z.z, 0.f, -dot(x, eye), -dot(y, eye),
                   -dot(z, eye), 1.f);
}

bool operator==(const Matrix4& a, const Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

} // namespace korvo::math
