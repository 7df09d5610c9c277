// Where the sun's shadow map lies (no GL needed): it covers what the camera sees up to the shadow
// distance, and as the camera follows the player its texel grid keeps still, so shadow edges do
// not crawl.
#include "platform/render/ShadowFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace fp {
namespace {

constexpr float kAspect = 16.0f / 9.0f;
const Vec3 kSun = Vec3{0.45f, -0.77f, 0.45f}.Normalized();

CameraDesc PlayCamera(Vec3 at, float pitch = 22, float yaw = 0) {
  CameraDesc c;
  c.position = at;
  c.rotation = Quat::Euler(pitch, yaw, 0);
  c.fovY = 55;
  c.zNear = 0.3f;
  return c;
}

Vec3 Clip(const Mat4& m, Vec3 p) {
  return m.TransformPoint(p);  // orthographic: w stays 1
}

TEST(ShadowFit, CoversTheViewUpToTheShadowDistanceWhereverTheCameraLooks) {
  const float distance = 70;
  const struct {
    const char* what;
    float pitch, yaw;
  } cases[] = {{"across the valley", 22, 0},
               {"steeply down", 60, 0},
               {"turned", 22, 135},
               {"up at the sky", -20, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CameraDesc cam = PlayCamera({3, 12, -30}, c.pitch, c.yaw);
    const ShadowFit fit = FitShadow(cam, kAspect, kSun, distance, 2048);
    const float ty = std::tan(cam.fovY * kDeg2Rad * 0.5f), tx = ty * kAspect;
    for (float z : {cam.zNear, distance})
      for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
          const Vec3 corner = cam.position + cam.rotation.Rotate({sx * tx * z, sy * ty * z, z});
          const Vec3 p = Clip(fit.viewProj, corner);
          EXPECT_LE(std::fabs(p.x), 1.0f + 1e-3f);
          EXPECT_LE(std::fabs(p.y), 1.0f + 1e-3f);
          EXPECT_GT(p.z, -1.0f);
          EXPECT_LT(p.z, 1.0f);
        }
    // A caster well above the view, towards the sun, still lands in the map's depth range.
    const Vec3 tower = fit.centre - kSun * (fit.radius + 60);
    EXPECT_GT(Clip(fit.viewProj, tower).z, -1.0f);
  }
  // Its size depends on the view's shape, not where it looks.
  EXPECT_FLOAT_EQ(FitShadow(PlayCamera({0, 12, 0}, 22, 0), kAspect, kSun, distance, 2048).radius,
                  FitShadow(PlayCamera({0, 12, 0}, 70, 90), kAspect, kSun, distance, 2048).radius);
}

TEST(ShadowFit, AFollowingCameraMovesTheMapByWholeTexelsOnly) {
  // A point fixed in the world keeps its place within a texel while the camera glides past it in
  // small, uneven steps: the map moves under it by whole texels or not at all.
  const Vec3 post{4.3f, 1.2f, 7.9f};
  const int size = 2048;
  float firstFrac[2] = {0, 0};
  for (int step = 0; step < 40; ++step) {
    const float s = static_cast<float>(step);
    const CameraDesc cam = PlayCamera({0.037f * s, 12, -30 + 0.113f * s});
    const ShadowFit fit = FitShadow(cam, kAspect, kSun, 70, size);
    const Vec3 p = Clip(fit.viewProj, post);
    const float tex[2] = {(p.x * 0.5f + 0.5f) * size, (p.y * 0.5f + 0.5f) * size};
    for (int a = 0; a < 2; ++a) {
      const float frac = tex[a] - std::floor(tex[a]);
      if (step == 0) firstFrac[a] = frac;
      float slid = frac - firstFrac[a];
      slid -= std::round(slid);  // 0.99 and 0.01 are neighbours
      EXPECT_NEAR(slid, 0.0f, 0.02f) << "the point slid within its texel at step " << step;
    }
  }
}

// A map that moves in strides: while the camera glides along, its matrix stays exactly the same
// for metres at a time (what does not move need not be drawn again), it always covers the view,
// and when it does move, a point fixed in the world moves by whole texels.
TEST(ShadowFit, AMapWithAStrideKeepsItsMatrixForMetresAndStillCoversTheView) {
  const float distance = 70, step = 0.5f;
  const int size = 1536;
  const Vec3 post{4.3f, 1.2f, 7.9f};
  int moves = 0;
  ShadowFit last;
  for (int i = 0; i < 120; ++i) {
    const float s = static_cast<float>(i);
    const CameraDesc cam = PlayCamera({0.11f * s, 12 + 0.01f * s, -30 + 0.27f * s}, 22, 0.5f * s);
    const ShadowFit fit = FitShadow(cam, kAspect, kSun, distance, size, 120, step);
    const float ty = std::tan(cam.fovY * kDeg2Rad * 0.5f), tx = ty * kAspect;
    for (float z : {cam.zNear, distance})
      for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
          const Vec3 p =
              Clip(fit.viewProj, cam.position + cam.rotation.Rotate({sx * tx * z, sy * ty * z, z}));
          ASSERT_LE(std::fabs(p.x), 1.0f) << "step " << i;
          ASSERT_LE(std::fabs(p.y), 1.0f) << "step " << i;
          ASSERT_GT(p.z, -1.0f) << "step " << i;
          ASSERT_LT(p.z, 1.0f) << "step " << i;
        }
    if (i > 0 && std::memcmp(fit.viewProj.m, last.viewProj.m, sizeof(Mat4::m)) != 0) {
      ++moves;
      const Vec3 a = Clip(last.viewProj, post), b = Clip(fit.viewProj, post);
      for (float d : {(b.x - a.x) * 0.5f * size, (b.y - a.y) * 0.5f * size})
        EXPECT_NEAR(d, std::round(d), 0.02f) << "moved by part of a texel at step " << i;
    }
    last = fit;
  }
  // 35 m of travel (and a turn): a handful of strides, not a move per frame.
  EXPECT_GT(moves, 0);
  EXPECT_LE(moves, 6);
  // The stride costs a quarter of the texel density at most.
  const ShadowFit plain = FitShadow(PlayCamera({0, 12, 0}), kAspect, kSun, distance, size);
  const ShadowFit strided =
      FitShadow(PlayCamera({0, 12, 0}), kAspect, kSun, distance, size, 120, step);
  EXPECT_LT(strided.texel, plain.texel * 1.26f);
}

// A map may stand in for a newer fit for a few frames only when it looks along the same light
// and still covers the view's sphere (but for the slack at its edges).
TEST(ShadowFit, AnOlderMapCoversTheViewOnlyNearWhereItWasMadeAndUnderTheSameLight) {
  const float distance = 70, step = 0.5f;
  const CameraDesc cam = PlayCamera({0, 12, -30});
  const ShadowFit made = FitShadow(cam, kAspect, kSun, distance, 1536, 120, step);
  auto fitAt = [&](Vec3 shift, Vec3 sun = kSun, float fov = 55) {
    CameraDesc c = cam;
    c.position = c.position + shift;
    c.fovY = fov;
    return FitShadow(c, kAspect, sun, distance, 1536, 120, step);
  };
  const float stride = made.radius * step;
  const struct {
    const char* what;
    ShadowFit fit;
    bool covered;
  } cases[] = {
      {"the same view", fitAt({}), true},
      {"a little along", fitAt({0.3f, 0, 0.4f}), true},
      {"two metres along (within the slack)", fitAt({1.2f, 0, 1.6f}), true},
      {"far along", fitAt({3 * stride, 0, 0}), false},
      {"another sun", fitAt({}, Vec3{-0.45f, -0.77f, 0.45f}.Normalized()), false},
      {"a slightly wider view", fitAt({}, kSun, 57), true},
      {"a much wider view", fitAt({}, kSun, 80), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShadowMapCovers(made.viewProj, c.fit, 0.05f), c.covered) << c.what;
}

// The texels a caster can write: every point of its sphere lands inside them, and they stay
// within the map (none for a caster off it).
TEST(ShadowFit, ACastersTexelsHoldItsSphereAndStayOnTheMap) {
  constexpr int kSize = 1536;
  const ShadowFit fit = FitShadow(PlayCamera({0, 12, -30}), kAspect, kSun, 70, kSize);
  const Vec3 c = fit.viewCentre;
  const struct {
    const char* what;
    Vec3 centre;
    float radius;
  } cases[] = {
      {"a walker in the middle", c, 0.9f},
      {"a plough", c + Vec3{6, 0, 4}, 3.0f},
      {"half over the edge", c + Vec3{fit.radius * 1.45f, 0, 0}, 4.0f},
      {"off the map", c + Vec3{fit.radius * 4, 0, 0}, 1.0f},
  };
  for (const auto& k : cases) {
    const TexelRect r = CastTexels(fit.viewProj, kSize, k.centre, k.radius);
    EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= kSize && r.y1 <= kSize) << k.what;
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1},
                     Vec3{0, 0, -1}, Vec3{0.6f, 0.8f, 0}, Vec3{0, -0.6f, 0.8f}}) {
      const Vec3 p = Clip(fit.viewProj, k.centre + dir * k.radius);
      const float x = (p.x + 1) * 0.5f * kSize, y = (p.y + 1) * 0.5f * kSize;
      if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;  // off the map: nothing to draw
      EXPECT_TRUE(x >= static_cast<float>(r.x0) && x < static_cast<float>(r.x1) &&
                  y >= static_cast<float>(r.y0) && y < static_cast<float>(r.y1))
          << k.what << ": a point of the sphere outside its texels";
    }
    const long across = static_cast<long>(2 * k.radius / fit.texel) + 4;
    EXPECT_LE(r.area(), across * across) << k.what << ": about the sphere's own size";
  }
  EXPECT_TRUE(CastTexels(fit.viewProj, kSize, c + Vec3{fit.radius * 4, 0, 0}, 1).empty());
}

}  // namespace
}  // namespace fp
