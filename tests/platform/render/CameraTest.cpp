// Headless checks of the camera maths: the game places labels and reads taps with these, so the
// left-handed conventions must hold without any GL.
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fp {
namespace {

constexpr int kW = 1280, kH = 720;

struct ProjectCase {
  const char* name;
  CameraDesc cam;
  Vec3 point;
  bool visible;
  int dx, dy;  // expected side of the screen centre: -1, 0 or +1 (dy +1 is further down)
};

int Side(float v, float centre) {
  if (std::fabs(v - centre) < 0.5f) return 0;
  return v > centre ? 1 : -1;
}

TEST(CameraTest, WorldToScreenFollowsTheLeftHandedCamera) {
  CameraDesc ahead;  // at the origin, looking along +z
  CameraDesc yawed;  // turned 90 degrees right: looks along +x, its right is -z
  yawed.rotation = Quat::Euler(0, 90, 0);
  CameraDesc topDown;  // above the origin, pitched down: world +z is up on screen
  topDown.position = {0, 10, 0};
  topDown.rotation = Quat::Euler(90, 0, 0);
  const ProjectCase cases[] = {
      {"straight ahead", ahead, {0, 0, 5}, true, 0, 0},
      {"to the right", ahead, {1, 0, 5}, true, 1, 0},
      {"to the left", ahead, {-1, 0, 5}, true, -1, 0},
      {"above", ahead, {0, 1, 5}, true, 0, -1},
      {"below", ahead, {0, -1, 5}, true, 0, 1},
      {"behind", ahead, {0, 0, -5}, false, 0, 0},
      {"on the camera plane", ahead, {3, 0, 0}, false, 0, 0},
      {"yawed: ahead is +x", yawed, {5, 0, 0}, true, 0, 0},
      {"yawed: right is -z", yawed, {5, 0, -1}, true, 1, 0},
      {"yawed: +z is behind", yawed, {-5, 0, 0}, false, 0, 0},
      {"top-down: below is centre", topDown, {0, 0, 0}, true, 0, 0},
      {"top-down: +z is up", topDown, {0, 0, 2}, true, 0, -1},
      {"top-down: +x is right", topDown, {2, 0, 0}, true, 1, 0},
  };
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    float x = -1, y = -1;
    ASSERT_EQ(WorldToScreen(c.cam, c.point, kW, kH, x, y), c.visible);
    if (!c.visible) continue;
    EXPECT_EQ(Side(x, kW / 2.0f), c.dx) << x;
    EXPECT_EQ(Side(y, kH / 2.0f), c.dy) << y;
  }
}

TEST(CameraTest, EdgeOfTheVerticalFieldOfViewLandsOnTheScreenEdge) {
  CameraDesc cam;
  cam.fovY = 60;
  float z = 10, half = z * std::tan(30 * kDeg2Rad);
  float x = 0, y = 0;
  ASSERT_TRUE(WorldToScreen(cam, {0, half, z}, kW, kH, x, y));
  EXPECT_NEAR(y, 0.0f, 0.5f);
  // The horizontal extent widens with the aspect ratio.
  ASSERT_TRUE(WorldToScreen(cam, {half * kW / kH, 0, z}, kW, kH, x, y));
  EXPECT_NEAR(x, static_cast<float>(kW), 0.5f);
}

TEST(CameraTest, ViewProjectionMapsNearAndFarToTheDepthRange) {
  CameraDesc cam;
  cam.position = {3, 2, -4};
  cam.rotation = Quat::Euler(20, 35, 0);
  cam.zNear = 0.5f;
  cam.zFar = 200;
  Mat4 vp = ViewProjection(cam, 16.0f / 9.0f);
  auto ndcDepth = [&](float dist) {
    Vec3 p = cam.position + cam.rotation.Rotate({0, 0, dist});
    float z = vp.at(2, 0) * p.x + vp.at(2, 1) * p.y + vp.at(2, 2) * p.z + vp.at(2, 3);
    float w = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
    return z / w;
  };
  EXPECT_NEAR(ndcDepth(cam.zNear), -1.0f, 1e-4f);
  EXPECT_NEAR(ndcDepth(cam.zFar), 1.0f, 1e-3f);
  EXPECT_LT(ndcDepth(10), ndcDepth(20));  // further is deeper
}

TEST(CameraTest, ScreenToRayRetracesWorldToScreen) {
  CameraDesc cam;
  cam.position = {-2, 6, -9};
  cam.rotation = Quat::LookRotation(Vec3{0, 0, 0} - cam.position);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, 1, 2}, Vec3{-4, 0, 5}}) {
    float x = 0, y = 0;
    ASSERT_TRUE(WorldToScreen(cam, p, kW, kH, x, y));
    Ray r = ScreenToRay(cam, x, y, kW, kH);
    Vec3 toPoint = (p - r.origin).Normalized();
    EXPECT_NEAR(Dot(r.direction, toPoint), 1.0f, 1e-5f) << ToString(p);
    EXPECT_NEAR(r.direction.Length(), 1.0f, 1e-5f);
  }
}

// The sky shows only where a ray of the view rises: with a 60-degree field of view the top of
// the screen looks 30 degrees above the camera's axis, whatever the aspect.
TEST(CameraTest, TheViewLooksAboveTheHorizonWhileAnyOfItsRaysRise) {
  const struct {
    float pitchDown, yaw, roll;
    bool above;
  } cases[] = {{-20, 0, 0, true},  {0, 0, 0, true},   {25, 40, 0, true},
               {35, 40, 0, false}, {90, 0, 0, false}, {35, 0, 30, true}};
  for (const auto& c : cases) {
    CameraDesc cam;
    cam.position = {3, 40, -7};
    cam.rotation = Quat::Euler(c.pitchDown, c.yaw, c.roll);
    EXPECT_EQ(LooksAboveHorizon(ViewProjection(cam, 16.0f / 9.0f), cam.position), c.above)
        << c.pitchDown << " down, " << c.yaw << " round, " << c.roll << " rolled";
  }
}

}  // namespace
}  // namespace fp
