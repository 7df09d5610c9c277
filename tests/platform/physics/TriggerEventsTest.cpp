// Trigger events as the scene layer sees them, tick by tick.
//
// Each case is a small scene (by index: 0, 1, 2, ... in creation order) and a script of ticks.
// Before a tick the script may move, disable, enable, remove or re-add colliders; after it the
// tick's events must equal the expected list exactly, in order.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fp {
namespace {

using K = TriggerEventKind;

// One collider of a scene. Body 0 is static scenery; two colliders can pair only if their body ids
// differ and at least one is a trigger.
struct Thing {
  ShapeKind kind;
  Vec3 pos;
  bool trigger;
  std::uint32_t body;
  int layer = 0;
};

enum class Op { Move, Disable, Enable, Remove, ReAdd, SetTrigger, SetBody };
// One scripted change to the collider at index who. pos is read by Move and ReAdd, value by
// SetTrigger (nonzero means trigger) and SetBody. Rows fill fields by position, so a SetBody row
// has to spell out a pos, which goes unused, to reach value.
struct Action {
  Op op;
  int who;
  Vec3 pos{};
  std::uint32_t value = 0;
};
struct Expect {
  K kind;
  int a, b;  // indices into the scene
};
struct Tick {
  std::vector<Action> before;
  std::vector<Expect> events;
};
struct TriggerCase {
  std::string name;
  std::vector<Thing> scene;
  std::vector<Tick> ticks;
};

// Unit box (size 2) or sphere (radius 0.5) as a collider description.
ColliderDesc Describe(const Thing& t) {
  // Size and radius are both filled in and kind decides which one counts. The box reaches 1 from
  // its centre and the sphere 0.5, so along x they overlap while their centres are less than 1.5
  // apart.
  ColliderDesc d;
  d.shape.kind = t.kind;
  d.shape.size = {2, 2, 2};
  d.shape.radius = 0.5f;
  d.isTrigger = t.trigger;
  d.bodyId = t.body;
  d.layer = t.layer;
  return d;
}

const Vec3 kFar{10, 0, 0};
// A sphere of radius 0.5 at x = 1.5 touches a size-2 box at the origin without penetrating.
const Vec3 kTouching{1.5f, 0, 0};
// The sphere spans x = 0 to 1, within the box at the origin. It also overlaps a second sphere at
// the origin, since 0.5 is less than the summed radii of 1.
const Vec3 kInside{0.5f, 0, 0};

// For failure messages. Prints the collider ids from the events, not the scene indices used in the
// tables.
std::string Show(const std::vector<TriggerEvent>& events) {
  std::string s;
  for (const TriggerEvent& e : events) {
    const char* k = e.kind == K::Enter ? "Enter" : e.kind == K::Stay ? "Stay" : "Exit";
    s += std::string(k) + "(" + std::to_string(e.a) + "," + std::to_string(e.b) + ") ";
  }
  return s.empty() ? "(none)" : s;
}

class TriggerEvents : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerEvents, FollowTheScript) {
  const TriggerCase& tc = GetParam();
  PhysicsWorld world;
  std::vector<ColliderId> ids;
  auto place = [&](int i, Vec3 pos) { world.SetTransform(ids[i], pos, Quat{}, Vec3::One()); };
  for (std::size_t i = 0; i < tc.scene.size(); ++i) {
    // Colliders are added in table order because the order of creation decides which one of a pair
    // is a and which is b.
    ids.push_back(world.Add(Describe(tc.scene[i])));
    place(static_cast<int>(i), tc.scene[i].pos);
  }
  std::vector<TriggerEvent> events;
  for (std::size_t t = 0; t < tc.ticks.size(); ++t) {
    for (const Action& act : tc.ticks[t].before) {
      switch (act.op) {
        case Op::Move:
          place(act.who, act.pos);
          break;
        case Op::Disable:
          world.SetEnabled(ids[act.who], false);
          break;
        case Op::Enable:
          world.SetEnabled(ids[act.who], true);
          break;
        case Op::Remove:
          world.Remove(ids[act.who]);
          break;
        case Op::ReAdd:
          // The new id takes over the scene index, so later actions and expectations mean the new
          // collider. It is built from the scene entry again, so an earlier SetTrigger or SetBody
          // on the old one does not carry over.
          ids[act.who] = world.Add(Describe(tc.scene[act.who]));
          place(act.who, act.pos);
          break;
        case Op::SetTrigger:
          world.SetTrigger(ids[act.who], act.value != 0);
          break;
        case Op::SetBody:
          world.SetBody(ids[act.who], act.value);
          break;
      }
    }
    events.clear();
    world.Step(events);
    std::vector<TriggerEvent> want;
    for (const Expect& e : tc.ticks[t].events) want.push_back({e.kind, ids[e.a], ids[e.b]});
    // Compares kind, ids and order. A mismatch does not end the test, so later ticks still run and
    // report too.
    EXPECT_EQ(events, want) << "tick " << t << ": got " << Show(events) << ", want " << Show(want);
  }
}

const Vec3 O{0, 0, 0};
constexpr auto Box = ShapeKind::Box;
constexpr auto Ball = ShapeKind::Sphere;

// Scene used by several cases: a static trigger zone (0) and a body's solid sphere (1).
const std::vector<Thing> kZoneAndWalker = {{Box, O, true, 0}, {Ball, kFar, false, 7}};

// Each tick pairs the changes made before Step with the events expected from it. A new overlap
// sends Enter and Stay in the same tick; its end sends Exit alone. Disabling or removing a
// collider drops its pairs without an Exit, while a change of trigger flag or body that ends a
// pairing does send one. In the last case walker 3 jumps from zone 0 to zone 4, giving Exit(0,3)
// and then Enter(3,4): the pair is sorted by creation, so the walker comes first in the second
// event.
const TriggerCase kCases[] = {
    {"StaticTriggerOverStaticBoxSendsNothing",
     {{Box, O, true, 0}, {Box, kInside, false, 0}},
     {{{}, {}}, {{}, {}}}},
    {"BodyEntersStaysThreeTicksAndExitsOnce",
     kZoneAndWalker,
     {{{}, {}},
      {{{Op::Move, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{}, {{K::Stay, 0, 1}}},
      {{}, {{K::Stay, 0, 1}}},
      {{{Op::Move, 1, kFar}}, {{K::Exit, 0, 1}}},
      {{}, {}}}},
    {"ExitIsSentTheFirstTickAfterSeparatingToTouching",
     kZoneAndWalker,
     {{{{Op::Move, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{{Op::Move, 1, kTouching}}, {{K::Exit, 0, 1}}},
      {{}, {}}}},
    {"TouchingWithoutPenetratingIsNotAnOverlap",
     {{Box, O, true, 0}, {Ball, kTouching, false, 7}},
     {{{}, {}}, {{}, {}}}},
    {"BodyTriggerOverStaticSceneryPairs",
     {{Box, O, false, 0}, {Ball, kInside, true, 7}},
     {{{}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"TwoTriggersOnDifferentBodiesPair",
     {{Ball, O, true, 3}, {Ball, kInside, true, 4}},
     {{{}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}, {{}, {{K::Stay, 0, 1}}}}},
    {"StaticTriggerAndBodyTriggerPair",
     {{Box, O, true, 0}, {Ball, kInside, true, 4}},
     {{{}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"SolidBodiesWithoutTriggerSendNothing",
     {{Box, O, false, 0}, {Ball, kInside, false, 4}, {Ball, kInside, false, 5}},
     {{{}, {}}}},
    {"SameBodyNeverPairsButAnotherBodyDoes",
     {{Box, O, true, 9}, {Ball, kInside, false, 9}, {Ball, kInside, false, 2}},
     {{{}, {{K::Enter, 0, 2}, {K::Stay, 0, 2}}}}},
    {"LayersDoNotMatterForTriggers",
     {{Box, O, true, 0, 5}, {Ball, kInside, false, 7, 30}},
     {{{}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"ColliderDisabledInsideSendsNoExitAndEntersAgainWhenEnabled",
     kZoneAndWalker,
     {{{{Op::Move, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{{Op::Disable, 1}}, {}},
      {{}, {}},
      {{{Op::Enable, 1}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{}, {{K::Stay, 0, 1}}}}},
    {"TriggerDisabledInsideSendsNoExit",
     kZoneAndWalker,
     {{{{Op::Move, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{{Op::Disable, 0}, {Op::Move, 1, kFar}}, {}},
      {{{Op::Enable, 0}}, {}}}},
    {"DisabledAndEnabledBetweenTicksEntersAgain",
     kZoneAndWalker,
     {{{{Op::Move, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{{Op::Disable, 1}, {Op::Enable, 1}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"ColliderRemovedInsideSendsNoExitAndEntersAgainWhenReAdded",
     kZoneAndWalker,
     {{{{Op::Move, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{{Op::Remove, 1}}, {}},
      {{{Op::ReAdd, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"TriggerTurnedSolidInsideSendsExit",
     kZoneAndWalker,
     {{{{Op::Move, 1, kInside}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{{Op::SetTrigger, 0, O, 0}}, {{K::Exit, 0, 1}}},
      {{{Op::SetTrigger, 0, O, 1}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"SceneryTurnedTriggerAroundABodyEnters",
     {{Box, O, false, 0}, {Ball, kInside, false, 4}},
     {{{}, {}}, {{{Op::SetTrigger, 0, O, 1}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"BodyLeavingItsBodyBesideATriggerEnters",
     {{Box, O, true, 3}, {Ball, kInside, false, 3}},
     {{{}, {}}, {{{Op::SetBody, 1, O, 4}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    {"ColliderJoiningTheOtherBodyStopsPairing",
     {{Box, O, true, 3}, {Ball, kInside, false, 4}},
     {{{}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}},
      {{{Op::SetBody, 1, O, 3}}, {{K::Exit, 0, 1}}},
      {{{Op::SetBody, 1, O, 0}}, {{K::Enter, 0, 1}, {K::Stay, 0, 1}}}}},
    // Two zones and three walkers; walkers are created before zone 4 so that creation order,
    // not the order of anything else, decides a and b.
    {"EventsComeExitsThenEntersThenStaysEachSortedByPair",
     {{Box, O, true, 0},
      {Ball, kFar, false, 1},
      {Ball, kFar, false, 2},
      {Ball, kFar, false, 3},
      {Box, {20, 0, 0}, true, 0}},
     {{{{Op::Move, 3, kInside}, {Op::Move, 1, {20.5f, 0, 0}}, {Op::Move, 2, {-0.5f, 0, 0}}},
       {{K::Enter, 0, 2},
        {K::Enter, 0, 3},
        {K::Enter, 1, 4},
        {K::Stay, 0, 2},
        {K::Stay, 0, 3},
        {K::Stay, 1, 4}}},
      {{{Op::Move, 3, {20, 0, 0}}, {Op::Move, 2, kFar}, {Op::Move, 1, kInside}},
       {{K::Exit, 0, 2},
        {K::Exit, 0, 3},
        {K::Exit, 1, 4},
        {K::Enter, 0, 1},
        {K::Enter, 3, 4},
        {K::Stay, 0, 1},
        {K::Stay, 3, 4}}}}},
};

INSTANTIATE_TEST_SUITE_P(Rules, TriggerEvents, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// The broadphase keeps candidate pairs by bounding box; only real penetration may count.
TEST(TriggerShapes, RotatedBoxCornerGapIsNotAnOverlap) {
  PhysicsWorld world;
  ColliderDesc zone;
  zone.isTrigger = true;
  zone.shape.size = {2, 2, 2};
  ColliderId z = world.Add(zone);
  // Turned 45 degrees about y the box reaches x = 1.414 only at its edge; a sphere at x = 1.7
  // sits inside the box's bounds but outside the box.
  world.SetTransform(z, {}, Quat::AngleAxis(45, Vec3::Up()), Vec3::One());
  ColliderDesc ball;
  ball.shape.kind = ShapeKind::Sphere;
  ball.shape.radius = 0.1f;
  ball.bodyId = 1;
  ColliderId b = world.Add(ball);
  // The centre is 1.273 from the origin along the diagonal, where the turned box has a face at
  // distance 1. With a radius of 0.1 that leaves a gap of about 0.17, although the box's bounds
  // reach 1.414 in x and z and so contain the ball.
  world.SetTransform(b, {0.9f, 0, 0.9f}, Quat{}, Vec3::One());

  std::vector<TriggerEvent> events;
  world.Step(events);
  EXPECT_TRUE(events.empty()) << Show(events);

  world.SetTransform(b, {1.35f, 0, 0}, Quat{}, Vec3::One());
  events.clear();
  world.Step(events);
  EXPECT_EQ(events, (std::vector<TriggerEvent>{{K::Enter, z, b}, {K::Stay, z, b}}));
}

TEST(TriggerShapes, ScaledSphereReachesFurther) {
  PhysicsWorld world;
  ColliderDesc zone;
  zone.isTrigger = true;
  zone.shape.kind = ShapeKind::Sphere;
  zone.shape.radius = 0.5f;
  ColliderId z = world.Add(zone);
  // Copies the kind and radius, then clears the trigger flag and sets a body, so the two can pair:
  // one trigger, two different bodies.
  ColliderDesc ball = zone;
  ball.isTrigger = false;
  ball.bodyId = 1;
  ColliderId b = world.Add(ball);
  world.SetTransform(b, {2.3f, 0, 0}, Quat{}, Vec3::One());

  std::vector<TriggerEvent> events;
  world.Step(events);
  EXPECT_TRUE(events.empty());
  // Largest |component| of the scale (-4) makes the zone's radius 2.
  world.SetTransform(z, {}, Quat{}, {1, -4, 2});
  events.clear();
  world.Step(events);
  // With radii of 2 and 0.5 the reach is 2.5, more than the 2.3 between centres. Taking x (1) or z
  // (2) as the factor would give 1.0 or 1.5 and no events.
  EXPECT_EQ(events, (std::vector<TriggerEvent>{{K::Enter, z, b}, {K::Stay, z, b}}));
}

TEST(TriggerShapes, CapsuleAlongXLiesAlongX) {
  PhysicsWorld world;
  ColliderDesc zone;
  zone.isTrigger = true;
  zone.shape.kind = ShapeKind::Capsule;
  zone.shape.radius = 0.5f;
  // Full length with the caps, so along x the capsule reaches 2 either way: a straight part to 1.5
  // and a cap of 0.5.
  zone.shape.height = 4.0f;
  zone.shape.direction = 0;
  world.Add(zone);
  ColliderDesc ball;
  ball.shape.kind = ShapeKind::Sphere;
  ball.shape.radius = 0.1f;
  ball.bodyId = 1;
  ColliderId b = world.Add(ball);
  std::vector<TriggerEvent> events;
  // Moves the ball, steps once and tells whether it overlaps now. Looking at the last event is
  // enough because Stay comes after Exit and Enter. A ball that has just left yields a lone Exit
  // and so counts as apart, which lets the calls below follow one another in the same world.
  auto overlapsAt = [&](Vec3 p) {
    world.SetTransform(b, p, Quat{}, Vec3::One());
    events.clear();
    world.Step(events);
    return !events.empty() && events.back().kind == K::Stay;
  };
  EXPECT_TRUE(overlapsAt({1.9f, 0, 0}));   // inside the far cap (x reaches 2)
  EXPECT_FALSE(overlapsAt({0, 0.7f, 0}));  // above the middle, radius 0.5
  EXPECT_FALSE(overlapsAt({2.2f, 0, 0}));
}

}  // namespace
}  // namespace fp
