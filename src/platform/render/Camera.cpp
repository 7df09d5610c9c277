/*
 * Turns a camera description into view and projection matrices, and converts points between the
 * world and the screen. Matrices act on column vectors, with at(row, column) indexing.
 * ViewProjection joins the two matrices, and WorldToScreen pushes a point through the result.
 * ScreenToRay goes the other way without a matrix inverse, working straight from the field of
 * view, so its scaling must stay in step with ProjectionMatrix. LooksAboveHorizon does need
 * Inverse, since it receives only the combined matrix. Nothing is kept between calls.
 */
#include "platform/render/Camera.h"

#include <cmath>

namespace fp {

Mat4 ViewMatrix(const CameraDesc& cam) {
  // Inverse of the camera's rigid transform: transpose the rotation, rotate the translation back.
  Quat inv = cam.rotation.Normalized().Conjugate();
  // These are the world axes seen from the camera, and they become the matrix columns. The
  // conjugate equals the inverse only for a unit quaternion, hence the normalising above.
  Vec3 cx = inv.Rotate({1, 0, 0}), cy = inv.Rotate({0, 1, 0}), cz = inv.Rotate({0, 0, 1});
  Vec3 t = -inv.Rotate(cam.position);
  Mat4 v;
  v.at(0, 0) = cx.x;
  v.at(1, 0) = cx.y;
  v.at(2, 0) = cx.z;
  v.at(0, 1) = cy.x;
  v.at(1, 1) = cy.y;
  v.at(2, 1) = cy.z;
  v.at(0, 2) = cz.x;
  v.at(1, 2) = cz.y;
  v.at(2, 2) = cz.z;
  // A camera at (0, 0, -5) with no rotation gives t = (0, 0, 5), so the world origin lands 5 units
  // ahead. The bottom row keeps its identity values.
  v.at(0, 3) = t.x;
  v.at(1, 3) = t.y;
  v.at(2, 3) = t.z;
  return v;
}

Mat4 ProjectionMatrix(const CameraDesc& cam, float aspect) {
  // Camera space already has x right, y up and z into the screen, like GL's clip space, so no
  // axis is flipped: w takes +z.
  float f = 1.0f / std::tan(cam.fovY * kDeg2Rad * 0.5f);
  float n = cam.zNear, fa = cam.zFar;
  Mat4 p;
  // Dividing by the aspect keeps shapes undistorted on a wide screen; fovY 60 gives f of about
  // 1.732.
  p.at(0, 0) = f / (aspect > 0 ? aspect : 1.0f);
  p.at(1, 1) = f;
  // This row and w = z give depth -1 at z = n, where the row yields -n, and +1 at z = fa, where it
  // yields fa. The planes must differ, or the division is by zero.
  p.at(2, 2) = (fa + n) / (fa - n);
  p.at(2, 3) = -2.0f * fa * n / (fa - n);
  p.at(3, 2) = 1.0f;
  // Clears the identity's 1, which would otherwise make w equal z + 1.
  p.at(3, 3) = 0.0f;
  return p;
}

Mat4 ViewProjection(const CameraDesc& cam, float aspect) {
  // The view matrix stands on the right because it is applied first.
  return ProjectionMatrix(cam, aspect) * ViewMatrix(cam);
}

Mat4 Inverse(const Mat4& a) {
  // Cofactors over the column-major array, then the transpose divided by the determinant.
  const float* m = a.m;
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expands along the first column, reusing cofactors already computed above.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  Mat4 r;
  if (std::fabs(det) < 1e-20f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

bool WorldToScreen(const CameraDesc& cam, Vec3 world, int width, int height, float& outX,
                   float& outY) {
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  Mat4 vp = ViewProjection(cam, aspect);
  float cx = vp.at(0, 0) * world.x + vp.at(0, 1) * world.y + vp.at(0, 2) * world.z + vp.at(0, 3);
  float cy = vp.at(1, 0) * world.x + vp.at(1, 1) * world.y + vp.at(1, 2) * world.z + vp.at(1, 3);
  float cw = vp.at(3, 0) * world.x + vp.at(3, 1) * world.y + vp.at(3, 2) * world.z + vp.at(3, 3);
  // cw is the point's depth along the camera's forward axis. Leaving before the divide avoids
  // mirrored points from behind, and outX and outY stay unwritten.
  if (cw <= 1e-6f) return false;
  float nx = cx / cw, ny = cy / cw;
  // On an 800-pixel-wide screen nx = 0.5 gives 600. The y line subtracts because clip y points up.
  outX = (nx * 0.5f + 0.5f) * static_cast<float>(width);
  outY = (0.5f - ny * 0.5f) * static_cast<float>(height);
  return true;
}

Ray ScreenToRay(const CameraDesc& cam, float px, float py, int width, int height) {
  float w = width > 0 ? static_cast<float>(width) : 1.0f;
  float h = height > 0 ? static_cast<float>(height) : 1.0f;
  float t = std::tan(cam.fovY * kDeg2Rad * 0.5f);
  float nx = px / w * 2.0f - 1.0f, ny = 1.0f - py / h * 2.0f;
  // Undoes the projection at depth 1. At the right edge of 800 x 600 with fovY 60, nx = 1 and x is
  // about 0.577 * 1.333 = 0.77.
  Vec3 local{nx * t * (w / h), ny * t, 1.0f};
  return {cam.position, cam.rotation.Normalized().Rotate(local).Normalized()};
}

bool LooksAboveHorizon(const Mat4& viewProj, Vec3 eye) {
  const Mat4 inv = Inverse(viewProj);
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      // The far plane's point, homogeneous, and the ray to it, as the sky's shader takes it.
      const float w = inv.at(3, 0) * x + inv.at(3, 1) * y + inv.at(3, 2) + inv.at(3, 3);
      const float py = inv.at(1, 0) * x + inv.at(1, 1) * y + inv.at(1, 2) + inv.at(1, 3);
      // Compares py / w with eye.y without dividing, which holds while w is positive; for a
      // ViewProjection matrix w is 1 / zFar here. A corner exactly level with the eye does not
      // count.
      if (py - eye.y * w > 0) return true;
    }
  return false;
}

}  // namespace fp
