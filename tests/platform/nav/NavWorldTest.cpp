/*
 * Checks a navigation world from the outside: it builds walkable meshes from small hand-made
 * grounds and boxes, puts agents and obstacles on them, steps time by hand and asserts where
 * agents end up. A test usually builds first, then adds agents, sets destinations and runs
 * updates, because agents, obstacles and queries are refused without a mesh. Each test makes its
 * own worlds, so no state passes between tests. Obstacles take effect only once their tiles are
 * rebuilt, either by an explicit call or by the normal updates. The last tests save a built mesh
 * to bytes, load it into a second world and demand identical behaviour, or a refusal when the
 * bytes or their digest do not fit.
 */
#include "platform/nav/NavWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace fp {
namespace {

// Simulated step in seconds. No test waits on a real clock, so a run of 1 second is simply about
// thirty updates.
constexpr float kDt = 1.0f / 30.0f;

// Leaves out y, since the mesh height only approximates the floor; tests that care about height
// check it separately with a tolerance such as 0.15.
float Dist2D(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Flat ground of size x by z centred at `center` (y is the floor height).
void AddGround(NavGeometry& g, Vec3 center, float sizeX, float sizeZ) {
  // The sizes are full lengths, so a 20 by 20 ground spans -10 to 10. The walkable mesh is
  // smaller, because the build keeps the agent radius away from the edges.
  g.AddPlane(center, {sizeX, 0.0f, sizeZ});
}

// The returned pointer only serves as a truth value for ASSERT_TRUE. The failure recorded here
// carries the build's message, and the caller's assertion then ends the test.
NavWorld* BuildOrFail(NavWorld& world, const NavGeometry& g) {
  std::string error;
  if (!world.Build(g, NavBuildSettings{}, &error)) {
    ADD_FAILURE() << "build failed: " << error;
    return nullptr;
  }
  return &world;
}

// Steps the world until `done` holds or `seconds` have passed; returns whether `done` held.
bool RunUntil(NavWorld& world, float seconds, const std::function<bool()>& done,
              const std::function<void()>& eachStep = {}) {
  // `done` is tested after the update, so at least one step runs for a positive time. `eachStep`
  // comes before that test and therefore also sees the step that ends the run. Passing a `done`
  // that returns false just lets the time pass.
  for (float t = 0; t < seconds; t += kDt) {
    world.Update(kDt);
    if (eachStep) eachStep();
    if (done()) return true;
  }
  return false;
}

// Runs until the agent has arrived (HasPath false) and has come to rest.
bool RunUntilStopped(NavWorld& world, NavAgentId id, float seconds) {
  // Both conditions are needed: the path ends on arrival or when it is cleared, while the agent
  // may still be slowing down.
  return RunUntil(world, seconds,
                  [&] { return !world.HasPath(id) && world.AgentVelocity(id).Length() < 0.05f; });
}

// ---------------------------------------------------------------------------------------------
// Building

struct BadGeometryCase {
  // Becomes part of the generated test name, so it must be unique in the list and made of letters
  // and digits only.
  const char* name;
  // A factory rather than a stored mesh; the test calls it once for each of its two failing
  // builds.
  std::function<NavGeometry()> make;
  NavBuildSettings settings;
};

// Three kinds of input that must fail: malformed or out-of-range data, well-formed geometry that
// leaves nothing to walk on, and good ground combined with unusable settings.
std::vector<BadGeometryCase> BadGeometryCases() {
  // The lambdas below copy these two values, because the returned cases outlive this function.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Valid ground, so in the last three cases only the settings can be the reason for the failure.
  auto ground = [] {
    NavGeometry g;
    AddGround(g, {}, 10, 10);
    return g;
  };
  NavBuildSettings zeroCell;
  zeroCell.cellSize = 0;
  NavBuildSettings nanRadius;
  nanRadius.agentRadius = nan;
  NavBuildSettings tinyTile;
  // Positive and finite, unlike the other two bad settings, so a plain sign or NaN check would let
  // it through.
  tinyTile.tileSize = 2;
  return {
      {"Empty", [] { return NavGeometry{}; }, {}},
      {"VerticesWithoutTriangles",
       [] {
         NavGeometry g;
         g.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
         return g;
       },
       {}},
      {"IndexCountNotTriangles",
       [] {
         NavGeometry g = [] {
           NavGeometry h;
           AddGround(h, {}, 10, 10);
           return h;
         }();
         // One index too many on otherwise good ground: the count is no longer a multiple of
         // three.
         g.indices.push_back(0);
         return g;
       },
       {}},
      {"IndexOutOfRange",
       [] {
         NavGeometry g;
         g.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
         // With three vertices the highest valid index is 2, so 3 is the first one out of range.
         g.indices = {0, 1, 3};
         return g;
       },
       {}},
      {"NegativeIndex",
       [] {
         NavGeometry g;
         g.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
         g.indices = {0, -1, 2};
         return g;
       },
       {}},
      {"DegenerateTriangles",
       [] {
         NavGeometry g;
         g.AddTriangle({0, 0, 0}, {5, 0, 0}, {10, 0, 0});  // collinear
         g.AddTriangle({3, 0, 3}, {3, 0, 3}, {3, 0, 3});   // a point
         return g;
       },
       {}},
      {"NaNVertex",
       [=] {
         NavGeometry g;
         AddGround(g, {}, 10, 10);
         g.vertices[1].y = nan;
         return g;
       },
       {}},
      {"InfiniteVertex",
       [=] {
         NavGeometry g;
         AddGround(g, {}, 10, 10);
         g.vertices[2].x = inf;
         return g;
       },
       {}},
      {"AbsurdlyFarAway",
       [] {
         NavGeometry g;
         // Near 1e9 neighbouring floats are 64 apart, so a ground 10 wide cannot keep its shape
         // there, although each coordinate is finite.
         AddGround(g, {1e9f, 0, 0}, 10, 10);
         return g;
       },
       {}},
      {"AbsurdlyLargeArea",
       [] {
         NavGeometry g;
         AddGround(g, {}, 90000, 90000);
         return g;
       },
       {}},
      {"OnlyWalls",
       [] {
         NavGeometry g;
         // Both quads stand upright, one in the plane z = 0 and one in x = 0, so neither offers a
         // floor.
         g.AddQuad({0, 0, 0}, {0, 3, 0}, {10, 3, 0}, {10, 0, 0});
         g.AddQuad({0, 0, 5}, {0, 3, 5}, {0, 3, 15}, {0, 0, 15});
         return g;
       },
       {}},
      {"TooSteep",
       [] {
         NavGeometry g;
         // Rises 20 over a run of 10, and atan(20 / 10) is about 63 degrees.
         g.AddQuad({0, 0, 0}, {0, 0, 10}, {10, 20, 10}, {10, 20, 0});  // 63 degrees
         return g;
       },
       {}},
      {"TooSmallForTheAgent",
       [] {
         NavGeometry g;
         // Keeping about 0.4 clear on each side needs more than 0.8 of width, so a ground of 0.5
         // has nothing left.
         AddGround(g, {}, 0.5f, 0.5f);
         return g;
       },
       {}},
      {"ZeroCellSize", ground, zeroCell},
      {"NaNAgentRadius", ground, nanRadius},
      {"TileSizeTooSmall", ground, tinyTile},
  };
}

class NavBuildRejects : public ::testing::TestWithParam<BadGeometryCase> {};

// Runs once per bad case. A failed build must leave the world as if it had never been built: no
// agents, no mesh, and refusals from each call that needs one.
TEST_P(NavBuildRejects, WithMessageAndLeavesWorldUnbuilt) {
  const BadGeometryCase& c = GetParam();
  NavWorld world;
  // A good mesh first: a failed build must not leave the old one half in place.
  NavGeometry good;
  AddGround(good, {}, 10, 10);
  ASSERT_TRUE(world.Build(good, {}, nullptr));
  // Gives the world an agent to lose; without it the count of 0 checked after the failed build
  // would prove nothing.
  ASSERT_GE(world.AddAgent({0, 0, 0}, {}), 0);

  std::string error;
  EXPECT_FALSE(world.Build(c.make(), c.settings, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(world.Built());
  EXPECT_EQ(world.AgentCount(), 0);
  // The two refusal values differ: agents use -1, since 0 counts as a valid agent id, while
  // obstacles use 0.
  EXPECT_EQ(world.AddAgent({0, 0, 0}, {}), -1);
  EXPECT_EQ(world.AddBoxObstacle({0, 0.5f, 0}, {1, 0.5f, 1}), 0u);
  EXPECT_FALSE(world.NearestPoint({0, 0, 0}).has_value());
  std::vector<Vec3> corners;
  EXPECT_FALSE(world.FindPath({0, 0, 0}, {1, 0, 1}, corners));
  world.Update(kDt);  // harmless on an unbuilt world
  // A null error pointer is allowed.
  EXPECT_FALSE(world.Build(c.make(), c.settings, nullptr));
}

INSTANTIATE_TEST_SUITE_P(BadInput, NavBuildRejects, ::testing::ValuesIn(BadGeometryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindingCase {
  const char* name;
  bool flipFloor;
};

class NavWinding : public ::testing::TestWithParam<WindingCase> {};

// Floors come from several tools; a floor wound the "wrong" way must still be walkable.
TEST_P(NavWinding, FloorOfEitherWindingIsWalkable) {
  NavGeometry g;
  // In the order a, b, c the edges (0,0,20) and (20,0,20) have the cross product (0,400,0), which
  // points up. The order d, c, b, a turns it to point down.
  const Vec3 a{-10, 0, -10}, b{-10, 0, 10}, c{10, 0, 10}, d{10, 0, -10};
  if (GetParam().flipFloor)
    g.AddQuad(d, c, b, a);
  else
    g.AddQuad(a, b, c, d);
  NavWorld world;
  std::string error;
  ASSERT_TRUE(world.Build(g, {}, &error)) << error;
  auto p = world.NearestPoint({3, 1, 3}, {1, 2, 1});
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->y, 0.0f, 0.15f);
  std::vector<Vec3> corners;
  EXPECT_TRUE(world.FindPath({-8, 0, -8}, {8, 0, 8}, corners));
  ASSERT_GE(corners.size(), 2u);
  EXPECT_LT(Dist2D(corners.back(), {8, 0, 8}), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Windings, NavWinding,
                         ::testing::Values(WindingCase{"AsGiven", false},
                                           WindingCase{"Reversed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavBuild, BoxTopIsWalkableAndItsSidesBlock) {
  NavGeometry g;
  AddGround(g, {}, 30, 30);
  // AddBox takes full sizes: centre height 1.5 and size 3 put the bottom at 0 and the roof at 3.
  // AddBoxObstacle takes half sizes instead, so the numbers cannot be copied from one to the
  // other.
  g.AddBox({0, 1.5f, 0}, {6, 3, 6}, Quat::Euler(0, 30, 0));  // a shop, turned
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  // The roof is mesh, at roof height.
  auto roof = world.NearestPoint({0, 3.5f, 0}, {0.5f, 1.0f, 0.5f});
  ASSERT_TRUE(roof.has_value());
  EXPECT_NEAR(roof->y, 3.0f, 0.15f);
  // Around the shop the way is open, but the straight line through it is not taken.
  std::vector<Vec3> corners;
  ASSERT_TRUE(world.FindPath({-10, 0, 0}, {10, 0, 0}, corners));
  // Two corners would be just start and end, a straight line through the box. A third means the
  // path bends, and the height limit below rules out a route over the roof at 3.
  EXPECT_GT(corners.size(), 2u);
  for (const Vec3& c : corners) EXPECT_LT(c.y, 0.2f);
}

// ---------------------------------------------------------------------------------------------
// Agents walking around an obstacle

struct DetourCase {
  const char* name;
  bool carved;  // true: a run-time obstacle; false: a building in the geometry
};

class NavWalkAround : public ::testing::TestWithParam<DetourCase> {};

// Runs the same walk against a solid in the geometry and against a carved obstacle with the same
// footprint, so both ways of blocking must give the same result.
TEST_P(NavWalkAround, AgentReachesDestinationWithoutEnteringTheBlock) {
  NavGeometry g;
  AddGround(g, {}, 40, 40);
  if (!GetParam().carved) g.AddBox({0, 1.5f, 0}, {4, 3, 8}, Quat::Identity());
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  if (GetParam().carved) {
    // Half sizes: 2, 1.5 and 4 describe the same block as the full size of 4, 3 and 8 used for the
    // building.
    ASSERT_NE(world.AddBoxObstacle({0, 1.5f, 0}, {2, 1.5f, 4}), 0u);
    // Applies the pending obstacle before the agent sets off, so its first path already leads
    // round the block.
    world.UpdateObstacles();
  }
  NavAgentParams params;
  params.radius = 0.4f;
  // Starts 0.5 off the centre line, which makes the way round the positive z end slightly shorter
  // than the other.
  const NavAgentId id = world.AddAgent({-10, 0, 0.5f}, params);
  ASSERT_GE(id, 0);
  EXPECT_FALSE(world.HasPath(id));

  const Vec3 goal{10, 0, 0};
  ASSERT_TRUE(world.SetDestination(id, goal));
  EXPECT_TRUE(world.HasPath(id));

  bool enteredBlock = false, hadPathWhileWalking = true;
  float maxY = 0;
  const bool arrived = RunUntil(
      world, 20.0f, [&] { return !world.HasPath(id); },
      [&] {
        const Vec3 p = world.AgentPosition(id);
        // Tests the agent's centre against the bare footprint, without adding its radius, so
        // brushing along a wall does not count as entering.
        if (std::fabs(p.x) < 2.0f && std::fabs(p.z) < 4.0f) enteredBlock = true;
        maxY = std::max(maxY, p.y);
        // A path lost midway would end the run and look like an arrival. This callback runs before
        // that check, so it records the loss in the same step.
        if (Dist2D(p, goal) > 1.0f && !world.HasPath(id)) hadPathWhileWalking = false;
      });
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(enteredBlock);
  EXPECT_TRUE(hadPathWhileWalking);
  EXPECT_LT(maxY, 0.2f);  // walked on the ground, not over the roof
  EXPECT_LT(Dist2D(world.AgentPosition(id), goal), 0.3f);
  // Arrival ends the path for good and the agent comes to rest.
  RunUntil(world, 1.0f, [] { return false; });
  EXPECT_FALSE(world.HasPath(id));
  EXPECT_LT(world.AgentVelocity(id).Length(), 0.05f);
  EXPECT_LT(Dist2D(world.AgentPosition(id), goal), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Blocks, NavWalkAround,
                         ::testing::Values(DetourCase{"BuildingInGeometry", false},
                                           DetourCase{"CarvedObstacle", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  float stoppingDistance;
};

class NavStopping : public ::testing::TestWithParam<StopCase> {};

TEST_P(NavStopping, AgentComesToRestAtItsStoppingDistance) {
  NavGeometry g;
  AddGround(g, {}, 40, 10);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  NavAgentParams params;
  params.stoppingDistance = GetParam().stoppingDistance;
  const NavAgentId id = world.AddAgent({-15, 0, 0}, params);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(world.SetDestination(id, {10, 0, 0}));
  ASSERT_TRUE(RunUntilStopped(world, id, 15.0f));
  const float left = Dist2D(world.AgentPosition(id), {10, 0, 0});
  // With a stopping distance of 0 the expected gap is 0.05, which allows up to 0.25; with 3 the
  // agent must rest between 2.8 and 3.2 from the goal.
  EXPECT_NEAR(left, std::max(GetParam().stoppingDistance, 0.05f), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Distances, NavStopping,
                         ::testing::Values(StopCase{0.0f}, StopCase{1.0f}, StopCase{3.0f}));

TEST(NavAgent, SpeedParameterLimitsHowFastItWalks) {
  NavGeometry g;
  AddGround(g, {}, 60, 10);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  NavAgentParams slow;
  slow.speed = 1.0f;
  // Added with default parameters and slowed afterwards, so the limit has to come from
  // SetAgentParams acting on an existing agent.
  const NavAgentId id = world.AddAgent({-25, 0, 0}, {});
  ASSERT_GE(id, 0);
  world.SetAgentParams(id, slow);
  ASSERT_TRUE(world.SetDestination(id, {25, 0, 0}));
  float topSpeed = 0;
  RunUntil(
      world, 3.0f, [] { return false; },
      [&] { topSpeed = std::max(topSpeed, world.AgentVelocity(id).Length()); });
  EXPECT_LE(topSpeed, 1.01f);
  // The lower bound keeps the test from passing with an agent that hardly moves.
  EXPECT_GT(topSpeed, 0.9f);
  // Three seconds at 1 m/s lead from -25 to -22; the slack of 0.5 leaves room for getting up to
  // speed.
  EXPECT_NEAR(world.AgentPosition(id).x, -25.0f + 3.0f * 1.0f, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Placement

struct PlacementCase {
  const char* name;
  Vec3 position;
  bool placed;
  Vec3 expected;  // where it stands, when placed
};

class NavPlacement : public ::testing::TestWithParam<PlacementCase> {};

// Covers both outcomes of AddAgent: a position close enough to the mesh is moved onto it, and one
// too far away gives -1 and adds no agent.
TEST_P(NavPlacement, AgentIsPutOnNearestMeshPointOrRejected) {
  NavGeometry g;
  AddGround(g, {}, 20, 20);  // walkable to +-9.6 after the agent radius
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const PlacementCase& c = GetParam();
  const NavAgentId id = world.AddAgent(c.position, {});
  if (!c.placed) {
    EXPECT_EQ(id, -1);
    EXPECT_EQ(world.AgentCount(), 0);
    return;
  }
  ASSERT_GE(id, 0);
  EXPECT_EQ(world.AgentCount(), 1);
  const Vec3 p = world.AgentPosition(id);
  EXPECT_NEAR(p.x, c.expected.x, 0.25f);
  EXPECT_NEAR(p.y, c.expected.y, 0.15f);
  EXPECT_NEAR(p.z, c.expected.z, 0.25f);
}

// The cases bracket the search range from the mesh. 10.5 lies 0.9 past the edge at 9.6 and is
// pulled back, 30 lies 20.4 past it and is refused; 1.5 above the floor is accepted, 20 above is
// not.
INSTANTIATE_TEST_SUITE_P(
    Positions, NavPlacement,
    ::testing::Values(
        PlacementCase{"OnTheGround", {2, 0, 3}, true, {2, 0, 3}},
        PlacementCase{"AboveTheGround", {2, 1.5f, 3}, true, {2, 0, 3}},
        PlacementCase{"BelowTheGround", {2, -1, 3}, true, {2, 0, 3}},
        PlacementCase{"JustOffTheEdge", {10.5f, 0, 0}, true, {9.6f, 0, 0}},
        PlacementCase{"FarOffTheEdge", {30, 0, 0}, false, {}},
        PlacementCase{"HighAbove", {0, 20, 0}, false, {}},
        PlacementCase{"NotANumber", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavAgent, UnknownOrRemovedIdsAreHarmless) {
  NavGeometry g;
  AddGround(g, {}, 20, 20);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const NavAgentId a = world.AddAgent({0, 0, 0}, {});
  const NavAgentId b = world.AddAgent({2, 0, 0}, {});
  ASSERT_GE(a, 0);
  ASSERT_NE(a, b);
  world.RemoveAgent(a);
  // Removing the same id twice must not lower the count again or touch the other agent.
  world.RemoveAgent(a);
  EXPECT_EQ(world.AgentCount(), 1);
  // Three kinds of bad id: one that was removed, the value AddAgent returns on refusal, and one
  // that was not handed out.
  for (NavAgentId id : {a, -1, 12345}) {
    EXPECT_FALSE(world.HasAgent(id));
    EXPECT_FALSE(world.SetDestination(id, {1, 0, 1}));
    EXPECT_FALSE(world.HasPath(id));
    EXPECT_FALSE(world.Warp(id, {1, 0, 1}));
    // The zero vector is also a possible real position, so callers need HasAgent to tell the two
    // apart.
    EXPECT_EQ(world.AgentPosition(id), Vec3{});
    world.ClearDestination(id);
    world.SetAgentParams(id, {});
  }
  // The survivor keeps its own id after others go.
  EXPECT_TRUE(world.HasAgent(b));
  EXPECT_NEAR(world.AgentPosition(b).x, 2.0f, 0.25f);
}

TEST(NavAgent, CrowdGrowsPastItsFirstSizeAndKeepsAgentsWhereTheyStand) {
  NavGeometry g;
  AddGround(g, {}, 100, 100);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  std::vector<NavAgentId> ids;
  for (int i = 0; i < 300; ++i) {
    // A grid of 30 columns and 10 rows, 3 m apart: agent 31 stands at (-42, -42) and agent 299 at
    // (42, -18). The wide spacing keeps neighbours from pushing each other.
    const Vec3 p{-45.0f + static_cast<float>(i % 30) * 3.0f, 0,
                 -45.0f + static_cast<float>(i / 30) * 3.0f};
    const NavAgentId id = world.AddAgent(p, {});
    ASSERT_GE(id, 0) << "agent " << i;
    ids.push_back(id);
  }
  EXPECT_EQ(world.AgentCount(), 300);
  ASSERT_TRUE(world.SetDestination(ids[0], {40, 0, 40}));
  world.Update(kDt);
  for (int i = 0; i < 300; ++i) {
    const Vec3 want{-45.0f + static_cast<float>(i % 30) * 3.0f, 0,
                    -45.0f + static_cast<float>(i / 30) * 3.0f};
    // Agent 0 is the only one with a destination, so it may have moved; the others must still
    // stand on their grid points.
    if (i == 0) continue;
    EXPECT_LT(Dist2D(world.AgentPosition(ids[static_cast<size_t>(i)]), want), 0.1f);
  }
  EXPECT_TRUE(world.HasPath(ids[0]));
}

TEST(NavAgent, WarpTeleportsAndKeepsTheDestination) {
  NavGeometry g;
  AddGround(g, {}, 40, 40);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const NavAgentId id = world.AddAgent({-15, 0, -15}, {});
  ASSERT_GE(id, 0);
  ASSERT_TRUE(world.SetDestination(id, {15, 0, 15}));
  RunUntil(world, 1.0f, [] { return false; });

  EXPECT_FALSE(world.Warp(id, {100, 0, 100}));  // nowhere near the mesh: stays put
  // At 3.5 m/s the agent covers at most 3.5 m in the first second, so it is still well below x =
  // -10 if the refused warp left it alone.
  EXPECT_LT(world.AgentPosition(id).x, -10.0f);

  ASSERT_TRUE(world.Warp(id, {10, 1, 10}));
  EXPECT_LT(Dist2D(world.AgentPosition(id), {10, 0, 10}), 0.05f);
  EXPECT_NEAR(world.AgentPosition(id).y, 0.0f, 0.15f);
  EXPECT_TRUE(world.HasPath(id));
  // From (10, 10) about 7 m remain, roughly 2 seconds of walking. From its old place about 39 m
  // would remain, more than 10 seconds, so arriving in time shows that the walk went on from the
  // new spot.
  ASSERT_TRUE(RunUntilStopped(world, id, 10.0f));
  EXPECT_LT(Dist2D(world.AgentPosition(id), {15, 0, 15}), 0.3f);
}

TEST(NavAgent, ClearDestinationStopsTheAgent) {
  NavGeometry g;
  AddGround(g, {}, 40, 10);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const NavAgentId id = world.AddAgent({-15, 0, 0}, {});
  ASSERT_TRUE(world.SetDestination(id, {15, 0, 0}));
  RunUntil(world, 1.0f, [] { return false; });
  world.ClearDestination(id);
  EXPECT_FALSE(world.HasPath(id));
  EXPECT_FALSE(world.Destination(id).has_value());
  // Clearing drops the path at once, but the agent may still need a few steps to brake, hence the
  // wait.
  ASSERT_TRUE(RunUntilStopped(world, id, 3.0f));
  // The old goal was at x = 15; resting left of 0 shows that the agent did not keep walking
  // towards it.
  EXPECT_LT(world.AgentPosition(id).x, 0.0f);
}

TEST(NavAgent, OddTimeStepsMoveNobodyOrAreClamped) {
  NavGeometry g;
  AddGround(g, {}, 60, 10);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const NavAgentId id = world.AddAgent({-25, 0, 0}, {});
  ASSERT_TRUE(world.SetDestination(id, {25, 0, 0}));
  // One normal step first, so the agent is under way when the odd steps arrive.
  world.Update(kDt);
  const Vec3 before = world.AgentPosition(id);
  for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) world.Update(dt);
  // Exact equality is intended: a zero, negative or NaN step must not change the position at all.
  EXPECT_EQ(world.AgentPosition(id), before);
  world.Update(1000.0f);  // a long hitch is one short step, not a jump across the map
  // The bound is a speed of 3.5 m/s for 0.1 s plus 0.01, so 0.36 m. An unclamped step of 1000 s
  // could cover the whole 50 m to the goal.
  EXPECT_LT(Distance(world.AgentPosition(id), before), 3.5f * 0.1f + 0.01f);
  EXPECT_TRUE(std::isfinite(world.AgentPosition(id).x));
}

// ---------------------------------------------------------------------------------------------
// Unreachable destinations

// Two rooms joined by a two-metre corridor along x; room A at x < -3, room B at x > 3.
NavGeometry TwoRooms() {
  // The three grounds share edges at x = -3 and x = 3, which joins them into one mesh. The
  // corridor spans z from -1 to 1 and is the only link, so blocking it separates the rooms.
  NavGeometry g;
  AddGround(g, {-9, 0, 0}, 12, 10);
  AddGround(g, {0, 0, 0}, 6, 2);
  AddGround(g, {9, 0, 0}, 12, 10);
  return g;
}

TEST(NavObstacle, ClosingTheCorridorSendsAgentToNearestReachablePoint) {
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, TwoRooms()));
  const Vec3 goal{10, 0, 0};
  std::vector<Vec3> corners;
  ASSERT_TRUE(world.FindPath({-10, 0, 0}, goal, corners));

  // Half sizes again: the gate covers z from -2 to 2, wider than the corridor, so no gap remains
  // beside it.
  const NavObstacleId gate = world.AddBoxObstacle({0, 0.5f, 0}, {0.5f, 0.5f, 2.0f});
  ASSERT_NE(gate, 0u);
  // Not in effect before the tiles are rebuilt.
  EXPECT_TRUE(world.FindPath({-10, 0, 0}, goal, corners));
  world.UpdateObstacles();
  // False means the goal was not reached, not that there is no result: `corners` still holds the
  // way to the nearest reachable point.
  EXPECT_FALSE(world.FindPath({-10, 0, 0}, goal, corners));
  ASSERT_FALSE(corners.empty());
  EXPECT_LT(corners.back().x, 0.0f);  // the partial path ends before the gate

  const NavAgentId id = world.AddAgent({-10, 0, 0}, {});
  ASSERT_GE(id, 0);
  // Accepted although the goal is cut off, because there is mesh at the goal itself. The agent
  // then heads for the closest point it can reach.
  ASSERT_TRUE(world.SetDestination(id, goal));
  ASSERT_TRUE(RunUntilStopped(world, id, 15.0f));
  const Vec3 p = world.AgentPosition(id);
  EXPECT_LT(p.x, -0.5f);  // stopped in front of the gate...
  EXPECT_GT(p.x, -2.5f);  // ...as near to the goal as it gets
  EXPECT_LT(std::fabs(p.z), 0.7f);

  // Opening the gate again lets it through.
  world.RemoveObstacle(gate);
  world.UpdateObstacles();
  EXPECT_TRUE(world.FindPath(p, goal, corners));
  // The agent had already arrived at the substitute point, so the goal is given again to start a
  // new walk.
  ASSERT_TRUE(world.SetDestination(id, goal));
  ASSERT_TRUE(RunUntilStopped(world, id, 15.0f));
  EXPECT_LT(Dist2D(world.AgentPosition(id), goal), 0.3f);
}

TEST(NavObstacle, GateClosingWhileAgentWalksReroutesItToTheGate) {
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, TwoRooms()));
  const Vec3 goal{12, 0, 0};
  const NavAgentId id = world.AddAgent({-12, 0, 0}, {});
  ASSERT_TRUE(world.SetDestination(id, goal));
  RunUntil(world, 1.0f, [] { return false; });
  // Makes sure the agent is still in its first room, with the corridor ahead of it, when the
  // obstacle appears.
  ASSERT_LT(world.AgentPosition(id).x, -5.0f);
  // Closed during play: only Update() rebuilds the tiles, one per frame.
  ASSERT_NE(world.AddCylinderObstacle({0, 0, 0}, 1.2f, 1.5f), 0u);
  // UpdateObstacles is left out on purpose: the updates inside this run must rebuild the tiles and
  // replace the path. A radius of 1.2 closes the corridor, whose half width is 1.
  ASSERT_TRUE(RunUntilStopped(world, id, 20.0f));
  const Vec3 p = world.AgentPosition(id);
  EXPECT_LT(p.x, -0.5f);
  EXPECT_GT(p.x, -3.0f);
}

// The parameter is the radius of the cylinder placed over the agent.
class NavObstacleOnAgent : public ::testing::TestWithParam<float> {};

// A stall set up where a customer stands: the customer is put beside it and can walk on.
TEST_P(NavObstacleOnAgent, AgentUnderNewObstacleIsMovedOffAndWalksOn) {
  NavGeometry g;
  AddGround(g, {}, 30, 30);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  // Only 0.3 from the coming obstacle's centre, so the agent is inside it for both radii.
  const NavAgentId id = world.AddAgent({0, 0, 0.3f}, {});
  ASSERT_GE(id, 0);
  const float radius = GetParam();
  ASSERT_NE(world.AddCylinderObstacle({0, 0, 0}, radius, 2.0f), 0u);
  world.UpdateObstacles();
  // Gives the agent half a second of updates to be moved; the test does not require it to happen
  // at once.
  RunUntil(world, 0.5f, [] { return false; });
  ASSERT_TRUE(world.HasAgent(id));
  EXPECT_GT(Dist2D(world.AgentPosition(id), {0, 0, 0}), radius);
  ASSERT_TRUE(world.SetDestination(id, {10, 0, 10}));
  ASSERT_TRUE(RunUntilStopped(world, id, 10.0f));
  EXPECT_LT(Dist2D(world.AgentPosition(id), {10, 0, 10}), 0.3f);
}

// The agent stands 0.3 off centre, so it has to move at least 0.7 to get out of the small obstacle
// and 3.2 for the large one, which needs a much wider search for free mesh.
INSTANTIATE_TEST_SUITE_P(Radii, NavObstacleOnAgent, ::testing::Values(1.0f, 3.5f));

TEST(NavObstacle, RotatedBoxCarvesAlongItsTurnedLongSide) {
  NavGeometry g;
  AddGround(g, {}, 30, 30);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  // A bench 8 m long along x, turned 90 degrees: long along z now.
  ASSERT_NE(world.AddBoxObstacle({0, 0.5f, 0}, {4.0f, 0.5f, 0.3f}, 90.0f), 0u);
  world.UpdateObstacles();
  // Kept small so that the answer is about this very spot; a larger search box could find free
  // mesh beside the bench.
  const Vec3 ext{0.1f, 1.0f, 0.1f};
  // Unturned, the bench would cover x from -4 to 4 and only a thin strip in z, and all four
  // results below would be the other way round.
  EXPECT_FALSE(world.NearestPoint({0, 0, 3}, ext).has_value());
  EXPECT_FALSE(world.NearestPoint({0, 0, -3}, ext).has_value());
  EXPECT_TRUE(world.NearestPoint({3, 0, 0}, ext).has_value());
  EXPECT_TRUE(world.NearestPoint({-3, 0, 0}, ext).has_value());
}

TEST(NavObstacle, BadObstaclesAreRefusedAndManyAreAccepted) {
  NavGeometry g;
  AddGround(g, {}, 60, 60);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One bad value per call: a NaN centre, a zero half size, a negative radius and a NaN height.
  // Each must return 0.
  EXPECT_EQ(world.AddBoxObstacle({nan, 0, 0}, {1, 1, 1}), 0u);
  EXPECT_EQ(world.AddBoxObstacle({0, 0, 0}, {0, 1, 1}), 0u);
  EXPECT_EQ(world.AddCylinderObstacle({0, 0, 0}, -1, 1), 0u);
  EXPECT_EQ(world.AddCylinderObstacle({0, 0, 0}, 1, nan), 0u);
  // Removing the refusal value or an id that was not handed out must do nothing, so callers need
  // not check before removing.
  world.RemoveObstacle(0);
  world.RemoveObstacle(0xdeadbeef);
  // More than the tile cache takes between two updates (64).
  std::vector<NavObstacleId> ids;
  for (int i = 0; i < 100; ++i) {
    const NavObstacleId id = world.AddCylinderObstacle(
        {-25.0f + static_cast<float>(i % 10) * 5.0f, 0, -25.0f + static_cast<float>(i / 10) * 5.0f},
        0.5f, 1.0f);
    ASSERT_NE(id, 0u) << "obstacle " << i;
    ids.push_back(id);
  }
  world.UpdateObstacles();
  const Vec3 ext{0.1f, 1.0f, 0.1f};
  // The first and the last obstacle of the grid, i = 0 at (-25, -25) and i = 99 at (20, 20).
  // Checking both shows that the requests beyond the limit of 64 were carved too.
  EXPECT_FALSE(world.NearestPoint({-25, 0, -25}, ext).has_value());
  EXPECT_FALSE(world.NearestPoint({20, 0, 20}, ext).has_value());
  // A hundred removals also exceed that limit, so the removing side must get through its whole
  // backlog as well.
  for (NavObstacleId id : ids) world.RemoveObstacle(id);
  world.UpdateObstacles();
  EXPECT_TRUE(world.NearestPoint({-25, 0, -25}, ext).has_value());
  EXPECT_TRUE(world.NearestPoint({20, 0, 20}, ext).has_value());
}

TEST(NavUnreachable, IslandDestinationSendsAgentToNearestShore) {
  NavGeometry g;
  AddGround(g, {0, 0, 0}, 20, 10);  // the mainland, x in [-10, 10]
  AddGround(g, {16, 0, 0}, 6, 6);   // an island, x in [13, 19]
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const Vec3 island{16, 0, 0};
  // The island has mesh of its own, so the failing path below comes from the 3 m gap and not from
  // a missing goal.
  ASSERT_TRUE(world.NearestPoint(island).has_value());
  std::vector<Vec3> corners;
  EXPECT_FALSE(world.FindPath({-5, 0, 0}, island, corners));

  const NavAgentId id = world.AddAgent({-5, 0, 0}, {});
  ASSERT_TRUE(world.SetDestination(id, island));
  EXPECT_TRUE(world.HasPath(id));
  ASSERT_TRUE(RunUntilStopped(world, id, 15.0f));
  const Vec3 p = world.AgentPosition(id);
  // On the shore facing the island (the mesh ends at 9.6; the agent keeps its radius off it).
  EXPECT_GT(p.x, 9.6f - 0.5f - 0.3f);
  // Together with the line above this allows x from 8.8 to 9.65: close to the edge, but not beyond
  // the mesh.
  EXPECT_LE(p.x, 9.65f);
  EXPECT_NEAR(p.z, 0.0f, 0.5f);
}

TEST(NavUnreachable, DestinationFarFromAnyMeshIsRefusedAndOldOneKept) {
  NavGeometry g;
  AddGround(g, {}, 40, 10);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  const NavAgentId id = world.AddAgent({-15, 0, 0}, {});
  ASSERT_TRUE(world.SetDestination(id, {15, 0, 0}));
  // The two refused goals lie 45 m beside the ground and 30 m above it. Unlike an island they have
  // no mesh nearby to aim for, so the call fails and the earlier destination must stay.
  EXPECT_FALSE(world.SetDestination(id, {15, 0, 50}));
  EXPECT_FALSE(world.SetDestination(id, {15, 30, 0}));
  ASSERT_TRUE(world.Destination(id).has_value());
  EXPECT_NEAR(world.Destination(id)->x, 15.0f, 0.05f);
  ASSERT_TRUE(RunUntilStopped(world, id, 15.0f));
  EXPECT_LT(Dist2D(world.AgentPosition(id), {15, 0, 0}), 0.3f);
}

// ---------------------------------------------------------------------------------------------
// Following a moving target

TEST(NavFollow, MovingTargetIsFollowedWithoutLosingThePath) {
  NavGeometry g;
  AddGround(g, {}, 60, 60);
  g.AddBox({0, 1.5f, 8}, {10, 3, 4}, Quat::Identity());  // a shop, x in [-5, 5], z in [6, 10]
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  NavAgentParams params;
  params.stoppingDistance = 1.0f;
  const NavAgentId id = world.AddAgent({-17, 0, 0}, params);
  ASSERT_GE(id, 0);

  // The target walks east at 3 m/s (the follower does 3.5) past the shop's front, then turns
  // north along its side; the follower is told the new position every frame.
  Vec3 target{-12, 0, 0};
  ASSERT_TRUE(world.SetDestination(id, target));
  int framesWithoutPath = 0;
  float worstGap = 0;
  for (int frame = 0; frame < 350; ++frame) {
    // At 0.1 m per frame, 200 frames take the target from x = -12 to 8, past the shop's side at x
    // = 5; the other 150 take it 15 m north. After the turn the shop can stand between the two.
    const Vec3 step = frame < 200 ? Vec3{3.0f * kDt, 0, 0} : Vec3{0, 0, 3.0f * kDt};
    target += step;
    // A new goal each frame must adjust the walk under way; if each call dropped the path first,
    // the count of frames without one would show it.
    ASSERT_TRUE(world.SetDestination(id, target));
    world.Update(kDt);
    if (!world.HasPath(id)) ++framesWithoutPath;
    const Vec3 p = world.AgentPosition(id);
    ASSERT_FALSE(std::fabs(p.x) < 5.0f && p.z > 6.0f && p.z < 10.0f) << "walked into the shop";
    // Skips about the first two seconds, in which the follower starts from rest 5 m behind.
    if (frame > 60) worstGap = std::max(worstGap, Dist2D(p, target));
  }
  EXPECT_EQ(framesWithoutPath, 0);
  EXPECT_LT(worstGap, 6.0f);  // it keeps up rather than sticking
  // Once the target stands still the follower closes in and stops short of it.
  ASSERT_TRUE(RunUntilStopped(world, id, 10.0f));
  EXPECT_NEAR(Dist2D(world.AgentPosition(id), target), 1.0f, 0.3f);
}

TEST(NavFollow, FollowerCaughtUpStaysArrivedWhileTargetBarelyMoves) {
  NavGeometry g;
  AddGround(g, {}, 40, 40);
  NavWorld world;
  ASSERT_TRUE(BuildOrFail(world, g));
  NavAgentParams params;
  params.stoppingDistance = 1.5f;
  const NavAgentId id = world.AddAgent({0, 0, 0}, params);
  Vec3 target{5, 0, 0};
  ASSERT_TRUE(world.SetDestination(id, target));
  ASSERT_TRUE(RunUntilStopped(world, id, 10.0f));
  const Vec3 rest = world.AgentPosition(id);
  // Fidgeting within the stopping distance does not set the follower off again.
  for (int frame = 0; frame < 60; ++frame) {
    // Sways at most 0.2 m to either side, little against a stopping distance of 1.5.
    target.z = 0.2f * std::sin(static_cast<float>(frame) * 0.3f);
    world.SetDestination(id, target);
    world.Update(kDt);
    // Setting the goal again must not bring the path back, not even for one frame, or the follower
    // would twitch between walking and standing.
    EXPECT_FALSE(world.HasPath(id)) << "frame " << frame;
  }
  EXPECT_LT(Distance(world.AgentPosition(id), rest), 0.1f);
}

}  // namespace
// ---------------------------------------------------------------------------------------------
// Baked meshes

// The same walk on two worlds, frame by frame: every position equal.
void ExpectSameWalks(NavWorld& a, NavWorld& b) {
  // Expects two worlds with equal meshes and no agents yet, and leaves two agents in each.
  // Positions are compared exactly, since equal meshes and equal steps must give equal floats; a
  // tolerance would hide small differences.
  const Vec3 from{-10, 0, 2}, to{10, 0, -2};
  std::vector<Vec3> ca, cb;
  EXPECT_EQ(a.FindPath(from, to, ca), b.FindPath(from, to, cb));
  // A failed ASSERT leaves only this helper, so the calling test carries on after it. The sizes
  // must match before the loop below indexes both lists.
  ASSERT_EQ(ca.size(), cb.size());
  for (std::size_t i = 0; i < ca.size(); ++i) EXPECT_EQ(ca[i], cb[i]);
  // Two agents crossing in the corridor, so that avoidance has work to do.
  NavAgentId ia[2], ib[2];
  const Vec3 starts[2] = {{-10, 0, 0}, {10, 0, 0}};
  for (int k = 0; k < 2; ++k) {
    ia[k] = a.AddAgent(starts[k], {});
    ib[k] = b.AddAgent(starts[k], {});
    // Each agent heads for the other's start, so they have to pass each other in the narrow
    // corridor.
    ASSERT_TRUE(a.SetDestination(ia[k], starts[1 - k]));
    ASSERT_TRUE(b.SetDestination(ib[k], starts[1 - k]));
  }
  for (int f = 0; f < 300; ++f) {
    a.Update(kDt);
    b.Update(kDt);
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(a.AgentPosition(ia[k]), b.AgentPosition(ib[k])) << "frame " << f;
  }
  // Two worlds in which nobody moves would also agree in each frame, so this demands real
  // movement.
  EXPECT_GT(Dist2D(a.AgentPosition(ia[0]), starts[0]), 5.0f) << "the walk went somewhere";
}

TEST(NavBake, ALoadedMeshWalksAndCarvesExactlyLikeTheBuiltOne) {
  const NavGeometry g = TwoRooms();
  // Worked out from the geometry and settings alone, without building, so a caller can tell
  // whether a stored mesh still belongs to its input.
  const std::uint64_t digest = NavWorld::Digest(g, NavBuildSettings{});
  NavWorld built;
  ASSERT_TRUE(BuildOrFail(built, g));
  const std::string bytes = built.Bake(digest);
  ASSERT_FALSE(bytes.empty());
  NavWorld loaded;
  std::string why;
  ASSERT_TRUE(loaded.LoadBaked(bytes, digest, NavBuildSettings{}, &why)) << why;
  // Baking the loaded world again must give back the same bytes, which shows that loading lost
  // nothing the format stores.
  EXPECT_EQ(loaded.Bake(digest), bytes) << "a loaded mesh bakes to the same bytes";
  ExpectSameWalks(built, loaded);
  // Obstacles carve the loaded mesh's tiles as they carve the built one's.
  for (NavWorld* w : {&built, &loaded}) {
    // The same gate that closes the corridor in the obstacle tests. It comes after the walk
    // comparison, which needs the corridor open.
    ASSERT_NE(w->AddBoxObstacle({0, 0.5f, 0}, {0.5f, 0.5f, 2.0f}), 0u);
    w->UpdateObstacles();
    std::vector<Vec3> corners;
    EXPECT_FALSE(w->FindPath({-10, 0, 0}, {10, 0, 0}, corners));
  }
}

TEST(NavBake, AStaleOrDamagedBakeIsNeverTrusted) {
  const NavGeometry g = TwoRooms();
  const std::uint64_t digest = NavWorld::Digest(g, NavBuildSettings{});
  NavWorld built;
  ASSERT_TRUE(BuildOrFail(built, g));
  const std::string good = built.Bake(digest);
  NavGeometry moved = TwoRooms();
  // Moving a single vertex by 1 cm must already change the digest.
  moved.vertices[0].x += 0.01f;
  NavBuildSettings wider;
  wider.agentRadius = 0.5f;
  struct Case {
    const char* name;
    std::string bytes;
    // The digest the caller expects, which is compared with the one stored in the bytes; the stale
    // cases differ only here.
    std::uint64_t digest;
    // A part of the message that the refusal must contain, so a case cannot pass by failing for
    // another reason.
    const char* why;
  };
  std::string flipped = good;
  // Flips one bit in the middle, so the length and the start of the data still look right and only
  // a check of the content can notice.
  flipped[flipped.size() / 2] ^= 0x10;
  std::string magic = good;
  magic[0] = 'X';
  const std::vector<Case> cases = {
      {"other geometry", good, NavWorld::Digest(moved, NavBuildSettings{}), "other walkable"},
      {"other settings", good, NavWorld::Digest(g, wider), "other walkable"},
      {"empty", "", digest, "too short"},
      {"cut short", good.substr(0, good.size() - 100), digest, ""},
      {"a byte changed", flipped, digest, "damaged"},
      {"bytes added", good + "xyz", digest, ""},
      {"not a bake", magic, digest, "not a navigation mesh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NavWorld w;
    std::string why;
    EXPECT_FALSE(w.LoadBaked(c.bytes, c.digest, NavBuildSettings{}, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(w.Built());
    EXPECT_EQ(w.AddAgent({-10, 0, 0}, {}), -1);
  }
  // A world that was built and then refused a bake holds no half of either.
  NavWorld w;
  ASSERT_TRUE(BuildOrFail(w, g));
  // The world holds a good mesh before this call. The refused load must discard it too, and must
  // accept a null message pointer.
  EXPECT_FALSE(w.LoadBaked(flipped, digest, NavBuildSettings{}, nullptr));
  EXPECT_FALSE(w.Built());
}

}  // namespace fp
