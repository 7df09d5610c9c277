/*
 * Generates the vertices and indices of each primitive shape. Round shapes are profiles of radius
 * and height that Lathe spins into quads; the others are quads given directly. All of them end in
 * AddFace, which fixes the winding and gives each face its own vertices with one flat normal.
 * DrawList.cpp culls with a table of bounding spheres for these shapes, so a change of size here
 * must be matched there.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace fp {
namespace {

// Adds a flat polygon of three or four corners as a fan, turned so that its normal agrees
// with `outward`.
void AddFace(MeshData& m, std::initializer_list<Vec3> corners, Vec3 outward) {
  std::vector<Vec3> v(corners);
  // Drop corners that coincide (lathe poles squash quads into triangles).
  for (size_t i = 0; i < v.size() && v.size() > 2;) {
    // Compares each corner with the next, wrapping at the end. The tolerance matters at the poles,
    // where a cosine may not come out exactly zero. After an erase the index stays, so the corner
    // that moved into place is tested too.
    if ((v[i] - v[(i + 1) % v.size()]).SqrLength() < 1e-12f) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (v.size() < 3) return;
  Vec3 n = Cross(v[1] - v[0], v[2] - v[0]);
  if (n.SqrLength() < 1e-12f) return;
  // Callers may list corners in either direction; reversing them here makes every face wind the
  // same way seen from outside.
  if (Dot(n, outward) < 0) {
    std::reverse(v.begin(), v.end());
    n = -n;
  }
  n = n.Normalized();
  // Indices are 16-bit, so a mesh must stay within 65536 vertices.
  auto base = static_cast<uint16_t>(m.vertices.size());
  for (Vec3 p : v) m.vertices.push_back({p, n});
  // A quad becomes triangles 0 1 2 and 0 2 3.
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    m.indices.push_back(base);
    m.indices.push_back(static_cast<uint16_t>(base + i));
    m.indices.push_back(static_cast<uint16_t>(base + i + 1));
  }
}

void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  AddFace(m, {a, b, c, d}, outward);
}

struct ProfilePoint {
  float r, y;
};

// Spins a profile (radius, height), listed bottom to top, around the y axis.
void Lathe(MeshData& m, const std::vector<ProfilePoint>& profile, int slices) {
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    ProfilePoint p0 = profile[i], p1 = profile[i + 1];
    // Outward normal of the profile segment in the (radial, y) plane.
    float nr = p1.y - p0.y, ny = -(p1.r - p0.r);
    for (int s = 0; s < slices; ++s) {
      float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
      float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(slices);
      float am = (a0 + a1) * 0.5f;
      Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
      Vec3 dm{std::cos(am), 0, std::sin(am)};
      Vec3 v00 = d0 * p0.r + Vec3{0, p0.y, 0}, v01 = d1 * p0.r + Vec3{0, p0.y, 0};
      Vec3 v10 = d0 * p1.r + Vec3{0, p1.y, 0}, v11 = d1 * p1.r + Vec3{0, p1.y, 0};
      // The bottom-to-top order makes this point outward. For the cylinder, the bottom cap from
      // (0, -1) to (0.5, -1) gives ny = -0.5, down, and the side gives nr = 2, away from the axis.
      AddQuad(m, v00, v01, v11, v10, dm * nr + Vec3{0, ny, 0});
    }
  }
}

// Quarter circle of `stacks` steps from angle a0 to a1 (radians, 0 = equator), centred at cy.
void Arc(std::vector<ProfilePoint>& out, float radius, float cy, float a0, float a1, int stacks) {
  // Both ends are included, so this adds stacks + 1 points.
  for (int i = 0; i <= stacks; ++i) {
    float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(stacks);
    out.push_back({radius * std::cos(a), cy + radius * std::sin(a)});
  }
}

}  // namespace

MeshData BuildMesh(Primitive kind) {
  MeshData m;
  constexpr int kSlices = 12;
  switch (kind) {
    case Primitive::Box: {
      const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      for (int i = 0; i < 3; ++i) {
        Vec3 n = axes[i], u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
        for (float s : {1.0f, -1.0f}) {
          Vec3 c = n * (0.5f * s);
          AddQuad(m, c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f,
                  c - u * 0.5f + v * 0.5f, n * s);
        }
      }
      break;
    }
    case Primitive::Sphere: {
      std::vector<ProfilePoint> p;
      Arc(p, 0.5f, 0.0f, -kPi / 2, kPi / 2, 6);
      Lathe(m, p, kSlices);
      break;
    }
    case Primitive::Cylinder:
      Lathe(m, {{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}}, kSlices);
      break;
    case Primitive::Capsule: {
      std::vector<ProfilePoint> p;
      // The lower arc ends at (0.5, -0.5) and the upper starts at (0.5, 0.5); the segment Lathe
      // draws between them is the straight side.
      Arc(p, 0.5f, -0.5f, -kPi / 2, 0, 3);
      Arc(p, 0.5f, 0.5f, 0, kPi / 2, 3);
      Lathe(m, p, kSlices);
      break;
    }
    case Primitive::Cone:
      Lathe(m, {{0, 0}, {0.5f, 0}, {0, 1}}, kSlices);
      break;
    case Primitive::Plane:
      AddQuad(m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
      break;
    case Primitive::Quad:
      // Faces -z, towards a viewer looking along +z.
      AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
              {0, 0, -1});
      break;
    case Primitive::Count:
      break;
  }
  return m;
}

}  // namespace fp
