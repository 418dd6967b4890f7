// matrix4x4.h — 4x4 float matrices for transforms and projections.
//
//   Matrix4x4::identity / translate / rotate / scale / trs
//   Matrix4x4::perspective / orthographic   camera projections (view looks down -z)
//   Matrix4x4::camera_view                  world-to-camera for a camera's position and rotation
//   operator*, multiply_point, multiply_point3x4, multiply_vector
//   inverse, transpose, determinant
//
// Storage is column-major: m(row, column) = values[column * 4 + row]; a point is
// a column vector, so (a * b) applies b first.
#pragma once

#include <array>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace engine {

struct Matrix4x4 {
  std::array<float, 16> values{};  // column-major

  constexpr float operator()(int row, int column) const { return values[column * 4 + row]; }
  constexpr float& operator()(int row, int column) { return values[column * 4 + row]; }

  // ---- Construction ----
  static constexpr Matrix4x4 identity() {
    Matrix4x4 m;
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1;
    return m;
  }
  static Matrix4x4 translate(Vector3 offset);
  static Matrix4x4 rotate(Quaternion rotation);
  static Matrix4x4 scale(Vector3 factors);
  // Translation * rotation * scale: scales first, then rotates, then moves.
  static Matrix4x4 trs(Vector3 position, Quaternion rotation, Vector3 factors);
  // Perspective projection; field of view is vertical, in degrees. Clip z in [-w, w].
  static Matrix4x4 perspective(float fov_degrees, float aspect, float near_plane, float far_plane);
  static Matrix4x4 orthographic(float left, float right, float bottom, float top, float near_plane, float far_plane);
  // World-to-camera matrix of a camera at position looking along rotation's forward.
  static Matrix4x4 camera_view(Vector3 position, Quaternion rotation);

  // ---- Use ----
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  // Full projective transform of a point (divides by w).
  Vector3 multiply_point(Vector3 p) const;
  // Affine transform of a point (ignores the projective row).
  Vector3 multiply_point3x4(Vector3 p) const;
  // Transform of a direction (no translation).
  Vector3 multiply_vector(Vector3 v) const;

  Matrix4x4 transpose() const;
  float determinant() const;
  // General inverse; a singular matrix gives the zero matrix.
  Matrix4x4 inverse() const;
  Vector4 row(int index) const { return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)}; }
  Vector3 position() const { return {(*this)(0, 3), (*this)(1, 3), (*this)(2, 3)}; }
};

}  // namespace engine
