// The built-in primitives must have the sizes scene files assume and consistent, outward faces
// (the renderer culls back faces, so a reversed triangle is a hole in the game).
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fp {
namespace {

struct MeshCase {
  Primitive kind;
  const char* name;
  Vec3 min, max;
  bool closed;
  float volume;  // of the ideal shape; the low-poly one is a little smaller
};

TEST(MeshTest, PrimitivesHaveTheirSizesAndOutwardFlatFaces) {
  const float r2 = 0.25f;
  const MeshCase cases[] = {
      {Primitive::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, 1.0f},
      {Primitive::Sphere,
       "sphere",
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       true,
       4.0f / 3.0f * kPi * 0.125f},
      {Primitive::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true, kPi * r2 * 2},
      {Primitive::Capsule,
       "capsule",
       {-0.5f, -1, -0.5f},
       {0.5f, 1, 0.5f},
       true,
       kPi * r2 * 1 + 4.0f / 3.0f * kPi * 0.125f},
      {Primitive::Cone, "cone", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, true, kPi * r2 / 3},
      {Primitive::Plane, "plane", {-5, 0, -5}, {5, 0, 5}, false, 0},
      {Primitive::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false, 0},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData m = BuildMesh(c.kind);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : m.vertices) {
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
            std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
            std::max(hi.z, v.position.z)};
    }
    for (float d : {lo.x - c.min.x, lo.y - c.min.y, lo.z - c.min.z, hi.x - c.max.x, hi.y - c.max.y,
                    hi.z - c.max.z})
      EXPECT_NEAR(d, 0.0f, 1e-4f);

    Vec3 inside = (c.min + c.max) * 0.5f;
    if (c.kind == Primitive::Cone) inside = {0, 0.25f, 0};
    Vec3 areaSum;
    float volume = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const MeshVertex& a = m.vertices[m.indices[i]];
      const MeshVertex& b = m.vertices[m.indices[i + 1]];
      const MeshVertex& cc = m.vertices[m.indices[i + 2]];
      Vec3 n = Cross(b.position - a.position, cc.position - a.position);
      ASSERT_GT(n.Length(), 0.0f) << "degenerate triangle " << i / 3;
      // Winding, stored normal and outward direction all agree, and the face is flat.
      EXPECT_GT(Dot(n.Normalized(), a.normal), 0.999f) << "triangle " << i / 3;
      EXPECT_TRUE(a.normal == b.normal && b.normal == cc.normal);
      Vec3 centroid = (a.position + b.position + cc.position) / 3.0f;
      if (c.closed) {
        EXPECT_GT(Dot(a.normal, centroid - inside), 0.0f) << "triangle " << i / 3;
      }
      areaSum += n * 0.5f;
      volume += Dot(a.position, Cross(b.position, cc.position)) / 6.0f;
    }
    if (c.closed) {
      // A closed surface's area vectors cancel; a missing face leaves a residue.
      EXPECT_LT(areaSum.Length(), 1e-3f);
      EXPECT_GT(volume, c.volume * 0.88f);
      EXPECT_LE(volume, c.volume * 1.001f);
    }
  }
}

TEST(MeshTest, OpenPrimitivesFaceTheirDocumentedWay) {
  for (const MeshVertex& v : BuildMesh(Primitive::Plane).vertices)
    EXPECT_EQ(v.normal, Vec3(0, 1, 0));
  for (const MeshVertex& v : BuildMesh(Primitive::Quad).vertices)
    EXPECT_EQ(v.normal, Vec3(0, 0, -1));
}

}  // namespace
}  // namespace fp
