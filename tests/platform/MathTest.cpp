// Vector interpolation: spherical blends keep moving along the arc, also between opposite
// directions, and blend the lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Math.h"

namespace fp::test {
namespace {

// The angle in radians, whatever the lengths. Rounding can push the dot product of two unit
// vectors just past 1, where acos gives NaN, hence the clamp.
float AngleBetween(Vec3 a, Vec3 b) {
  return std::acos(std::clamp(Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f));
}

struct SlerpCase {
  const char* name;
  Vec3 a, b;
};

// Opposite directions are the hard case: a straight blend from {2,0,0} to {-6,0,0} hits the origin
// at t = 0.25, where the expected length is 3.
TEST(VectorSlerp, FollowsTheArcAndBlendsTheLengthForEveryPairOfDirections) {
  const std::vector<SlerpCase> cases = {
      {"right angle", {3, 0, 0}, {0, 0, 3}},
      {"same direction, other length", {0, 0, 2}, {0, 0, 6}},
      {"opposite, level", {0, 0, 4}, {0, 0, -4}},
      {"opposite, other lengths", {2, 0, 0}, {-6, 0, 0}},
      {"opposite, vertical", {0, 5, 0}, {0, -5, 0}},
      {"opposite, slanted", {1, 2, 3}, {-1, -2, -3}},
      {"almost opposite", {1, 0, 0}, {-1, 0, 1e-4f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float la = c.a.Length(), lb = c.b.Length();
    const float whole = AngleBetween(c.a, c.b);
    Vec3 previous = c.a;
    for (int i = 0; i <= 10; ++i) {
      const float t = static_cast<float>(i) / 10;
      SCOPED_TRACE(t);
      const Vec3 v = Slerp(c.a, c.b, t);
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
      EXPECT_NEAR(v.Length(), la + (lb - la) * t, 1e-3f) << "never through the origin";
      EXPECT_NEAR(AngleBetween(c.a, v), whole * t, 2e-3f);
      EXPECT_NEAR(AngleBetween(v, c.b), whole * (1 - t), 2e-3f);
      // Even steps along the arc: no jump anywhere.
      EXPECT_LE(AngleBetween(previous, v), whole / 10 + 2e-3f);
      previous = v;
    }
    EXPECT_NEAR((Slerp(c.a, c.b, 0) - c.a).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((Slerp(c.a, c.b, 1) - c.b).Length(), 0.0f, 1e-3f * lb);
  }
}

// Many half circles join opposite vectors; one over the top would give {0, 8, 0} here. The test
// wants the level one but leaves open to which side it swings.
TEST(VectorSlerp, OppositeLevelDirectionsTurnAboutTheVertical) {
  // A camera offset swinging to the other side stays at its height.
  const Vec3 half = Slerp(Vec3{0, 0, -8}, Vec3{0, 0, 8}, 0.5f);
  EXPECT_NEAR(half.y, 0.0f, 1e-4f);
  EXPECT_NEAR(half.Length(), 8.0f, 1e-4f);
}

TEST(VectorSlerp, ClampsTAndBlendsZeroVectorsStraight) {
  const Vec3 a{1, 0, 0}, b{0, 1, 0};
  EXPECT_NEAR((Slerp(a, b, -2) - a).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR((Slerp(a, b, 3) - b).Length(), 0.0f, 1e-5f);
  // A zero vector has no direction to turn from, so the blend is linear: a quarter of {0,0,4} is
  // {0,0,1}.
  const Vec3 fromZero = Slerp(Vec3{}, Vec3{0, 0, 4}, 0.25f);
  EXPECT_NEAR((fromZero - Vec3{0, 0, 1}).Length(), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace fp::test
