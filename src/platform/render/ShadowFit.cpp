#include "platform/render/ShadowFit.h"

#include <algorithm>
#include <cmath>

namespace fp {

ShadowFit FitShadow(const CameraDesc& cam, float aspect, Vec3 toward, float distance, int size,
                    float behind, float step) {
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
  float cx = Dot(right, centre), cy = Dot(up, centre), cz = Dot(fwd, centre);
  // How far the map reaches from its centre and the stride it moves by: without a step, the
  // sphere's radius and one texel; with one, a whole number of texels no longer than step x r,
  // the centre in the middle of its cell, never more than half a stride from the sphere's, and
  // the reach half a stride more than the radius (and a texel to spare).
  float half = r, stride = 0;
  if (step > 0 && texels > 2) {
    // The radius in steps of 8 %, so that a camera changing its field of view (blending to
    // another camera) moves the map now and then, not every frame.
    r = std::pow(1.08f, std::ceil(std::log(std::max(r, 1e-3f)) / std::log(1.08f)));
    fit.texel = 2.0f * r * (1.0f + 0.5f * step) / static_cast<float>(texels - 2);
    half = 0.5f * fit.texel * static_cast<float>(texels);
    stride = std::max(std::floor(step * r / fit.texel), 1.0f) * fit.texel;
    cx = (std::floor(cx / stride) + 0.5f) * stride;
    cy = (std::floor(cy / stride) + 0.5f) * stride;
    cz = (std::floor(cz / stride) + 0.5f) * stride;
  } else {
    fit.texel = 2.0f * r / static_cast<float>(texels);
    cx = std::floor(cx / fit.texel) * fit.texel;
    cy = std::floor(cy / fit.texel) * fit.texel;
  }
  const float zNear = cz - half - behind, zFar = cz + half;
  fit.centre = right * cx + up * cy + fwd * cz;
  fit.viewCentre = centre;
  fit.radius = r;

  Mat4& m = fit.viewProj;
  const float sx = 1.0f / half, sz = 2.0f / (zFar - zNear);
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

bool ShadowMapCovers(const Mat4& lightViewProj, const ShadowFit& fit, float slack) {
  // The same light: the same axes (the scale may differ, as while the camera's field of view
  // changes; the covering below takes care of that).
  for (int i = 0; i < 3; ++i) {
    const Vec3 a{lightViewProj.at(i, 0), lightViewProj.at(i, 1), lightViewProj.at(i, 2)};
    const Vec3 b{fit.viewProj.at(i, 0), fit.viewProj.at(i, 1), fit.viewProj.at(i, 2)};
    if (a.SqrLength() == 0 || b.SqrLength() == 0 ||
        (a.Normalized() - b.Normalized()).SqrLength() > 1e-8f)
      return false;
  }
  const Vec3 p = lightViewProj.TransformPoint(fit.viewCentre);
  const float across =
      fit.radius *
      Vec3{lightViewProj.at(0, 0), lightViewProj.at(0, 1), lightViewProj.at(0, 2)}.Length();
  return std::fabs(p.x) + across <= 1.0f + slack && std::fabs(p.y) + across <= 1.0f + slack &&
         std::fabs(p.z) < 1.0f;
}

TexelRect CastTexels(const Mat4& lightViewProj, int size, Vec3 centre, float radius) {
  const Vec3 p = lightViewProj.TransformPoint(centre);
  const float half = 0.5f * static_cast<float>(size);
  // The sphere's half-width across the map, in texels, along each of its axes.
  const float rx =
      radius *
      Vec3{lightViewProj.at(0, 0), lightViewProj.at(0, 1), lightViewProj.at(0, 2)}.Length() * half;
  const float ry =
      radius *
      Vec3{lightViewProj.at(1, 0), lightViewProj.at(1, 1), lightViewProj.at(1, 2)}.Length() * half;
  const float cx = (p.x + 1.0f) * half, cy = (p.y + 1.0f) * half;
  auto texel = [size](float v) {
    return static_cast<int>(std::clamp(std::floor(v), 0.0f, static_cast<float>(size)));
  };
  return {texel(cx - rx - 1), texel(cy - ry - 1), texel(cx + rx + 2), texel(cy + ry + 2)};
}

}  // namespace fp
