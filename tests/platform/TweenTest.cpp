// Tweens: each kind, delay, ease, completion actions and destroyed targets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Tween.h"

namespace fp::test {
namespace {

// The target is created before Awake, and the numbers in the tests count on it starting at the
// origin with scale 1. Awake only prepares the scene; tweens move when a test runs frames.
class Tweening : public ::testing::Test {
 protected:
  void SetUp() override {
    target = &scene.CreateObject("Target");
    scene.Awake();
  }
  Scene scene;
  GameObject* target = nullptr;
};

// Durations of 1 s stepped in frames of 0.1 s make the fractions easy to read.
constexpr float kTenth = 0.1f;

// OutQuad is 1 - (1 - t)^2, so at t = 0.5 the fraction is 0.75, and 0.75 of the way from 0 to 4 is
// 3.
TEST_F(Tweening, DefaultEaseIsOutQuadThreeQuartersAtHalfTime) {
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
  scene.tweens().Move(target->transform(), {4, 0, 0}, 1.0f);
  Step(scene, 5, kTenth);
  EXPECT_NEAR(target->transform().position().x, 3.0f, 1e-3f);
  Step(scene, 5, kTenth);
  // Compared exactly, so the last frame has to land on the target value itself, however the ten
  // float steps of 0.1 add up.
  EXPECT_EQ(target->transform().position().x, 4.0f) << "ends exactly on the target";
}

struct EaseCase {
  Ease ease;
  float at;
  float expected;
};

// Inputs outside 0 to 1 are clamped: 2 gives 1 and -1 gives 0. InOutQuad at 0.25 is 2 * 0.25^2 =
// 0.125. The back curves overshoot in between, so only an end point is checked for them.
TEST(Ease, CurvesHaveTheirKnownValues) {
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutBounce, 1.0f, 1.0f},    {Ease::OutBack, 1.0f, 1.0f},
      {Ease::InBack, 0.0f, 0.0f},       {Ease::OutQuad, 2.0f, 1.0f},
      {Ease::OutQuad, -1.0f, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.at), c.expected, 1e-5f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.at;
  Ease e;
  EXPECT_TRUE(ParseEase("InOutCubic", e));
  EXPECT_EQ(e, Ease::InOutCubic);
  EXPECT_FALSE(ParseEase("Sideways", e));
}

TEST_F(Tweening, MoveLocalAndScaleReachTheirTargets) {
  GameObject& parent = scene.CreateObject("Parent");
  parent.transform().SetPosition({10, 0, 0});
  target->transform().SetParent(&parent.transform(), false);
  // Both tweens run side by side on one object. After 0.2 s of 0.5 s the fraction is 0.4: y is 0.4
  // * 2 = 0.8 and the scale is 1 + 0.4 * 2 = 1.8.
  scene.tweens().MoveLocal(target->transform(), {0, 2, 0}, 0.5f).SetEase(Ease::Linear);
  scene.tweens().Scale(target->transform(), {3, 3, 3}, 0.5f).SetEase(Ease::Linear);
  Step(scene, 2, kTenth);
  EXPECT_TRUE(Near(target->transform().localPosition(), {0, 0.8f, 0}, 1e-3f));
  EXPECT_TRUE(Near(target->transform().localScale(), {1.8f, 1.8f, 1.8f}, 1e-3f));
  Step(scene, 3, kTenth);
  // World position is the parent's 10 along x plus the local 2 along y, so the local tween leaves
  // the parent's offset alone.
  EXPECT_TRUE(Near(target->transform().position(), {10, 2, 0}));
  EXPECT_TRUE(Near(target->transform().localScale(), {3, 3, 3}));
}

TEST_F(Tweening, RotateTakesTheShortestWayThroughZero) {
  target->transform().SetEulerAngles({0, 350, 0});
  scene.tweens().Rotate(target->transform(), Quat::Euler(0, 10, 0), 1.0f).SetEase(Ease::Linear);
  Step(scene, 5, kTenth);
  // Halfway through the 20 degree turn the angle may be read as just above 0 or just below 360, so
  // both readings are accepted.
  float y = target->transform().eulerAngles().y;
  EXPECT_TRUE(std::fabs(y) < 0.05f || std::fabs(y - 360) < 0.05f) << "halfway is 0, not 180: " << y;
  Step(scene, 2, kTenth);
  // At 0.7 s the turn has covered 14 of its 20 degrees: 350 + 14 = 364, which reads as 4.
  EXPECT_NEAR(target->transform().eulerAngles().y, 4.0f, 0.05f);
  Step(scene, 3, kTenth);
  EXPECT_TRUE(SameTurn(target->transform().rotation(), Quat::Euler(0, 10, 0)));
}

TEST_F(Tweening, ColorAndValueTweensReadTheStartWhenTheyBegin) {
  // The getter and setter each hold a share of the colour, so it stays alive as long as either
  // closure does.
  auto tint = std::make_shared<Color>(Color{0, 0, 0, 1});
  scene.tweens()
      .ColorTo(
          *target, [tint] { return *tint; }, [tint](Color c) { *tint = c; }, Color{1, 0.5f, 0, 1},
          1.0f)
      .SetEase(Ease::Linear)
      .SetDelay(0.5f);
  *tint = Color{0, 0.5f, 1, 1};  // changed before the tween begins: this is its start
  std::vector<float> fractions;
  bool begun = false;
  scene.tweens()
      .Value(
          *target, 0.4f, [&](float f) { fractions.push_back(f); }, [&] { begun = true; })
      .SetEase(Ease::Linear);
  // Four frames over a 0.4 s duration report 0.25, 0.5, 0.75 and then exactly 1. The colour
  // tween's delay of 0.5 s has not run out yet.
  Step(scene, 4, kTenth);
  EXPECT_TRUE(begun);
  ASSERT_EQ(fractions.size(), 4u);
  EXPECT_NEAR(fractions[0], 0.25f, 1e-4f);
  EXPECT_EQ(fractions.back(), 1.0f);
  EXPECT_EQ(tint->b, 1.0f) << "still waiting for its delay";
  Step(scene, 6, kTenth);  // t = 1.0: half of the colour tween
  // Halfway from (0, 0.5, 1) to (1, 0.5, 0) all three channels are 0.5. A start read at creation,
  // (0, 0, 0), would give 0.25 for green and 0 for blue.
  EXPECT_NEAR(tint->r, 0.5f, 1e-3f);
  EXPECT_NEAR(tint->g, 0.5f, 1e-3f);
  EXPECT_NEAR(tint->b, 0.5f, 1e-3f);
  Step(scene, 5, kTenth);
  EXPECT_EQ(tint->r, 1.0f);
  EXPECT_EQ(tint->b, 0.0f);
}

TEST_F(Tweening, DelayTakesTheStartValueAfterTheDelay) {
  // Two frames leave 0.1 s of the delay. The third frame uses it up and shows fraction 0, the
  // fourth is halfway from -1 to 1, and the fifth ends the tween.
  scene.tweens().Move(target->transform(), {1, 0, 0}, 0.2f).SetDelay(0.3f).SetEase(Ease::Linear);
  Step(scene, 2, kTenth);
  target->transform().SetPosition({-1, 0, 0});  // moved during the delay
  scene.Frame(kTenth);                          // delay over: starts from -1
  EXPECT_TRUE(Near(target->transform().position(), {-1, 0, 0}, 1e-3f));
  scene.Frame(kTenth);
  EXPECT_TRUE(Near(target->transform().position(), {0, 0, 0}, 1e-3f));
  scene.Frame(kTenth);
  EXPECT_TRUE(Near(target->transform().position(), {1, 0, 0}));
}

TEST_F(Tweening, CompletionRunsOnceAtTheEnd) {
  int done = 0;
  float xAtCompletion = 0;
  scene.tweens().Move(target->transform(), {2, 0, 0}, 0.3f).OnComplete([&] {
    ++done;
    // Reading the position inside the action shows that the final value is written before the
    // action runs.
    xAtCompletion = target->transform().position().x;
  });
  Step(scene, 2, kTenth);
  EXPECT_EQ(done, 0);
  scene.Frame(kTenth);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(xAtCompletion, 2.0f);
  Step(scene, 10, kTenth);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(scene.tweens().running(), 0u);
}

TEST_F(Tweening, DestroyedTargetEndsWithoutCompletion) {
  int done = 0;
  scene.tweens().Move(target->transform(), {2, 0, 0}, 0.3f).OnComplete([&] { ++done; });
  // This tween is still in its one second delay when the target is destroyed, so both a moving and
  // a waiting tween have to be dropped.
  scene.tweens().Scale(target->transform(), {2, 2, 2}, 0.5f).SetDelay(1).OnComplete([&] {
    ++done;
  });
  scene.Frame(kTenth);
  scene.Destroy(*target);
  Step(scene, 20, kTenth);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(scene.tweens().running(), 0u);
}

TEST_F(Tweening, KillEndsTweensOfAnObjectWithoutCompletion) {
  int done = 0;
  GameObject& other = scene.CreateObject("Other");
  scene.tweens().Move(target->transform(), {2, 0, 0}, 0.3f).OnComplete([&] { ++done; });
  scene.tweens().Move(other.transform(), {2, 0, 0}, 0.3f).OnComplete([&] { done += 10; });
  scene.Frame(kTenth);
  scene.tweens().Kill(*target);
  Step(scene, 5, kTenth);
  // The target's action would add 1 and the other's adds 10, so exactly 10 means that killing one
  // object's tweens left the other's alone.
  EXPECT_EQ(done, 10);
  // A killed tween leaves the object where it was instead of jumping to the end.
  EXPECT_LT(target->transform().position().x, 2.0f);
}

TEST_F(Tweening, CompletionMayStartTheNextTween) {
  std::vector<std::string> events;
  // The action holds a Ref and tests it before use, because the object could be gone by the time
  // an action runs.
  Ref<GameObject> t = target->ref();
  scene.tweens()
      .Move(target->transform(), {1, 0, 0}, 0.2f)
      .SetEase(Ease::Linear)
      .OnComplete([&, t] {
        events.push_back("first");
        if (!t) return;
        t->scene()
            .tweens()
            .Move(t->transform(), {1, 1, 0}, 0.2f)
            .SetEase(Ease::Linear)
            .OnComplete([&] { events.push_back("second"); });
      });
  Step(scene, 2, kTenth);
  EXPECT_EQ(events, std::vector<std::string>{"first"});
  EXPECT_TRUE(Near(target->transform().position(), {1, 0, 0})) << "the new tween waits a frame";
  // The second tween takes its first 0.1 s of 0.2 s here, so y is halfway to 1.
  scene.Frame(kTenth);
  EXPECT_TRUE(Near(target->transform().position(), {1, 0.5f, 0}, 1e-3f));
  scene.Frame(kTenth);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Tweening, ZeroDurationJumpsAndCompletesInItsFirstFrame) {
  int done = 0;
  // With no duration there is no fraction to step through: the first frame writes the end value
  // and runs the action in the same frame.
  scene.tweens().Move(target->transform(), {5, 0, 0}, 0).OnComplete([&] { ++done; });
  scene.Frame(kTenth);
  EXPECT_EQ(target->transform().position().x, 5.0f);
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace fp::test
