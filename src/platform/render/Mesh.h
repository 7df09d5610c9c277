// The low-poly primitive meshes the renderer draws, built in code. Kept free of GL so the shapes
// can be checked headless.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace fp {

// Sizes match the usual primitive set of game editors so that scene files translate directly.
enum class Primitive : uint8_t {
  Box,       // unit cube centred on the origin
  Sphere,    // radius 0.5, centred
  Cylinder,  // radius 0.5, height 2, centred
  Capsule,   // radius 0.5, height 2 including both caps, centred
  Cone,      // radius 0.5, height 1, base at y = 0, tip at y = 1
  Plane,     // 10 x 10 in xz, facing +y
  Quad,      // 1 x 1 in xy, facing -z (towards a camera with the default rotation)
  Count
};
constexpr int kPrimitiveCount = static_cast<int>(Primitive::Count);

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

// Indexed triangles with one normal per face (flat shading): a flat quad shares its four corners,
// nothing else is shared. Every triangle is wound so that Cross(b - a, c - a) points along its
// normal, away from the shape.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

MeshData BuildMesh(Primitive kind);

}  // namespace fp
