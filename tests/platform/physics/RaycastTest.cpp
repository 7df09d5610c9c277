// Raycasts: layer masks, distances, triggers, disabled colliders, rays from inside, scaled and
// rotated shapes.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace fp {
namespace {

// Bullet's ray against a convex shape stops within a few millimetres of the surface.
constexpr float kEps = 5e-3f;
constexpr std::uint32_t kAll = ~0u;
// Mask that selects a single layer. The literal is unsigned so that layer 31 shifts into the top
// bit without signed overflow; the layer has to stay within 0 to 31, because shifting by 32 or
// more is undefined.
constexpr std::uint32_t Bit(int layer) {
  return 1u << layer;
}

// A corridor along +z: unit-thick walls (size 4 x 4 x 1) are placed across it at given z.
class Raycasts : public ::testing::Test {
 protected:
  // The wall is 1 thick in z and centred on the given z, so its near face lies half a unit closer
  // to the origin: Wall(10) is hit at 9.5.
  ColliderId Wall(float z, int layer = 0, bool trigger = false) {
    ColliderDesc d;
    d.shape.size = {4, 4, 1};
    d.layer = layer;
    d.isTrigger = trigger;
    ColliderId id = world.Add(d);
    world.SetTransform(id, {0, 0, z}, Quat{}, Vec3::One());
    return id;
  }
  std::optional<RayHit> Forward(float maxDistance, std::uint32_t mask = kAll) const {
    return world.Raycast({0, 0, 0}, {0, 0, 1}, maxDistance, mask);
  }
  PhysicsWorld world;
};

TEST_F(Raycasts, HitsNearFaceWithPointNormalAndDistance) {
  ColliderId w = Wall(10);
  auto hit = Forward(100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, w);
  EXPECT_NEAR(hit->distance, 9.5f, kEps);
  EXPECT_NEAR(hit->point.z, 9.5f, kEps);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, 0.0f, 1e-3f);
}

TEST_F(Raycasts, ReturnsUserPointerOfHitCollider) {
  int tag = 0;
  ColliderDesc d;
  d.user = &tag;
  ColliderId id = world.Add(d);
  world.SetTransform(id, {0, 0, 5}, Quat{}, Vec3::One());
  auto hit = Forward(100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->user, &tag);
}

TEST_F(Raycasts, MaskExcludingNearLayerHitsTheFarWall) {
  Wall(10, 1);
  ColliderId far = Wall(20, 2);
  auto hit = Forward(100, Bit(2));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, far);
  EXPECT_NEAR(hit->distance, 19.5f, kEps);
  EXPECT_FALSE(Forward(100, Bit(3)));
  EXPECT_FALSE(Forward(100, 0));
}

TEST_F(Raycasts, HighestLayerBitIsHonoured) {
  ColliderId w = Wall(10, 31);
  EXPECT_FALSE(Forward(100, ~Bit(31)));
  auto hit = Forward(100, Bit(31));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, w);
}

TEST_F(Raycasts, MaxDistanceShortOfTargetMisses) {
  Wall(10);
  EXPECT_FALSE(Forward(9.4f));
  EXPECT_TRUE(Forward(9.6f));
}

TEST_F(Raycasts, DirectionIsNormalisedAndZeroDirectionHitsNothing) {
  Wall(10);
  // The direction has length 50, yet maxDistance and the reported distance must stay in world
  // units: the hit is at 9.5, not at 9.5 / 50 = 0.19 direction lengths.
  auto hit = world.Raycast({}, {0, 0, 50}, 100, kAll);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 9.5f, kEps);
  EXPECT_FALSE(world.Raycast({}, {}, 100, kAll));
  // Starts with one stale entry, so an empty result proves that RaycastAll clears the vector even
  // when a zero direction gives it nothing to cast.
  std::vector<RayHit> hits{RayHit{}};
  world.RaycastAll({}, {}, 100, kAll, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(Raycasts, TriggerIsHitOnlyWhenItsLayerIsInTheMask) {
  ColliderId zone = Wall(5, 4, true);
  ColliderId solid = Wall(10, 0);
  auto hit = Forward(100, Bit(0) | Bit(4));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, zone);
  hit = Forward(100, Bit(0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, solid);
}

TEST_F(Raycasts, DisabledColliderIsNotHitUntilEnabledAgain) {
  ColliderId nearWall = Wall(5);
  ColliderId farWall = Wall(10);
  world.SetEnabled(nearWall, false);
  ASSERT_TRUE(Forward(100));
  EXPECT_EQ(Forward(100)->collider, farWall);
  world.SetEnabled(nearWall, true);
  EXPECT_EQ(Forward(100)->collider, nearWall);
  world.Remove(nearWall);
  EXPECT_EQ(Forward(100)->collider, farWall);
}

TEST_F(Raycasts, RayStartingInsideABoxDoesNotHitIt) {
  Wall(0);  // the origin is inside this one
  ColliderId next = Wall(10);
  auto hit = Forward(100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, next);
  std::vector<RayHit> hits;
  world.RaycastAll({}, {0, 0, 1}, 100, kAll, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider, next);
}

TEST_F(Raycasts, RayStartingInsideARoundOrTurnedShapeDoesNotHitIt) {
  ColliderDesc d;
  d.shape.kind = ShapeKind::Sphere;
  d.shape.radius = 2;
  ColliderId sphere = world.Add(d);
  EXPECT_FALSE(Forward(100));
  world.Remove(sphere);

  // The capsule lies along z (direction 2) with a full length of 6 around z = 1, so it spans z =
  // -2 to 4 and holds the origin. The ray leaves through the far cap, and that crossing must not
  // count as a hit.
  d.shape.kind = ShapeKind::Capsule;
  d.shape.radius = 0.5f;
  d.shape.height = 6;
  d.shape.direction = 2;
  ColliderId capsule = world.Add(d);
  world.SetTransform(capsule, {0, 0, 1}, Quat{}, Vec3::One());
  EXPECT_FALSE(Forward(100));
  world.Remove(capsule);

  d.shape.kind = ShapeKind::Box;
  d.shape.size = {1, 1, 6};
  ColliderId box = world.Add(d);
  world.SetTransform(box, {}, Quat::Euler(30, 45, 10), {1, 2, 1});
  EXPECT_FALSE(Forward(100));
  // From outside the same box is hit.
  EXPECT_TRUE(world.Raycast({0, 0, -20}, {0, 0, 1}, 100, kAll));
}

TEST_F(Raycasts, RaycastAllIsNearestFirstWhateverTheCreationOrder) {
  // Created far, near, middle, so neither creation order nor its reverse matches the expected a,
  // b, c. The middle wall is a trigger and is listed like the others.
  ColliderId c = Wall(30);
  ColliderId a = Wall(10);
  ColliderId b = Wall(20, 0, true);
  std::vector<RayHit> hits;
  world.RaycastAll({}, {0, 0, 1}, 100, kAll, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, a);
  EXPECT_EQ(hits[1].collider, b);
  EXPECT_EQ(hits[2].collider, c);
  EXPECT_NEAR(hits[0].distance, 9.5f, kEps);
  EXPECT_NEAR(hits[1].distance, 19.5f, kEps);
  EXPECT_NEAR(hits[2].distance, 29.5f, kEps);
  // Cut short by distance and mask like the single raycast.
  world.RaycastAll({}, {0, 0, 1}, 25, kAll, hits);
  // A reach of 25 keeps the faces at 9.5 and 19.5 and drops the one at 29.5. The vector still held
  // three hits, so a size of 2 also shows that old results are replaced, not added to.
  EXPECT_EQ(hits.size(), 2u);
}

TEST_F(Raycasts, MovedColliderIsHitWhereItNowIs) {
  ColliderId w = Wall(10);
  world.SetTransform(w, {0, 0, 50}, Quat{}, Vec3::One());
  auto hit = Forward(100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 49.5f, kEps);
  world.SetTransform(w, {30, 0, 10}, Quat{}, Vec3::One());
  EXPECT_FALSE(Forward(100));
  // A ray that never crosses its old bounds still finds it.
  hit = world.Raycast({30, 0, 0}, {0, 0, 1}, 100, kAll);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, w);
}

TEST_F(Raycasts, DisabledColliderMovedWhileDisabledIsHitAtItsNewPlace) {
  ColliderId w = Wall(10);
  world.SetEnabled(w, false);
  // The move happens while the collider is out of play and has to be remembered: once enabled, its
  // face is at 40 - 0.5 = 39.5, not at the old 9.5.
  world.SetTransform(w, {0, 0, 40}, Quat{}, Vec3::One());
  world.SetEnabled(w, true);
  auto hit = Forward(100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 39.5f, kEps);
}

// Shapes under the object's scale and rotation, probed by rays from outside.
struct ShapeProbe {
  const char* name;
  ShapeDesc shape;
  Quat rot;
  Vec3 scale;
  Vec3 origin;  // ray start; every ray points back towards the world origin along one axis
  Vec3 dir;
  float expected;  // distance to the surface, or < 0 for a miss
};

class ScaledShapes : public ::testing::TestWithParam<ShapeProbe> {};

TEST_P(ScaledShapes, SurfaceIsWhereScaleAndRotationPutIt) {
  const ShapeProbe& p = GetParam();
  PhysicsWorld world;
  ColliderDesc d;
  d.shape = p.shape;
  ColliderId id = world.Add(d);
  world.SetTransform(id, {}, p.rot, p.scale);
  auto hit = world.Raycast(p.origin, p.dir, 100, kAll);
  if (p.expected < 0) {
    // The message is evaluated only when the expectation fails, which means hit holds a value and
    // can be dereferenced.
    EXPECT_FALSE(hit) << "hit at " << hit->distance;
  } else {
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, p.expected, kEps);
  }
}

ShapeDesc BoxShape(Vec3 size, Vec3 center = {}) {
  ShapeDesc s;
  s.size = size;
  s.center = center;
  return s;
}
ShapeDesc SphereShape(float r, Vec3 center = {}) {
  ShapeDesc s;
  s.kind = ShapeKind::Sphere;
  s.radius = r;
  s.center = center;
  return s;
}
// h is the full length, caps included: radius 0.5 and height 4 reach 2 from the centre, not 2.5.
// axis is 0 for x, 1 for y, 2 for z.
ShapeDesc CapsuleShape(float r, float h, int axis) {
  ShapeDesc s;
  s.kind = ShapeKind::Capsule;
  s.radius = r;
  s.height = h;
  s.direction = axis;
  return s;
}

// Each start is 10 from the world origin and goes with the direction that leads back to it, so a
// shape centred there is expected at 10 minus its extent on that side: a unit box scaled by 4
// gives 10 - 2 = 8.
const Vec3 kFromLeft{-10, 0, 0}, kRight{1, 0, 0};
const Vec3 kFromAbove{0, 10, 0}, kDown{0, -1, 0};
const Vec3 kFromBack{0, 0, -10}, kForward{0, 0, 1};
const Quat kYaw90 = Quat::AngleAxis(90, Vec3::Up());  // turns +z towards +x
// Half the diagonal of a unit square, about 0.707: how far a unit box turned by 45 degrees
// reaches, so the ray meets its edge at about 9.293.
const float kHalfDiag = std::sqrt(2.0f) * 0.5f;

// The expected distances follow from the scale rules. A box scales per axis by absolute value. A
// sphere's radius grows by the largest absolute component: 0.5 * 3 = 1.5, hit at 8.5. A capsule's
// length grows by the scale along its axis (2 * 3 = 6, hit at 7) and its radius by the larger of
// the other two (0.5 * 3 = 1.5, hit at 8.5). A shape's centre is scaled first, then rotated.
const ShapeProbe kProbes[] = {
    {"BoxSizeScalesPerAxis", BoxShape({1, 1, 1}), {}, {4, 1, 1}, kFromLeft, kRight, 8},
    {"NegativeScaleActsLikeItsSize", BoxShape({1, 1, 1}), {}, {-4, 1, 1}, kFromLeft, kRight, 8},
    {"BoxScaleLeavesOtherAxesAlone", BoxShape({1, 1, 1}), {}, {4, 1, 1}, kFromAbove, kDown, 9.5f},
    {"BoxTurnedPresentsItsEdge", BoxShape({1, 1, 1}), Quat::AngleAxis(45, Vec3::Up()), Vec3::One(),
     kFromLeft, kRight, 10 - kHalfDiag},
    {"TurnedBoxSwapsItsLongAxis", BoxShape({4, 1, 1}), kYaw90, Vec3::One(), kFromBack, kForward, 8},
    {"CenterIsScaled",
     BoxShape({1, 1, 1}, {1, 0, 0}),
     {},
     {3, 1, 1},
     kFromLeft,
     kRight,
     10 + 3 - 1.5f},
    // Centre (0, 0, 1) scaled by 2 is (0, 0, 2); turned 90 degrees about y it lands on x = 2,
    // where a sphere of radius 0.5 * 2 waits.
    {"CenterIsScaledThenRotated",
     SphereShape(0.5f, {0, 0, 1}),
     kYaw90,
     {2, 2, 2},
     {2, 10, 0},
     kDown,
     9},
    {"CenterRotatedAwayLeavesTheOriginEmpty",
     SphereShape(0.5f, {0, 0, 1}),
     kYaw90,
     {2, 2, 2},
     kFromAbove,
     kDown,
     -1},
    {"SphereRadiusTakesLargestAbsScale",
     SphereShape(0.5f),
     {},
     {1, -3, 2},
     kFromLeft,
     kRight,
     8.5f},
    {"CapsuleHeightScalesAlongItsAxis",
     CapsuleShape(0.5f, 2, 1),
     {},
     {1, 3, 1},
     kFromAbove,
     kDown,
     7},
    {"CapsuleRadiusTakesLargerAcrossScale",
     CapsuleShape(0.5f, 4, 1),
     {},
     {2, 1, 3},
     kFromLeft,
     kRight,
     8.5f},
    {"CapsuleAlongZ", CapsuleShape(0.5f, 4, 2), {}, Vec3::One(), kFromBack, kForward, 8},
    {"CapsuleAlongZIsThinAcross",
     CapsuleShape(0.5f, 4, 2),
     {},
     Vec3::One(),
     kFromLeft,
     kRight,
     9.5f},
    {"CapsuleShorterThanItsWidthIsASphere",
     CapsuleShape(1, 0.5f, 1),
     {},
     Vec3::One(),
     kFromAbove,
     kDown,
     9},
    {"TurnedCapsuleLiesAlongX", CapsuleShape(0.5f, 4, 2), kYaw90, Vec3::One(), kFromLeft, kRight,
     8},
};

INSTANTIATE_TEST_SUITE_P(Raycasts, ScaledShapes, ::testing::ValuesIn(kProbes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fp
