// Trigger hooks through the scene: they run in the fixed physics steps and reach disabled
// behaviours of active objects, but not inactive objects.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "Probes.h"

namespace fp::test {
namespace {

// A trigger zone whose probe is disabled, and a kinematic mover far outside it.
const char* kZone = R"({"objects":[
  {"name":"Zone","components":[{"type":"BoxCollider","isTrigger":true,"size":[2,2,2]},
                               {"type":"HookProbe","label":"zone","enabled":false}]},
  {"name":"Mover","position":[10,0,0],
   "components":[{"type":"BoxCollider","size":[1,1,1]},{"type":"Rigidbody"}]}
]})";

class TriggerHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    Load(scene, kZone);
    scene.Awake();
    Step(scene, 3);
    Journal().clear();
  }
  Scene scene;
};

TEST_F(TriggerHooks, DisabledBehaviourGetsTriggerCallbacksButNoUpdate) {
  scene.Find("/Mover")->transform().SetPosition({0, 0, 0});
  long steps = scene.physicsStepCount();
  Step(scene, 3);  // 0.05 s: at least two physics steps of 0.02 s
  EXPECT_GE(scene.physicsStepCount() - steps, 2);
  EXPECT_EQ(CountOf(Journal(), "zone.OnTriggerEnter:Mover"), 1) << Show(Journal());
  EXPECT_GE(CountOf(Journal(), "zone.OnTriggerStay:Mover"), 1);
  EXPECT_EQ(CountOf(Journal(), "zone.Update"), 0);
  EXPECT_EQ(CountOf(Journal(), "zone.OnStart"), 0);
  scene.Find("/Mover")->transform().SetPosition({10, 0, 0});
  Step(scene, 3);
  EXPECT_EQ(CountOf(Journal(), "zone.OnTriggerExit:Mover"), 1) << Show(Journal());
}

TEST_F(TriggerHooks, StayRunsOncePerPhysicsStepNotPerFrame) {
  scene.Find("/Mover")->transform().SetPosition({0, 0, 0});
  Step(scene, 2);
  Journal().clear();
  long steps = scene.physicsStepCount();
  Step(scene, 60);
  long ran = scene.physicsStepCount() - steps;
  EXPECT_EQ(ran, 50) << "one second is fifty steps of 0.02 s";
  EXPECT_EQ(CountOf(Journal(), "zone.OnTriggerStay:Mover"), ran);
}

TEST_F(TriggerHooks, InactiveObjectGetsNoTriggerCallbacks) {
  scene.Find("/Zone")->SetActive(false);
  scene.Find("/Mover")->transform().SetPosition({0, 0, 0});
  Step(scene, 5);
  EXPECT_TRUE(Journal().empty()) << Show(Journal());
}

// A zone the mover already overlaps at load, with an enabled probe.
const char* kOverlapAtLoad = R"({"templates":[
  {"name":"Made","components":[{"type":"BoxCollider","isTrigger":true,"size":[2,2,2]},
                               {"type":"HookProbe","label":"made"}]}],
 "objects":[
  {"name":"Zone","components":[{"type":"BoxCollider","isTrigger":true,"size":[2,2,2]},
                               {"type":"HookProbe","label":"zone"}]},
  {"name":"Mover","components":[{"type":"BoxCollider","size":[1,1,1]},{"type":"Rigidbody"}]}
]})";

TEST(TriggerHookOrder, LongFirstFrameStartsTheZoneBeforeItsFirstTriggerHook) {
  Journal().clear();
  Scene scene;
  Load(scene, kOverlapAtLoad);
  // The zone's first trigger hook makes an overlapping object: it starts before the next step.
  scene.Find("/Zone")->GetComponent<HookProbe>()->onEnter = [](HookProbe& self) {
    self.scene().Instantiate(*self.scene().FindTemplate("Made"));
  };
  scene.Awake();
  Journal().clear();
  scene.Frame(0.07f);  // a slow first frame: three physics steps
  ASSERT_EQ(scene.physicsStepCount(), 3);
  const auto& j = Journal();
  const int start = IndexOf(j, "zone.OnStart");
  const int enter = IndexOf(j, "zone.OnTriggerEnter:Mover");
  ASSERT_NE(start, -1) << Show(j);
  ASSERT_NE(enter, -1) << Show(j);
  EXPECT_LT(start, enter) << Show(j);
  EXPECT_LT(enter, IndexOf(j, "zone.Update"));
  const int madeStart = IndexOf(j, "made.OnStart");
  const int madeEnter = IndexOf(j, "made.OnTriggerEnter:Mover");
  ASSERT_NE(madeStart, -1) << Show(j);
  ASSERT_NE(madeEnter, -1) << Show(j);
  EXPECT_LT(madeStart, madeEnter) << Show(j);
  EXPECT_EQ(CountOf(j, "zone.OnStart"), 1);
  EXPECT_EQ(CountOf(j, "made.OnStart"), 1);
}

}  // namespace
}  // namespace fp::test
