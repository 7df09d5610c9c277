#include "platform/render/ShadowFit.h"

#include <algorithm>
#include <cmath>

namespace fp {

ShadowFit FitShadow(const CameraDesc& cam, float aspect, Vec3 toward, float distance, int size,
                    float behind) {
  ShadowFit fit;
  const float n = std::max(cam.zNear, 0.01f);
  const float f = std::max(distance, n + 0.01f);
  // The smallest sphere through the slice's near and far corners: k is the tangent of the angle
  // from the view axis to a corner.
  const float ty = std::tan(cam.fovY * kDeg2Rad * 0.5f);
  const float k = ty * std::sqrt(1.0f + (aspect > 0 ? aspect * aspect : 1.0f));
  float z = 0.5f * (f + n) * (1.0f + k * k);
  float r = 0;
  if (z >= f) {
    z = f;
    r = f * k;
  } else {
    r = std::sqrt((f - z) * (f - z) + f * f * k * k);
  }
  const Vec3 view = cam.rotation.Normalized().Rotate({0, 0, 1});
  const Vec3 centre = cam.position + view * z;

  // The light's axes: forward along the light, right and up across it.
  Vec3 fwd = toward.Normalized();
  if (fwd.SqrLength() == 0) fwd = {0, -1, 0};
  Vec3 up = std::fabs(fwd.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  Vec3 right = Cross(up, fwd).Normalized();
  up = Cross(fwd, right).Normalized();

  const int texels = std::max(size, 1);
  fit.texel = 2.0f * r / static_cast<float>(texels);
  // Snap the centre across the light to whole texels.
  float cx = Dot(right, centre), cy = Dot(up, centre), cz = Dot(fwd, centre);
  cx = std::floor(cx / fit.texel) * fit.texel;
  cy = std::floor(cy / fit.texel) * fit.texel;
  const float zNear = cz - r - behind, zFar = cz + r;
  fit.centre = right * cx + up * cy + fwd * cz;
  fit.radius = r;

  Mat4& m = fit.viewProj;
  const float sx = 1.0f / r, sz = 2.0f / (zFar - zNear);
  const Vec3 rows[3] = {right * sx, up * sx, fwd * sz};
  const float offs[3] = {-cx * sx, -cy * sx, -(zFar + zNear) / (zFar - zNear)};
  for (int i = 0; i < 3; ++i) {
    m.at(i, 0) = rows[i].x;
    m.at(i, 1) = rows[i].y;
    m.at(i, 2) = rows[i].z;
    m.at(i, 3) = offs[i];
  }
  m.at(3, 0) = m.at(3, 1) = m.at(3, 2) = 0;
  m.at(3, 3) = 1;
  return fit;
}

}  // namespace fp
