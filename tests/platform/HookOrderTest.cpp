// The hook contract and the order of one frame, seen through the journal of probe behaviours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Probes.h"
#include "platform/Registry.h"

namespace fp::test {
namespace {

// Root A with child B, root C inactive with child D, root E with a disabled probe.
const char* kTree = R"({ "objects": [
  { "name": "A", "components": [ { "type": "HookProbe", "label": "A" } ],
    "children": [ { "name": "B", "components": [ { "type": "HookProbe", "label": "B" } ] } ] },
  { "name": "C", "active": false, "components": [ { "type": "HookProbe", "label": "C" } ],
    "children": [ { "name": "D", "components": [ { "type": "HookProbe", "label": "D" } ] } ] },
  { "name": "E", "components": [ { "type": "HookProbe", "label": "E", "enabled": false } ] }
]})";

// Each test gets a fresh scene, but Journal() hands out one list shared by every probe, so SetUp
// empties it to keep entries of an earlier test out of the exact comparisons below.
class HookOrder : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  // Neither the lookup nor the component is tested for null, so the path must name an existing
  // object that carries a HookProbe. The reference is good only while that object lives.
  HookProbe& Probe(const char* path) { return *scene.Find(path)->GetComponent<HookProbe>(); }
  Scene scene;
};

TEST_F(HookOrder, LoadedSceneCreatesEverythingBeforeAnyStartAndEnablesAfterCreate) {
  Load(scene, kTree);
  EXPECT_TRUE(Journal().empty()) << "loading alone runs no hook: " << Show(Journal());
  scene.Awake();
  // A copy, because the journal itself is cleared before the first frame.
  const auto awake = Journal();
  for (const char* l : {"A", "B", "E"})
    EXPECT_EQ(CountOf(awake, std::string(l) + ".OnCreate"), 1) << l << ": " << Show(awake);
  // E is left out because its probe is disabled. The loop above has proved that OnCreate is
  // present, so its index is at least 0, and a missing OnEnable (-1) cannot pass as coming later.
  for (const char* l : {"A", "B"}) {
    int created = IndexOf(awake, std::string(l) + ".OnCreate");
    int enabled = IndexOf(awake, std::string(l) + ".OnEnable");
    EXPECT_GT(enabled, created) << l << ": " << Show(awake);
  }
  EXPECT_EQ(IndexOf(awake, "E.OnEnable"), -1) << "a disabled behaviour is created, not enabled";
  for (const char* l : {"C", "D"})
    EXPECT_EQ(IndexOf(awake, std::string(l) + ".OnCreate"), -1) << "inactive " << l;
  EXPECT_EQ(IndexOf(awake, "A.OnStart"), -1) << "starts wait for the first frame";

  Journal().clear();
  scene.Frame(kFrame);
  // Comparing the whole list also proves that C, D and E stay silent. Hooks run phase by phase:
  // both probes start before either updates, and both update before either runs LateUpdate.
  const std::vector<std::string> first = {"A.OnStart", "B.OnStart",    "A.Update",
                                          "B.Update",  "A.LateUpdate", "B.LateUpdate"};
  EXPECT_EQ(Journal(), first);
  Journal().clear();
  scene.Frame(kFrame);
  const std::vector<std::string> second = {"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"};
  EXPECT_EQ(Journal(), second);
}

TEST_F(HookOrder, FrameRunsUpdateThenTasksThenTweensThenLateUpdateThenDestruction) {
  Load(scene, kTree);
  HookProbe& a = Probe("/A");
  a.onStart = [](HookProbe& self) {
    // The probe comes in as a parameter and not as a capture. A coroutine keeps its parameters in
    // its own frame, while captures live in the lambda object, a temporary that is gone by the
    // time the task resumes.
    self.Run([](HookProbe& p) -> Task {
      // The start hook runs in the first frame, whose entries are cleared. A.task can therefore
      // appear in the second frame only because Wait(0) gives way until then.
      co_await Wait(0);
      p.Note("task");
    }(self));
    self.scene().tweens().Value(self.gameObject(), 1.0f, [&self](float) { self.Note("tween"); });
  };
  a.onLate = [](HookProbe& self) {
    // The count already reads 2 inside the second Frame call. B is marked for destruction from A's
    // LateUpdate, before B's own LateUpdate has run, so the list below shows that B still gets
    // that hook before it goes.
    if (self.scene().frameCount() == 2) self.scene().Destroy(*self.scene().Find("/A/B"));
  };
  scene.Awake();
  scene.Frame(kFrame);
  Journal().clear();
  scene.Frame(kFrame);
  const std::vector<std::string> expected = {"A.Update",    "B.Update",     "A.task",
                                             "A.tween",     "A.LateUpdate", "B.LateUpdate",
                                             "B.OnDisable", "B.OnDestroy"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(HookOrder, UpdateFollowsCreationOrderOfBehavioursNotHierarchy) {
  GameObject& root = scene.CreateObject("Root");
  GameObject& child = scene.CreateObject("Child", &root.transform());
  GameObject& other = scene.CreateObject("Other");
  // Objects are made as root, child, other, and components are added as other, child, root. Order
  // of object creation or of the hierarchy would put root first, so the expected list can only
  // come from the order in which the behaviours were added.
  other.AddComponent<HookProbe>()->label = "other";
  child.AddComponent<HookProbe>()->label = "child";
  root.AddComponent<HookProbe>()->label = "root";
  scene.Awake();
  scene.Frame(kFrame);
  Journal().clear();
  scene.Frame(kFrame);
  const std::vector<std::string> expected = {"other.Update",     "child.Update",
                                             "root.Update",      "other.LateUpdate",
                                             "child.LateUpdate", "root.LateUpdate"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(HookOrder, HooksReachOnlyTypesThatOverrideThem) {
  // The mask is compared for equality, not tested for one bit, so a hook wrongly registered for
  // the type fails here as well.
  EXPECT_EQ(Registry::Of<StartOnlyProbe>().hooks, unsigned(kHookStart));
  EXPECT_EQ(Registry::Of<Counter>().hooks, unsigned(kHookUpdate));
  for (int i = 0; i < 50; ++i) scene.CreateObject("Idle").AddComponent<StartOnlyProbe>();
  auto* counter = scene.CreateObject("Busy").AddComponent<Counter>();
  scene.Awake();
  Step(scene, 3);
  // The scene holds 51 behaviours by now, but the 50 that override only the start hook take no
  // place in the per-frame lists.
  EXPECT_EQ(scene.updateCount(), 1u) << "only the Counter walks the update list";
  EXPECT_EQ(scene.lateUpdateCount(), 0u);
  EXPECT_EQ(counter->updates, 3);
  // This looks at one of the 50 probes. After three frames it has started once, so having no
  // update does not cost a behaviour its start.
  EXPECT_EQ(scene.FindObjectOfType<StartOnlyProbe>()->starts, 1);
}

TEST_F(HookOrder, InactiveObjectActivatedLaterIsCreatedAndEnabledInsideSetActive) {
  Load(scene, kTree);
  scene.Awake();
  Step(scene, 2);
  // Testing the first character works because every label in kTree is a single letter. The journal
  // has not been cleared since loading, so this covers Awake and both frames.
  for (auto& e : Journal()) EXPECT_TRUE(e[0] != 'C' && e[0] != 'D') << e;
  Journal().clear();
  scene.Find("/C")->SetActive(true);
  const auto inside = Journal();
  // Two hooks for each of C and D fill all four places, which leaves no room for an early OnStart.
  // The order between parent and child is left open here.
  EXPECT_EQ(inside.size(), 4u) << Show(inside);
  for (const char* l : {"C", "D"}) {
    int created = IndexOf(inside, std::string(l) + ".OnCreate");
    EXPECT_NE(created, -1) << l << ": " << Show(inside);
    EXPECT_GT(IndexOf(inside, std::string(l) + ".OnEnable"), created) << l;
  }
  Journal().clear();
  scene.Frame(kFrame);
  EXPECT_TRUE(Before(Journal(), "C.OnStart", "C.Update"));
  EXPECT_TRUE(Before(Journal(), "D.OnStart", "D.Update"));

  Journal().clear();
  scene.Find("/C")->SetActive(false);
  // Switching off the parent reaches the child too, parent first, although D's own active flag was
  // never touched.
  const std::vector<std::string> off = {"C.OnDisable", "D.OnDisable"};
  EXPECT_EQ(Journal(), off);
  Journal().clear();
  scene.Frame(kFrame);
  for (auto& e : Journal()) EXPECT_TRUE(e[0] != 'C' && e[0] != 'D') << e;
  Journal().clear();
  scene.Find("/C")->SetActive(true);
  const std::vector<std::string> again = {"C.OnEnable", "D.OnEnable"};
  EXPECT_EQ(Journal(), again) << "OnCreate and OnStart run once only";
  Journal().clear();
  scene.Frame(kFrame);
  EXPECT_EQ(IndexOf(Journal(), "C.OnStart"), -1);
}

TEST_F(HookOrder, DisabledBehaviourStartsOnlyOnceEnabled) {
  Load(scene, kTree);
  scene.Awake();
  Step(scene, 2);
  EXPECT_EQ(IndexOf(Journal(), "E.Update"), -1);
  EXPECT_EQ(IndexOf(Journal(), "E.OnStart"), -1);
  Journal().clear();
  Probe("/E").SetEnabled(true);
  // E was already created in Awake, so enabling it brings OnEnable alone, unlike C above, whose
  // creation also waited. OnStart is left to the next frame.
  EXPECT_EQ(Journal(), std::vector<std::string>{"E.OnEnable"});
  scene.Frame(kFrame);
  EXPECT_TRUE(Before(Journal(), "E.OnStart", "E.Update"));
  Journal().clear();
  Probe("/E").SetEnabled(false);
  EXPECT_EQ(Journal(), std::vector<std::string>{"E.OnDisable"});
  scene.Frame(kFrame);
  EXPECT_EQ(CountOf(Journal(), "E.Update"), 0);
}

TEST_F(HookOrder, ObjectMadeDuringUpdateIsCreatedAtOnceAndStartsNextFrame) {
  Load(scene, kTree);
  // The label set on the template travels to the copy, which is why the entries below begin with
  // N.
  scene.CreateTemplate("New").AddComponent<HookProbe>()->label = "N";
  Probe("/A").onUpdate = [](HookProbe& self) {
    // Without this guard A would make another N in every frame and the third frame's list would
    // not hold.
    if (self.scene().frameCount() != 2) return;
    self.scene().Instantiate(*self.scene().FindTemplate("New"));
  };
  scene.Awake();
  scene.Frame(kFrame);
  Journal().clear();
  scene.Frame(kFrame);
  // N's create and enable hooks sit between A.Update and B.Update because they run inside the
  // Instantiate call, in the middle of the update pass.
  const std::vector<std::string> made = {"A.Update", "N.OnCreate",   "N.OnEnable",
                                         "B.Update", "A.LateUpdate", "B.LateUpdate"};
  EXPECT_EQ(Journal(), made) << "no start or update for N in the frame that made it";
  Journal().clear();
  scene.Frame(kFrame);
  // N starts ahead of all updates but updates last, since its behaviour is the newest.
  const std::vector<std::string> next = {"N.OnStart",    "A.Update",     "B.Update",    "N.Update",
                                         "A.LateUpdate", "B.LateUpdate", "N.LateUpdate"};
  EXPECT_EQ(Journal(), next);
}

TEST_F(HookOrder, DestroyDuringUpdateTakesEffectAtTheEndOfTheFrame) {
  Load(scene, kTree);
  GameObject& a = *scene.Find("/A");
  Ref<GameObject> b = scene.Find("/A/B")->ref();
  std::size_t objects = scene.objectCount();
  bool sawChild = false, refDuringFrame = false;
  Probe("/A").onUpdate = [&](HookProbe& self) {
    if (self.scene().frameCount() != 2) return;
    // B is asked for twice and would also go along with its parent A. The counts of one further
    // down prove that overlapping requests still give each probe a single OnDestroy.
    self.scene().Destroy(*b);
    self.scene().Destroy(self.gameObject());  // twice the same root is harmless
    self.scene().Destroy(*b);
  };
  // B's LateUpdate comes after A's Update in the same frame, so it sees the state between the
  // request and the removal.
  Probe("/A/B").onLate = [&](HookProbe& self) {
    if (self.scene().frameCount() != 2) return;
    sawChild = a.transform().childCount() == 1;
    refDuringFrame = static_cast<bool>(b);
  };
  scene.Awake();
  scene.Frame(kFrame);
  Journal().clear();
  scene.Frame(kFrame);
  EXPECT_TRUE(sawChild) << "B is still A's child until the frame ends";
  EXPECT_TRUE(refDuringFrame);
  EXPECT_EQ(CountOf(Journal(), "B.Update"), 1) << Show(Journal());
  EXPECT_EQ(CountOf(Journal(), "A.OnDestroy"), 1);
  EXPECT_EQ(CountOf(Journal(), "B.OnDestroy"), 1);
  EXPECT_TRUE(Before(Journal(), "B.LateUpdate", "B.OnDisable"));
  EXPECT_TRUE(Before(Journal(), "B.OnDisable", "B.OnDestroy"));
  EXPECT_FALSE(b);
  EXPECT_EQ(scene.Find("/A"), nullptr);
  // Two objects fewer: A and its child B.
  EXPECT_EQ(scene.objectCount(), objects - 2);
  Journal().clear();
  scene.Frame(kFrame);
  for (auto& e : Journal()) EXPECT_TRUE(e[0] != 'A' && e[0] != 'B') << e;
}

TEST_F(HookOrder, DestroyWithDelayWaitsForTheFrameThatReachesIt) {
  Load(scene, kTree);
  scene.Awake();
  Ref<GameObject> e = scene.Find("/E")->ref();
  // With 60 frames to the second, 29 frames reach about 0.483 s and the 30th reaches 0.5 s, so the
  // object has to survive the first check and be gone at the second.
  scene.Destroy(*e, 0.5f);  // at game time 0
  Step(scene, 29);
  EXPECT_TRUE(e) << "alive at t = " << scene.time();
  scene.Frame(kFrame);
  EXPECT_FALSE(e) << "gone at the end of the frame at t = " << scene.time();
}

TEST_F(HookOrder, RefsTestTrueUntilTheDestroyTakesEffect) {
  std::vector<Ref<GameObject>> list;
  for (int i = 0; i < 3; ++i) list.push_back(scene.CreateObject("Item").ref());
  // A ref to a component is built from its pointer and the token of the object's own ref, so it
  // turns false together with the object.
  Ref<Transform> middleTransform(&list[1]->transform(), list[1].token());
  scene.Awake();
  scene.Destroy(*list[1]);
  EXPECT_TRUE(list[1]) << "destruction is deferred";
  EXPECT_TRUE(middleTransform);
  scene.Frame(kFrame);
  EXPECT_TRUE(list[0]);
  EXPECT_FALSE(list[1]);
  EXPECT_EQ(list[1].get(), nullptr);
  EXPECT_FALSE(middleTransform);
  EXPECT_TRUE(list[2]);
  EXPECT_FALSE(Ref<GameObject>());
  EXPECT_TRUE(list[1] == Ref<GameObject>()) << "a dead ref equals an empty one";
}

struct StepCase {
  const char* name;
  std::vector<float> frames;
  long steps;
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

// The first case fixes the step length: one frame of 0.02 s gives one step.
TEST_P(FixedSteps, CountFollowsGameTimeAndOnlyABacklogIsDropped) {
  Scene scene;
  scene.Awake();
  for (float dt : GetParam().frames) scene.Frame(dt);
  EXPECT_EQ(scene.physicsStepCount(), GetParam().steps);
}

// Sixty frames make one second, or 1 / 0.02 = 50 steps. The pair 0.265 + 0.015 adds up to 0.28 s
// and all 14 steps, so nothing is lost. A one-second stall would be 50 steps alone, yet with the
// 0.01 s after it only 13 are run. Negative and NaN frames add no time, which leaves the single
// step of the last 0.02 s.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedSteps,
    ::testing::Values(StepCase{"OneStep", {0.02f}, 1},
                      StepCase{"SecondAt60Fps", std::vector<float>(60, kFrame), 50},
                      StepCase{"RemainderOfACappedFrameIsKept", {0.265f, 0.015f}, 14},
                      StepCase{"StallIsCappedAtAQuarterSecond", {1.0f, 0.01f}, 13},
                      StepCase{"NegativeAndNaNFramesAreZero", {-1.0f, std::nanf(""), 0.02f}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fp::test
