// Colliders, the character mover, navigation agents and renderers as scene components: what the
// scene layer adds on top of the collision world, the navigation world and the renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/SceneView.h"

namespace fp {
namespace {

// Records the trigger signals its object receives.
class SignalRecorder : public Behaviour {
 public:
  std::vector<std::string> seen;
  void OnTriggerEnter(Collider& c) override { seen.push_back("enter " + c.gameObject().name()); }
  void OnTriggerStay(Collider& c) override { seen.push_back("stay " + c.gameObject().name()); }
  void OnTriggerExit(Collider& c) override { seen.push_back("exit " + c.gameObject().name()); }
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& x : seen) n += x == s;
    return n;
  }
};

FP_REGISTER_TYPE(SignalRecorder) {}

constexpr float kFrame = 1.0f / 60;

// Returns void because the ASSERT macros need a void function. A failed assertion returns before
// Awake, so a scene that did not load is not woken here.
void Load(Scene& scene, const std::string& text) {
  auto r = LoadSceneText(text, "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  scene.Awake();
}

// The zone spans -1 to 1 on each axis and the mover starts at x = 10, so nothing overlaps until a
// test moves it in. The mover's Rigidbody is needed: static scenery sends no trigger signals.
const char* kTriggerScene = R"({"objects": [
  {"name": "Zone", "components": [
    {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "SignalRecorder"}]},
  {"name": "Mover", "position": [10, 0, 0], "components": [
    {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody"}, {"type": "SignalRecorder"}]}
]})";

TEST(SceneTriggers, BothObjectsHearEnterStayExitAndDisabledBehavioursToo) {
  Scene scene;
  Load(scene, kTriggerScene);
  GameObject* zone = scene.Find("/Zone");
  GameObject* mover = scene.Find("/Mover");
  auto* zr = zone->GetComponent<SignalRecorder>();
  auto* mr = mover->GetComponent<SignalRecorder>();
  zr->SetEnabled(false);  // trigger signals still reach it
  mover->transform().SetPosition({0, 0, 0});
  for (int i = 0; i < 6; ++i) scene.Frame(kFrame);  // 5 physics steps
  EXPECT_EQ(zr->Count("enter Mover"), 1);
  // Six frames of 1/60 s make 0.1 s, so five steps mean 0.02 s a step. Five stays in five steps
  // show that the step that sends the enter sends a stay as well.
  EXPECT_EQ(zr->Count("stay Mover"), 5);
  EXPECT_EQ(mr->Count("enter Zone"), 1);
  EXPECT_EQ(mr->Count("stay Zone"), 5);
  mover->transform().SetPosition({10, 0, 0});
  // A double-length frame lasts about 0.033 s, longer than a 0.02 s physics step, so a step is
  // sure to see the new position.
  scene.Frame(kFrame * 2);
  EXPECT_EQ(zr->Count("exit Mover"), 1);
  EXPECT_EQ(mr->Count("exit Zone"), 1);
}

TEST(SceneTriggers, DeactivatedInsideSendsNoExitAndComesBackWithEnter) {
  Scene scene;
  Load(scene, kTriggerScene);
  GameObject* mover = scene.Find("/Mover");
  auto* zr = scene.Find("/Zone")->GetComponent<SignalRecorder>();
  mover->transform().SetPosition({0, 0, 0});
  scene.Frame(kFrame * 2);
  // Switching the mover off inside the zone drops the overlap without a signal, so code that pairs
  // each enter with an exit cannot count on the exit here.
  mover->SetActive(false);
  scene.Frame(kFrame * 2);
  EXPECT_EQ(zr->Count("exit Mover"), 0);
  mover->SetActive(true);
  scene.Frame(kFrame * 2);
  // One enter comes from the first arrival and one from the reactivation: the overlap was
  // forgotten, so the mover counts as new although the test did not move it in between.
  EXPECT_EQ(zr->Count("enter Mover"), 2);
}

TEST(SceneTriggers, ColliderFollowsItsParentWhenOnlyTheParentMoves) {
  Scene scene;
  Load(scene, R"({"objects": [
    {"name": "Zone", "components": [
      {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "SignalRecorder"}]},
    {"name": "Cart", "position": [10, 0, 0], "components": [{"type": "Rigidbody"}], "children": [
      {"name": "Crate", "position": [0, 0, 3], "components": [{"type": "BoxCollider"}]}]}
  ]})");
  auto* zr = scene.Find("/Zone")->GetComponent<SignalRecorder>();
  scene.Find("/Cart")->transform().SetPosition({0, 0, -3});  // puts the crate at the origin
  scene.Frame(kFrame * 2);
  EXPECT_EQ(zr->Count("enter Crate"), 1) << "the crate is part of the cart's body";
}

// The collider sync skips colliders that did not change; a body that comes or goes with the
// hierarchy (a body component added to a parent, a collider taken off its body) still reaches
// the collision world.
TEST(SceneTriggers, AColliderJoinsAndLeavesABodyAsTheHierarchyChanges) {
  Scene scene;
  // The crate lies at the origin, inside the zone, from the first frame, so the signals below come
  // from gaining or losing a body and not from movement.
  Load(scene, R"({"objects": [
    {"name": "Zone", "components": [
      {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "SignalRecorder"}]},
    {"name": "Cart", "children": [{"name": "Crate", "components": [{"type": "BoxCollider"}]}]}
  ]})");
  auto* zr = scene.Find("/Zone")->GetComponent<SignalRecorder>();
  scene.Frame(kFrame * 2);
  EXPECT_EQ(zr->Count("enter Crate"), 0) << "static scenery signals nothing";
  // Only the parent changes here. The crate's own pose and collider stay the same, so a sync that
  // looked at nothing else would miss the new body.
  scene.Find("/Cart")->AddComponent<Rigidbody>();
  scene.Frame(kFrame * 2);
  EXPECT_EQ(zr->Count("enter Crate"), 1) << "the crate is part of the cart's body now";
  scene.Find("/Cart/Crate")->transform().SetParent(nullptr);
  scene.Frame(kFrame * 2);
  EXPECT_EQ(zr->Count("exit Crate"), 1) << "off the cart, the crate is scenery again";
  EXPECT_EQ(zr->Count("enter Crate"), 1);
}

TEST(CharacterMoverInScene, SlidesAlongAWallAndIgnoresItsOwnChildren) {
  Scene scene;
  // The wall's near face is at z = 3 - 0.5 = 2.5. The plough starts at z = 0.7 and the capsule
  // reaches 0.5, so a plough that blocked would stop the first move after about 0.2.
  Load(scene, R"({"objects": [
    {"name": "Wall", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "size": [20, 2, 1]}]},
    {"name": "Player", "position": [0, 1, 0], "components": [
      {"type": "CharacterMover", "radius": 0.5, "height": 2}], "children": [
      {"name": "Plough", "position": [0, 0, 1.2], "components": [{"type": "BoxCollider", "size": [2, 1, 1]}]}]}
  ]})");
  scene.Frame(kFrame);
  GameObject* player = scene.Find("/Player");
  auto* mover = player->GetComponent<CharacterMover>();
  // The attached plough sits right in front of the player: it must not block its driver.
  mover->Move({0, 0, 1.0f});
  // The full step is made although it carries the plough's front face from z = 1.7 to 2.7, past
  // the wall at 2.5: the child's collider is not swept along with the capsule.
  EXPECT_NEAR(player->transform().position().z, 1.0f, 1e-3f);
  // Diagonally into the wall: the sideways part of the move survives, the rest is stopped.
  for (int i = 0; i < 10; ++i) mover->Move({0.5f, 0, 0.5f});
  // Ten moves ask for 5 units in x. The check below accepts anything over 4, which leaves room for
  // small losses at the contact.
  Vec3 p = player->transform().position();
  EXPECT_GT(p.x, 4.0f);
  EXPECT_LT(p.z, 2.5f - 0.5f + 0.05f) << "the capsule stays in front of the wall";
}

// ---- navigation agents ----

const char* kNavScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "NavWalkable", "size": [40, 1, 40]}]},
  {"name": "Walker", "position": [-10, 0, 0], "components": [
    {"type": "NavMeshAgent", "speed": 5, "acceleration": 20, "radius": 0.4}]}
]})";

TEST(NavMeshAgentInScene, WalksToItsDestinationAndHasAPathOnlyUntilArrival) {
  Scene scene;
  Load(scene, kNavScene);
  auto* agent = scene.Find("/Walker")->GetComponent<NavMeshAgent>();
  scene.Frame(kFrame);
  ASSERT_TRUE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());
  ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
  scene.Frame(kFrame);
  EXPECT_TRUE(agent->hasPath());
  // Twenty units at speed 5 take about 4 s, plus a little for speeding up. The loop ends on
  // arrival and gives up after 8 s, in which case the next check fails.
  for (int i = 0; i < 60 * 8 && agent->hasPath(); ++i) scene.Frame(kFrame);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_NEAR(agent->transform().position().x, 10.0f, 0.3f);
  // It faced where it walked.
  EXPECT_GT(agent->transform().forward().x, 0.9f);
}

TEST(NavMeshAgentInScene, IsWarpedWhenATweenOrAParentMovesIt) {
  Scene scene;
  Load(scene, kNavScene);
  GameObject* walker = scene.Find("/Walker");
  auto* agent = walker->GetComponent<NavMeshAgent>();
  scene.Frame(kFrame);
  // The tween lasts 0.1 s, about 6 frames, and the loop runs 10. The agent so gets frames after
  // the tween in which the crowd could pull it back to its old place.
  scene.tweens().Move(walker->transform(), {5, 0, 5}, 0.1f);
  for (int i = 0; i < 10; ++i) scene.Frame(kFrame);
  Vec3 p = walker->transform().position();
  EXPECT_NEAR(p.x, 5.0f, 0.05f);
  EXPECT_NEAR(p.z, 5.0f, 0.05f);
  // From there it walks on: the crowd continues from where the tween left it.
  agent->SetDestination({5, 0, 10});
  // The condition is tested before the first frame, so the walk relies on SetDestination giving
  // the agent a path at once.
  for (int i = 0; i < 60 * 4 && agent->hasPath(); ++i) scene.Frame(kFrame);
  EXPECT_NEAR(walker->transform().position().z, 10.0f, 0.3f);
  EXPECT_NEAR(walker->transform().position().x, 5.0f, 0.3f);
}

TEST(NavMeshAgentInScene, SwitchingItOffTakesItOutOfTheCrowd) {
  Scene scene;
  Load(scene, kNavScene);
  auto* agent = scene.Find("/Walker")->GetComponent<NavMeshAgent>();
  scene.Frame(kFrame);
  EXPECT_EQ(scene.navigation().AgentCount(), 1);
  agent->SetEnabled(false);
  scene.Frame(kFrame);
  EXPECT_EQ(scene.navigation().AgentCount(), 0);
  EXPECT_FALSE(agent->isOnNavMesh());
  agent->SetEnabled(true);
  scene.Frame(kFrame);
  EXPECT_EQ(scene.navigation().AgentCount(), 1);
}

TEST(NavMeshAgentInScene, AgentFarFromTheMeshIsNamedInAWarningOnce) {
  Scene scene;
  // Created before the load so that lines logged while loading count too. A warning repeated in
  // each frame would be counted five times.
  LogCapture log;
  Load(scene, R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "NavWalkable", "size": [10, 1, 10]}]},
    {"name": "Lost", "position": [200, 0, 0], "components": [{"type": "NavMeshAgent"}]}
  ]})");
  for (int i = 0; i < 5; ++i) scene.Frame(kFrame);
  int warnings = 0;
  for (auto& l : log.lines)
    if (l.level == LogLevel::Warning && l.text.find("/Lost") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

TEST(NavMeshObstacleInScene, ClosesACorridorWhileSwitchedOn) {
  Scene scene;
  // The corridor is 2 wide in z and the gate 4, so the gate covers the only strip joining the west
  // ground, which ends at x = -5, to the east ground, which starts at x = 5.
  Load(scene, R"({"objects": [
    {"name": "West", "position": [-10, -0.5, 0], "components": [{"type": "NavWalkable", "size": [10, 1, 10]}]},
    {"name": "Corridor", "position": [0, -0.5, 0], "components": [{"type": "NavWalkable", "size": [10, 1, 2]}]},
    {"name": "East", "position": [10, -0.5, 0], "components": [{"type": "NavWalkable", "size": [10, 1, 10]}]},
    {"name": "Gate", "position": [0, 1, 0], "components": [{"type": "NavMeshObstacle", "size": [1, 2, 4]}]},
    {"name": "Walker", "position": [-10, 0, 0], "components": [{"type": "NavMeshAgent", "speed": 6, "acceleration": 30, "radius": 0.3}]}
  ]})");
  auto* agent = scene.Find("/Walker")->GetComponent<NavMeshAgent>();
  for (int i = 0; i < 30; ++i) scene.Frame(kFrame);  // let the tile cache carve the gate
  agent->SetDestination({10, 0, 0});
  // Six seconds at speed 6 would cover 36 units, well over the 20 to the goal, so lack of time
  // cannot be what keeps the agent in the west.
  for (int i = 0; i < 60 * 6; ++i) scene.Frame(kFrame);
  EXPECT_LT(agent->transform().position().x, 0.0f) << "the gate keeps it on the west side";
  scene.Find("/Gate")->SetActive(false);
  // No frame has run since the gate was switched off, so the agent must get through even though
  // its destination was set before the scene could react to the open corridor.
  agent->SetDestination({10, 0, 0.5f});
  for (int i = 0; i < 60 * 8; ++i) scene.Frame(kFrame);
  EXPECT_NEAR(agent->transform().position().x, 10.0f, 0.5f);
}

}  // namespace
}  // namespace fp

namespace fp {
namespace {

TEST(MeshRendererInScene, MaterialSwapPicksAnAuthoredColourAndRefusesUnknownOnes) {
  Scene scene;
  Load(scene, R"({"objects": [{"name": "Lamp", "components": [{"type": "MeshRenderer",
    "color": [1, 1, 1], "materials": [[1, 0, 0], [0, 0, 1, 0.5]]}]}]})");
  auto* r = scene.Find("/Lamp")->GetComponent<MeshRenderer>();
  ASSERT_EQ(r->materials.size(), 2u);
  // Index 1 is the second colour in the list, and it becomes the renderer's current one. With two
  // entries, 2 and -1 are the nearest indices out of range on either side.
  EXPECT_TRUE(r->SwapMaterial(1));
  EXPECT_EQ(r->GetColor("_BaseColor"), (Color{0, 0, 1, 0.5f}));
  EXPECT_FALSE(r->SwapMaterial(2));
  EXPECT_FALSE(r->SwapMaterial(-1));
  EXPECT_EQ(r->color, (Color{0, 0, 1, 0.5f})) << "a refused swap changes nothing";
  r->SetColor("_EmissionColor", {1, 1, 0, 1});
  EXPECT_EQ(r->GetColor("_EmissionColor"), (Color{1, 1, 0, 1}));
  EXPECT_EQ(r->GetColor("_BaseColor"), (Color{0, 0, 1, 0.5f}));

  // Loaded directly and not through Load, which would fail the test on the very error that is
  // expected here.
  Scene bad;
  auto res = LoadSceneText(R"({"objects": [{"name": "Lamp", "components": [{"type": "MeshRenderer",
    "materials": [[1, 0]]}]}]})",
                           "fixture", bad);
  EXPECT_FALSE(res.ok);
  EXPECT_NE(res.error.find("/Lamp: MeshRenderer.materials"), std::string::npos) << res.error;
}

}  // namespace
}  // namespace fp

namespace fp {
namespace {

TEST(SceneViewFrame, DrawsActiveRenderersWithTheirBlendShapesAndSkipsHiddenOnes) {
  Scene scene;
  Load(scene, R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 5, -10], "components": [{"type": "Camera"}]},
    {"name": "Heap", "components": [{"type": "MeshRenderer", "blendShapes": [100, 0, 50]}]},
    {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]},
    {"name": "Off", "components": [{"type": "MeshRenderer"}]}
  ]})");
  scene.Find("/Off")->GetComponent<MeshRenderer>()->SetEnabled(false);
  scene.Frame(kFrame);
  SceneView view;
  FrameDesc frame;
  view.Build(scene, frame, 640, 360, kFrame);
  ASSERT_EQ(frame.items.size(), 1u) << "inactive objects and disabled renderers are not drawn";
  const Mat4& m = frame.items[0].model;
  // The length of a column in the upper 3x3 part is the scale along that axis, whatever the
  // rotation. The weight of 50 in the last blend shape gives 1 + 50/100 = 1.5 in column 2.
  auto column = [&](int c) { return Vec3{m.at(0, c), m.at(1, c), m.at(2, c)}.Length(); };
  EXPECT_NEAR(column(0), 1.0f, 1e-5f);
  EXPECT_NEAR(column(1), 2.0f, 1e-5f) << "blend shape 0 at 100 doubles the height";
  EXPECT_NEAR(column(2), 1.5f, 1e-5f);
  EXPECT_EQ(frame.camera.position, (Vec3{0, 5, -10}));
}

}  // namespace
}  // namespace fp
