// Keeping the player in sight: which boxes hide the player from the camera, and how an occluder's
// fade eases in and out.
#include "platform/render/Occluder.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

// Small tables and loops drive three free functions that share no state: one turns an item's shape
// and matrix into world bounds, one judges whether such bounds hide the focus, and one steps a
// fade by a frame's time. Expected boxes are written as a centre and full size, from which the two
// corners are worked out half a size either way.
Bounds Box(Vec3 centre, Vec3 size) {
  return {centre - size * 0.5f, centre + size * 0.5f};
}

TEST(Occluder, WorldBoundsFollowTheItemsScaleTurnAndShape) {
  const struct {
    const char* what;
    Primitive kind;
    Mat4 model;
    // Worked by hand: a quarter turn about y swaps the x and z extents, so {2, 1, 6} becomes {6,
    // 1, 2}, and the cone spans y 1 to 1 + 3 = 4.
    Bounds want;
  } cases[] = {
      {"a scaled box", Primitive::Box, Mat4::TRS({1, 2, 3}, Quat::Identity(), {2, 4, 6}),
       Box({1, 2, 3}, {2, 4, 6})},
      {"a box turned a quarter", Primitive::Box,
       Mat4::TRS({0, 0, 0}, Quat::Euler(0, 90, 0), {2, 1, 6}), Box({0, 0, 0}, {6, 1, 2})},
      {"a cone stands on its base",
       Primitive::Cone,
       Mat4::TRS({0, 1, 0}, Quat::Identity(), {2, 3, 2}),
       {{-1, 1, -1}, {1, 4, 1}}},
      {"a cylinder is two high",
       Primitive::Cylinder,
       Mat4::TRS({}, Quat::Identity(), {1, 1, 1}),
       {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bounds b = WorldBounds(c.kind, c.model);
    for (int i = 0; i < 3; ++i) {
      // Indexing from x on to y and z needs the three floats to lie side by side in Vec3.
      const float* got[2] = {&b.min.x, &b.max.x};
      const float* want[2] = {&c.want.min.x, &c.want.max.x};
      EXPECT_NEAR(got[0][i], want[0][i], 1e-4f);
      EXPECT_NEAR(got[1][i], want[1][i], 1e-4f);
    }
  }
}

TEST(Occluder, OnlyWhatStandsBetweenTheCameraAndThePlayerHidesThem) {
  // The play camera behind and above the player, who stands at the origin (pivot 2.75 up).
  FocusView view;
  // The line to the focus falls 9.5 over 19, so at z -6 it is 5.75 up: the wall topped at 6 cuts
  // it, the one topped at 2 does not.
  view.eye = {0, 12.25f, -19};
  view.focus = {0, 2.75f, 0};
  // The body counts as well as the focus: at z -3 the focus line passes 4.25 up, above the 3 high
  // tree, but the line to the feet is near 1.9.
  view.height = 1.8f;
  const struct {
    const char* what;
    Bounds box;
    bool hides;
  } cases[] = {
      {"a roof over the player, seen from behind", Box({0, 4.5f, -0.5f}, {6, 0.6f, 6}), true},
      {"a wall between them", Box({0, 3, -6}, {8, 6, 0.4f}), true},
      {"a low wall the camera looks over", Box({0, 1, -6}, {8, 2, 0.4f}), false},
      {"a tree in front of the player's feet", Box({0, 1.5f, -3}, {1, 3, 1}), true},
      {"a building beyond the player", Box({0, 3, 8}, {8, 6, 6}), false},
      {"a shed to one side", Box({7, 2, -3}, {4, 4, 4}), false},
      {"the ground under the player", Box({0, -0.5f, 0}, {100, 1, 100}), false},
      {"a volume round the player", Box({0, 2, 0}, {4, 4, 4}), false},
      {"a volume round the camera", Box({0, 12, -19}, {3, 3, 3}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HidesFocus(c.box, view), c.hides);
  }
}

TEST(Occluder, TheFadeEasesOutAndBackOverAShortTimeAndStaysWithinItsRange) {
  const float dt = 1.0f / 60;
  float fade = 0;
  int frames = 0;
  // The cap of 600 frames, ten seconds here, ends the loop if the fade stalls; the timing check
  // then fails.
  for (; fade < kOccluderFade && frames < 600; ++frames) {
    float before = fade;
    fade = StepFade(fade, true, dt);
    ASSERT_GT(fade, before) << "rises every frame while hiding";
  }
  EXPECT_NEAR(frames * dt, kOccluderFadeSeconds, 2 * dt) << "not a pop, nor a long wait";
  EXPECT_FLOAT_EQ(StepFade(fade, true, dt), kOccluderFade) << "stays at its most";
  EXPECT_LT(kOccluderFade, 1.0f) << "an occluder still shows faintly";
  frames = 0;
  for (; fade > 0 && frames < 600; ++frames) fade = StepFade(fade, false, dt);
  EXPECT_NEAR(frames * dt, kOccluderFadeSeconds, 2 * dt);
  EXPECT_EQ(StepFade(0, false, dt), 0.0f);
  EXPECT_EQ(StepFade(0.3f, false, 10.0f), 0.0f) << "a long frame lands at the end, not beyond";
}

}  // namespace
}  // namespace fp
