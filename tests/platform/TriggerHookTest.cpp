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

}  // namespace
}  // namespace fp::test
