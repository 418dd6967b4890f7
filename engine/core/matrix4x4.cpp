/*
 * Builds, combines, applies and inverts 4x4 transforms for column vectors. Translation sits in
 * column 3, and in a product the right factor acts first. Points are multiplied with w = 1 and
 * directions with w = 0. The determinant and the inverse eliminate in double and round to float at
 * the end.
 */
#include "engine/core/matrix4x4.h"

#include <cmath>
#include <utility>

namespace engine {

Matrix4x4 Matrix4x4::translate(Vector3 offset) {
  Matrix4x4 m = identity();
  m(0, 3) = offset.x;
  m(1, 3) = offset.y;
  m(2, 3) = offset.z;
  return m;
}

// Expects a unit quaternion; other lengths distort the result. A quarter turn about z, (0, 0,
// 0.707, 0.707), has zz and wz of 0.5, so m(0, 0) is 0 and m(1, 0) is 1: the x axis lands on y.
Matrix4x4 Matrix4x4::rotate(Quaternion q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 m = identity();
  m(0, 0) = 1 - 2 * (yy + zz);
  m(0, 1) = 2 * (xy - wz);
  m(0, 2) = 2 * (xz + wy);
  m(1, 0) = 2 * (xy + wz);
  m(1, 1) = 1 - 2 * (xx + zz);
  m(1, 2) = 2 * (yz - wx);
  m(2, 0) = 2 * (xz - wy);
  m(2, 1) = 2 * (yz + wx);
  m(2, 2) = 1 - 2 * (xx + yy);
  return m;
}

Matrix4x4 Matrix4x4::scale(Vector3 factors) {
  Matrix4x4 m = identity();
  m(0, 0) = factors.x;
  m(1, 1) = factors.y;
  m(2, 2) = factors.z;
  return m;
}

// Same as translate * rotate * scale without the full products. Multiplying whole columns by the
// factors makes scaling act before rotation.
Matrix4x4 Matrix4x4::trs(Vector3 position, Quaternion rotation, Vector3 factors) {
  Matrix4x4 m = rotate(rotation);
  for (int row = 0; row < 3; ++row) {
    m(row, 0) *= factors.x;
    m(row, 1) *= factors.y;
    m(row, 2) *= factors.z;
  }
  m(0, 3) = position.x;
  m(1, 3) = position.y;
  m(2, 3) = position.z;
  return m;
}

// View depths from -near to -far map to -1 to 1 after division by w. With near 1 and far 3, m(2,
// 2) is -2 and m(2, 3) is -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3. The two planes must
// differ and aspect must not be 0.
Matrix4x4 Matrix4x4::perspective(float fov_degrees, float aspect, float near_plane, float far_plane) {
  const float f = 1.0f / std::tan(fov_degrees * kDegreesToRadians * 0.5f);
  Matrix4x4 m;
  m(0, 0) = f / aspect;
  m(1, 1) = f;
  m(2, 2) = (far_plane + near_plane) / (near_plane - far_plane);
  m(2, 3) = 2 * far_plane * near_plane / (near_plane - far_plane);
  // Puts -z into w, so the later division shrinks distant points.
  m(3, 2) = -1;
  return m;
}

// Maps each range linearly to -1 to 1, so opposite sides must differ. Left 0 and right 4 give
// scale 0.5 and offset -1: x = 0 goes to -1 and x = 4 to 1.
Matrix4x4 Matrix4x4::orthographic(float left, float right, float bottom, float top, float near_plane, float far_plane) {
  Matrix4x4 m = identity();
  m(0, 0) = 2 / (right - left);
  m(1, 1) = 2 / (top - bottom);
  m(2, 2) = -2 / (far_plane - near_plane);
  m(0, 3) = -(right + left) / (right - left);
  m(1, 3) = -(top + bottom) / (top - bottom);
  m(2, 3) = -(far_plane + near_plane) / (far_plane - near_plane);
  return m;
}

// Inverting the camera's placement takes world points into its frame. A point 5 units ahead ends
// at z = -5.
Matrix4x4 Matrix4x4::camera_view(Vector3 position, Quaternion rotation) {
  // The camera looks along its forward (+z); view space looks down -z, hence the flip.
  return scale({1, 1, -1}) * trs(position, rotation, Vector3::one()).inverse();
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += (*this)(row, k) * o(k, column);
      r(row, column) = sum;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  return {Vector4::dot(row(0), v), Vector4::dot(row(1), v), Vector4::dot(row(2), v), Vector4::dot(row(3), v)};
}

Vector3 Matrix4x4::multiply_point(Vector3 p) const {
  const Vector4 r = *this * Vector4{p, 1};
  // A w of 0 has no finite image, so the coordinates are then returned undivided.
  const float inverse_w = r.w != 0 ? 1.0f / r.w : 1.0f;
  return {r.x * inverse_w, r.y * inverse_w, r.z * inverse_w};
}

// Ignores w, which is right while the last row is 0, 0, 0, 1, as trs leaves it; a perspective
// matrix needs multiply_point.
Vector3 Matrix4x4::multiply_point3x4(Vector3 p) const {
  const Vector4 r = *this * Vector4{p, 1};
  return {r.x, r.y, r.z};
}

// The zero w cancels column 3, so translation has no effect, while scale still changes the length.
Vector3 Matrix4x4::multiply_vector(Vector3 v) const {
  const Vector4 r = *this * Vector4{v, 0};
  return {r.x, r.y, r.z};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) r(column, row) = (*this)(row, column);
  return r;
}

float Matrix4x4::determinant() const {
  // Gaussian elimination with partial pivoting, in double for headroom.
  double a[4][4];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) a[row][column] = (*this)(row, column);
  double det = 1;
  for (int c = 0; c < 4; ++c) {
    // The largest entry left in the column becomes the pivot, which keeps the row factors at 1 or
    // below in size and limits rounding error. If even that is 0, the matrix is singular.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (a[pivot][c] == 0) return 0;
    if (pivot != c) {
      std::swap(a[pivot], a[c]);
      // Each row swap flips the determinant's sign.
      det = -det;
    }
    det *= a[c][c];
    // Subtracting a multiple of another row leaves the determinant unchanged, so the product of
    // the pivots is the result.
    for (int r = c + 1; r < 4; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
    }
  }
  return static_cast<float>(det);
}

Matrix4x4 Matrix4x4::inverse() const {
  // Gauss-Jordan on [A | I] with partial pivoting.
  double a[4][8];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      a[row][column] = (*this)(row, column);
      a[row][column + 4] = row == column ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // Treated as singular: the caller gets a default-constructed matrix and no other signal.
    if (std::fabs(a[pivot][c]) < 1e-30) return {};
    if (pivot != c) std::swap(a[pivot], a[c]);
    const double inverse_pivot = 1.0 / a[c][c];
    for (double& value : a[c]) value *= inverse_pivot;
    // Clears the column above the pivot as well as below, so no back substitution is needed and
    // the right half ends as the inverse.
    for (int r = 0; r < 4; ++r) {
      if (r == c || a[r][c] == 0) continue;
      // Saved first, because the loop overwrites a[r][c] when k reaches c.
      const double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Matrix4x4 result;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) result(row, column) = static_cast<float>(a[row][column + 4]);
  return result;
}

}  // namespace engine
