// Vector and rotation arithmetic of the game world.
//
// The world is left-handed: x right, y up, z forward. Euler angles are degrees, applied about z,
// then x, then y. A positive angle about y turns +z towards +x; a positive angle about x tilts +z
// down. Quaternions use the ordinary Hamilton formulas; in this frame they give exactly those
// turning directions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace fp {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  // Unit vector, or zero when the length is 1e-5 or less.
  Vec3 Normalized() const {
    float len = Length();
    return len > 1e-5f ? *this / len : Vec3{};
  }

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}
constexpr float Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float Distance(Vec3 a, Vec3 b) {
  return (a - b).Length();
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}
// Moves `from` towards `to` by at most `maxStep`.
inline Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
  Vec3 d = to - from;
  float len = d.Length();
  if (len <= maxStep || len == 0.0f) return to;
  return from + d / len * maxStep;
}

// Formats a position as "(x.xx, y.yy, z.zz)", the form used in every log line.
inline std::string ToString(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x),
                static_cast<double>(v.y), static_cast<double>(v.z));
  return buf;
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }

  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  constexpr bool operator==(const Quat&) const = default;

  Vec3 Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
  }
  constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
  Quat Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 1e-9f ? Quat{x / n, y / n, z / n, w / n} : Identity();
  }

  static Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation from Euler degrees: about z first, then x, then y.
  static Quat Euler(Vec3 deg) {
    return AngleAxis(deg.y, Vec3::Up()) * AngleAxis(deg.x, Vec3::Right()) *
           AngleAxis(deg.z, Vec3::Forward());
  }
  static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
  // Euler degrees of this rotation, each in [0, 360).
  Vec3 ToEuler() const {
    // Rows of the rotation matrix that the z-x-y order needs.
    float m12 = 2 * (y * z - w * x);
    float m02 = 2 * (x * z + w * y);
    float m22 = 1 - 2 * (x * x + y * y);
    float m10 = 2 * (x * y + w * z);
    float m11 = 1 - 2 * (x * x + z * z);
    float m00 = 1 - 2 * (y * y + z * z);
    float m20 = 2 * (x * z - w * y);
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.99999f) {
      ey = std::atan2(m02, m22);
      ez = std::atan2(m10, m11);
    } else {  // gimbal lock: put everything into y
      ey = std::atan2(-m20, m00);
      ez = 0;
    }
    auto wrap = [](float d) {
      d = std::fmod(d, 360.0f);
      if (d < 0) d += 360.0f;
      if (d >= 360.0f) d -= 360.0f;
      return d;
    };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
  }
  // Rotation whose forward (+z) looks along `forward`, with `up` as near to up as it can be.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  // The rotation whose matrix has the unit, orthogonal columns r, u, f (right, up, forward).
  static Quat FromAxes(Vec3 r, Vec3 u, Vec3 f);
};

constexpr float Dot(Quat a, Quat b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}
// Normalised linear interpolation along the shorter way; t is clamped to [0, 1].
inline Quat Nlerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
              a.w + (b.w - a.w) * t}
      .Normalized();
}
// Spherical interpolation along the shorter way; t is clamped to [0, 1].
inline Quat Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) return Nlerp(a, b, t);
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}
// Spherical interpolation of two vectors (direction and length); t is clamped to [0, 1].
// Opposite directions turn about the vertical (vertical ones about x), never through zero.
inline Vec3 Slerp(Vec3 a, Vec3 b, float t);

inline Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() == 0) return Identity();
  Vec3 r = Cross(up, f).Normalized();
  if (r.SqrLength() == 0) r = Cross(Vec3::Forward(), f).Normalized();  // looking straight up/down
  if (r.SqrLength() == 0) r = Vec3::Right();
  return FromAxes(r, Cross(f, r), f);
}

inline Quat Quat::FromAxes(Vec3 r, Vec3 u, Vec3 f) {
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

inline Vec3 Slerp(Vec3 a, Vec3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float la = a.Length(), lb = b.Length();
  if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float d = std::clamp(Dot(na, nb), -1.0f, 1.0f);
  float th = std::acos(d) * t;
  Vec3 rel = nb - na * d;
  if (rel.Length() < 1e-6f) {
    if (d > 0) return na * (la + (lb - la) * t);
    // Opposite directions: every great half-circle joins them, and a straight blend would pass
    // through the origin. Turn about the vertical (or, for vertical vectors, about x).
    rel = Cross(Vec3::Up(), na);
    if (rel.Length() < 1e-6f) rel = Cross(Vec3::Right(), na);
  }
  rel = rel.Normalized();
  Vec3 dir = na * std::cos(th) + rel * std::sin(th);
  return dir * (la + (lb - la) * t);
}

// Column-major 4x4 matrix, for rendering and world transforms.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 Identity() { return {}; }
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  // The first three rows of column `col`: an axis of the transform (0..2) or its origin (3).
  Vec3 Column(int col) const { return {at(0, col), at(1, col), at(2, col)}; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vec3 TransformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  // Translation * rotation * scale.
  static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    Vec3 cx = q.Rotate({1, 0, 0}) * s.x, cy = q.Rotate({0, 1, 0}) * s.y,
         cz = q.Rotate({0, 0, 1}) * s.z;
    r.at(0, 0) = cx.x;
    r.at(1, 0) = cx.y;
    r.at(2, 0) = cx.z;
    r.at(0, 1) = cy.x;
    r.at(1, 1) = cy.y;
    r.at(2, 1) = cy.z;
    r.at(0, 2) = cz.x;
    r.at(1, 2) = cz.y;
    r.at(2, 2) = cz.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
};

}  // namespace fp
