// The capsule mover that carries the player and the walking customers.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace fp {
namespace {

constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;
const std::function<bool(ColliderId)> kEverything;

// A wall across +x: its face towards the capsule is the plane x = 2.
class Mover : public ::testing::Test {
 protected:
  ColliderId AddWall(float thickness, bool trigger = false) {
    ColliderDesc d;
    d.shape.size = {thickness, 4, 40};
    d.isTrigger = trigger;
    ColliderId id = world.Add(d);
    world.SetTransform(id, {2 + thickness * 0.5f, 0, 0}, Quat{}, Vec3::One());
    return id;
  }
  Vec3 Move(Vec3 delta, const std::function<bool(ColliderId)>& blocks = kEverything) const {
    return world.MoveCapsule({}, kRadius, kHeight, delta, blocks);
  }
  // Where the capsule's centre should stop in front of the wall.
  static constexpr float kStopX = 2 - kRadius - kMoverSkinWidth;
  PhysicsWorld world;
};

TEST_F(Mover, MovesFreelyWhenNothingIsInTheWay) {
  AddWall(1);
  Vec3 end = Move({-3, 0.5f, 2});
  EXPECT_NEAR(end.x, -3, 1e-4f);
  EXPECT_NEAR(end.y, 0.5f, 1e-4f);
  EXPECT_NEAR(end.z, 2, 1e-4f);
}

TEST_F(Mover, StopsShortOfAWallHeadOn) {
  AddWall(1);
  Vec3 end = Move({5, 0, 0});
  EXPECT_NEAR(end.x, kStopX, 5e-3f);
  EXPECT_NEAR(end.z, 0, 1e-3f);
}

TEST_F(Mover, MovingDiagonallyIntoAWallKeepsTheTangentialComponent) {
  AddWall(1);
  Vec3 end = Move({4, 0, 3});
  EXPECT_NEAR(end.x, kStopX, 5e-3f);
  EXPECT_NEAR(end.z, 3, 1e-2f);
  EXPECT_NEAR(end.y, 0, 1e-3f);
}

TEST_F(Mover, KeepsSlidingWhenStartingAgainstTheWall) {
  AddWall(1);
  Vec3 start = world.MoveCapsule({}, kRadius, kHeight, {5, 0, 0}, kEverything);
  Vec3 end = world.MoveCapsule(start, kRadius, kHeight, {1, 0, 2}, kEverything);
  EXPECT_NEAR(end.x, kStopX, 5e-3f);
  EXPECT_NEAR(end.z, 2, 1e-2f);
  // And it can always step back out.
  Vec3 back = world.MoveCapsule(end, kRadius, kHeight, {-1, 0, 0}, kEverything);
  EXPECT_NEAR(back.x, end.x - 1, 1e-3f);
}

TEST_F(Mover, SlidesIntoACornerAndStopsThere) {
  AddWall(1);
  ColliderDesc d;
  d.shape.size = {40, 4, 1};  // second wall across +z, face at z = 2
  ColliderId id = world.Add(d);
  world.SetTransform(id, {0, 0, 2.5f}, Quat{}, Vec3::One());
  Vec3 end = Move({5, 0, 6});
  EXPECT_NEAR(end.x, kStopX, 1e-2f);
  EXPECT_NEAR(end.z, kStopX, 1e-2f);
}

TEST_F(Mover, PassesThroughCollidersItsFilterRejects) {
  ColliderId wall = AddWall(1);
  Vec3 end = Move({5, 0, 0}, [wall](ColliderId id) { return id != wall; });
  EXPECT_NEAR(end.x, 5, 1e-4f);
  // A filter that accepts it blocks as usual.
  end = Move({5, 0, 0}, [wall](ColliderId id) { return id == wall; });
  EXPECT_NEAR(end.x, kStopX, 5e-3f);
}

TEST_F(Mover, PassesThroughTriggersAndDisabledColliders) {
  AddWall(1, true);
  EXPECT_NEAR(Move({5, 0, 0}).x, 5, 1e-4f);
  PhysicsWorld& w = world;
  ColliderId solid = AddWall(1);
  w.SetEnabled(solid, false);
  EXPECT_NEAR(Move({5, 0, 0}).x, 5, 1e-4f);
  w.SetEnabled(solid, true);
  EXPECT_NEAR(Move({5, 0, 0}).x, kStopX, 5e-3f);
}

TEST_F(Mover, DoesNotPassThroughAThinWallAtHighSpeed) {
  AddWall(0.02f);
  Vec3 end = Move({60, 0, 0});
  EXPECT_NEAR(end.x, kStopX, 5e-3f);
  end = Move({60, 0, 1});
  EXPECT_LT(end.x, 2 - kRadius);
}

TEST_F(Mover, CapsuleHeightReachesOverhangs) {
  // A beam at chest height: the 1.8 m capsule runs into it, a 0.8 m one ducks under.
  ColliderDesc d;
  d.shape.size = {1, 1, 40};
  ColliderId id = world.Add(d);
  world.SetTransform(id, {2.5f, 0.95f, 0}, Quat{}, Vec3::One());  // bottom face at y = 0.45
  EXPECT_NEAR(world.MoveCapsule({}, kRadius, kHeight, {5, 0, 0}, kEverything).x, kStopX, 5e-3f);
  EXPECT_NEAR(world.MoveCapsule({}, kRadius, 0.8f, {5, 0, 0}, kEverything).x, 5, 1e-4f);
}

}  // namespace
}  // namespace fp
