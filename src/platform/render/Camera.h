// Camera maths for the left-handed world (x right, y up, z forward). The camera looks along its
// own +z. These functions need no GL, so game code and tests use them headless, e.g. to place
// labels over characters or to turn a tap into a ray.
#pragma once

#include "platform/Math.h"

namespace fp {

struct CameraDesc {
  Vec3 position;
  Quat rotation;       // camera to world
  float fovY = 60.0f;  // vertical field of view, degrees
  float zNear = 0.1f;
  float zFar = 500.0f;
};

// World to camera space; camera space is left-handed too, looking along +z.
Mat4 ViewMatrix(const CameraDesc& cam);
// Camera space to GL clip space (depth -1 at zNear, +1 at zFar).
Mat4 ProjectionMatrix(const CameraDesc& cam, float aspect);
Mat4 ViewProjection(const CameraDesc& cam, float aspect);
// The inverse of a 4 x 4 matrix (identity when it has none): clip space back to the world.
Mat4 Inverse(const Mat4& m);

// Pixel position of a world point on a width x height screen, origin top-left, y down. False when
// the point is on or behind the camera plane; a point in front but off screen still returns true
// with coordinates outside the screen.
bool WorldToScreen(const CameraDesc& cam, Vec3 world, int width, int height, float& outX,
                   float& outY);

// Ray from the camera through a pixel; direction is unit length.
struct Ray {
  Vec3 origin;
  Vec3 direction;
};
Ray ScreenToRay(const CameraDesc& cam, float px, float py, int width, int height);

// Whether any part of the view looks above the horizon: the ray from `eye` to the far plane
// (through `viewProj`) rises somewhere on the screen. The rays' rise varies linearly across the
// screen, so its corners tell.
bool LooksAboveHorizon(const Mat4& viewProj, Vec3 eye);

}  // namespace fp
