/*
 * Finds world-space boxes round drawn shapes and tells which of them block the line from an eye to
 * a focus. WorldBounds gives the box that HidesFocus tests against three segments, and its yes or
 * no is the `hiding` that StepFade turns into a gradual fade. Nothing is kept between calls, so
 * the caller holds each fade value.
 */
#include "platform/render/Occluder.h"

#include <algorithm>
#include <cmath>

namespace fp {
namespace {

// Each primitive's corners in its own space.
struct Extent {
  Vec3 lo, hi;
};
// Indexed by the Primitive's integer value, so the rows must stay in the enumerators' order.
constexpr Extent kExtents[kPrimitiveCount] = {
    {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},  // box
    {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},  // sphere
    {{-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},  // cylinder
    {{-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},  // capsule
    {{-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},   // cone
    {{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},   // plane
    {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},   // quad
};

// Strict on every side: a point exactly on a face counts as outside.
bool Inside(const Bounds& b, Vec3 p) {
  return p.x > b.min.x && p.x < b.max.x && p.y > b.min.y && p.y < b.max.y && p.z > b.min.z &&
         p.z < b.max.z;
}

// Slab test of the segment a..b against the box.
bool SegmentHits(const Bounds& box, Vec3 a, Vec3 b) {
  float t0 = 0, t1 = 1;
  const float o[3] = {a.x, a.y, a.z}, d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
  for (int i = 0; i < 3; ++i) {
    // Nearly parallel to this slab: dividing would blow up, so the start alone decides.
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float ta = (lo[i] - o[i]) / d[i], tb = (hi[i] - o[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

Bounds WorldBounds(Primitive kind, const Mat4& model) {
  auto k = static_cast<int>(kind);
  // An out-of-range kind falls back to the box.
  const Extent& e = kExtents[k >= 0 && k < kPrimitiveCount ? k : 0];
  return WorldBounds(e.lo, e.hi, model);
}

Bounds WorldBounds(Vec3 localMin, Vec3 localMax, const Mat4& model) {
  const Extent e{localMin, localMax};
  Bounds b{{model.at(0, 3), model.at(1, 3), model.at(2, 3)},
           {model.at(0, 3), model.at(1, 3), model.at(2, 3)}};
  // Each axis of the result gathers the extremes of every column's reach.
  float* lo[3] = {&b.min.x, &b.min.y, &b.min.z};
  float* hi[3] = {&b.max.x, &b.max.y, &b.max.z};
  const float elo[3] = {e.lo.x, e.lo.y, e.lo.z}, ehi[3] = {e.hi.x, e.hi.y, e.hi.z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // A negative entry swaps the ends: -2 times -0.5 and 0.5 gives 1 and -1, hence the min and
      // max.
      float a = model.at(r, c) * elo[c], z = model.at(r, c) * ehi[c];
      *lo[r] += std::min(a, z);
      *hi[r] += std::max(a, z);
    }
  return b;
}

bool HidesFocus(const Bounds& b, const FocusView& view) {
  if (Inside(b, view.eye)) return false;
  const float shares[3] = {0.0f, 0.5f, 1.0f};
  // Samples the focus, then half and the full height below it; a box holding any of them never
  // hides it.
  for (float s : shares) {
    const Vec3 p = view.focus - Vec3{0, view.height * s, 0};
    if (Inside(b, p)) return false;
  }
  for (float s : shares)
    if (SegmentHits(b, view.eye, view.focus - Vec3{0, view.height * s, 0})) return true;
  return false;
}

float StepFade(float fade, bool hiding, float dt) {
  // A full fade takes kOccluderFadeSeconds, whatever the frame rate.
  const float step = kOccluderFadeSeconds > 0 ? kOccluderFade * dt / kOccluderFadeSeconds : 1;
  const float next = hiding ? fade + step : fade - step;
  return std::clamp(next, 0.0f, kOccluderFade);
}

}  // namespace fp
