// Animators: the state follows the parameters; events call the named operation once per crossing.
#include "platform/Animator.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Probes.h"

namespace fp::test {
namespace {

// Each test gets a fresh scene with one object, Walker, that carries both the Animator under test
// and an AllFields whose pokes count shows how often an event reached it. Tests set parameters,
// step the scene and read the state, cycle or count. The two pointers belong to objects of the
// scene, so they hold only while Walker exists.
class Animators : public ::testing::Test {
 protected:
  void SetUp() override {
    // Idle has no "when" and so is the default. Carry is listed before Walk, which decides the
    // state when both parameters are true. Walk lasts 1 s, so its event at 0.5 falls 30 frames in.
    Load(scene, R"({"objects":[{"name":"Walker","components":[
      {"type":"AllFields"},
      {"type":"Animator",
       "parameters":[{"name":"walking"},{"name":"carrying"}],
       "states":[{"name":"Idle"},{"name":"Carry","when":"carrying","length":2},
                 {"name":"Walk","when":"walking","length":1}],
       "events":[{"state":"Walk","time":0.5,"op":"Poke"},{"state":"Carry","time":0,"op":"Missing"}]}
    ]}]})");
    GameObject& o = *scene.Find("/Walker");
    animator = o.GetComponent<Animator>();
    fields = o.GetComponent<AllFields>();
    scene.Awake();
  }
  Scene scene;
  Animator* animator = nullptr;
  AllFields* fields = nullptr;
};

TEST_F(Animators, StateIsTheFirstWhoseParameterIsTrueElseTheDefault) {
  struct Case {
    bool walking, carrying;
    const char* state;
  };
  const Case cases[] = {
      {false, false, "Idle"}, {true, false, "Walk"}, {false, true, "Carry"}, {true, true, "Carry"}};
  // One animator serves all rows, so both parameters are set each time and nothing carries over.
  // No frame runs in between: the state must follow at once.
  for (const Case& c : cases) {
    animator->SetBool("walking", c.walking);
    animator->SetBool("carrying", c.carrying);
    EXPECT_EQ(animator->state(), c.state) << c.walking << c.carrying;
  }
  EXPECT_FALSE(animator->GetBool("unknown"));
  animator->SetBool("unknown", true);
  EXPECT_TRUE(animator->GetBool("unknown"));
}

TEST_F(Animators, EventCallsTheOperationOncePerCycleCrossing) {
  animator->SetBool("walking", true);
  Step(scene, 29);  // cycle at 29/60: before the event
  EXPECT_EQ(fields->pokes, 0);
  Step(scene, 2);
  EXPECT_EQ(fields->pokes, 1);
  // This ends at 60/60, a full cycle but not yet the event again. The next 60 frames pass 1.5, and
  // the 2 s frame after them passes 2.5 and 3.5.
  Step(scene, 29);
  EXPECT_EQ(fields->pokes, 1);
  Step(scene, 60);
  EXPECT_EQ(fields->pokes, 2);
  scene.Frame(2.0f);  // a long frame passes the event twice
  EXPECT_EQ(fields->pokes, 4);
  animator->SetBool("walking", false);
  Step(scene, 120);
  EXPECT_EQ(fields->pokes, 4) << "no events outside their state";
}

TEST_F(Animators, DisabledAnimatorStandsStill) {
  animator->SetBool("walking", true);
  animator->SetEnabled(false);
  Step(scene, 120);
  EXPECT_EQ(fields->pokes, 0);
  EXPECT_EQ(animator->cycle(), 0.0f);
}

TEST_F(Animators, EventWithoutOperationWarnsEachTime) {
  LogCapture log;
  animator->SetBool("carrying", true);
  // Carry's event sits at time 0, so the first frame already fires it. Carry lasts 2 s, so the 120
  // frames that follow pass the start once more, giving two warnings.
  Step(scene, 1);
  Step(scene, 120);
  EXPECT_EQ(log.Count("Animator /Walker: no behaviour has the operation 'Missing'"), 2u);
}

TEST_F(Animators, CopyKeepsStatesAndGetsItsOwnClock) {
  GameObject& copy = scene.Instantiate(*scene.Find("/Walker"));
  auto* a = copy.GetComponent<Animator>();
  auto* f = copy.GetComponent<AllFields>();
  a->SetBool("walking", true);
  // 40 frames pass the copy's event at frame 30 once, while the original stays in Idle and counts
  // nothing.
  Step(scene, 40);
  EXPECT_EQ(f->pokes, 1);
  EXPECT_EQ(fields->pokes, 0);
  scene.Destroy(copy);
  Step(scene, 120);  // the destroyed copy's animator is gone from the animation phase
  EXPECT_EQ(fields->pokes, 0);
}

// An animator that keeps its own "moving" boolean: true while something else moves its object
// faster than movingSpeed, false again the frame it stands, and the state follows.
TEST_F(Animators, AMovingParameterFollowsTheObjectsOwnSpeed) {
  animator->movingParameter = "walking";
  animator->movingSpeed = 0.5f;
  Transform& t = scene.Find("/Walker")->transform();
  Step(scene, 2);
  EXPECT_EQ(animator->state(), "Idle") << "standing";
  // Speed is metres a frame times 60. The rows alternate between Walk and Idle, so each must
  // change the state the row before it left.
  const struct {
    float metresAFrame;
    const char* state;
  } cases[] = {{0.05f, "Walk"},   // 3 m/s
               {0.005f, "Idle"},  // 0.3 m/s: below 0.5
               {0.02f, "Walk"},   // 1.2 m/s
               {0.0f, "Idle"}};
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      t.SetPosition(t.position() + Vec3{c.metresAFrame, 0, 0});
      Step(scene, 1);
    }
    EXPECT_EQ(animator->state(), c.state) << c.metresAFrame;
  }
  // The last row left the object standing with the parameter already false, so ten more still
  // frames have nothing to write.
  const long writes = animator->writes();
  Step(scene, 10);
  EXPECT_EQ(animator->writes(), writes) << "an unchanged value is not written again";
}

}  // namespace
}  // namespace fp::test
