// Timed tasks: when a wait ends, what ends a task, and many tasks at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Probes.h"

namespace fp::test {
namespace {

// Runs coroutine tasks on a scene stepped by hand at 60 frames a second and checks the frame in
// which each wait ends. A task runs at once up to its first co_await, then the scene's task list
// resumes it during a later frame. Tasks started through `probe` end with its object, while those
// started with a null owner don't. Journal is shared between tests, so SetUp clears it before
// making the probe.
class Tasks : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    probe = scene.CreateObject("Owner").AddComponent<HookProbe>();
    probe->label = "P";
    scene.Awake();
  }
  // Frame numbers at which `marks` were noted.
  std::vector<long> frames;
  // Declared after `frames`, so it is destroyed first, and a task still waiting in it doesn't
  // outlive the vector it refers to.
  Scene scene;
  HookProbe* probe = nullptr;
};

// The coroutine keeps the references, not copies, so `frames` and `scene` must outlive the wait.
Task WaitThenMark(float seconds, std::vector<long>& frames, Scene& scene) {
  co_await Wait(seconds);
  frames.push_back(scene.frameCount());
}

struct WaitCase {
  const char* name;
  float seconds;
  long startFrame;   // the task starts in the Update of this frame (0: before the first frame)
  long resumeFrame;  // first frame whose game time reaches the end of the wait
};

class TaskWaits : public Tasks, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(TaskWaits, ResumeInTheFirstFrameThatReachesTheEnd) {
  const WaitCase& c = GetParam();
  auto start = [&] { probe->Run(WaitThenMark(c.seconds, frames, scene)); };
  // Frame 0 never gets an Update, so that case starts here, at game time zero.
  if (c.startFrame == 0) start();
  probe->onUpdate = [&](HookProbe& p) {
    if (p.scene().frameCount() == c.startFrame) start();
  };
  // The five extra frames would expose a task that resumed late or was started twice.
  Step(scene, static_cast<int>(c.resumeFrame) + 5);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], c.resumeFrame);
}

// Half a second is 30 frames, so a start in frame 10 resumes in frame 40. 0.025 s is one and a
// half frames: started in frame 1 it ends between frames 2 and 3, and resumes in 3. A zero wait
// inside Update still gives up the rest of its frame.
INSTANTIATE_TEST_SUITE_P(Table, TaskWaits,
                         ::testing::Values(WaitCase{"ZeroBeforeFirstFrame", 0, 0, 1},
                                           WaitCase{"ZeroInUpdateWaitsForNextFrame", 0, 3, 4},
                                           WaitCase{"NegativeIsLikeZero", -1, 3, 4},
                                           WaitCase{"OneFrame", 1.0f / 60, 3, 4},
                                           WaitCase{"HalfSecondFromStart", 0.5f, 0, 30},
                                           WaitCase{"HalfSecondFromFrame10", 0.5f, 10, 40},
                                           WaitCase{"OneSecondFromFrame1", 1.0f, 1, 61},
                                           WaitCase{"BetweenFrames", 0.025f, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tasks, TaskRunsAtOnceUpToItsFirstWait) {
  int steps = 0;
  // State is passed as a parameter, not captured: a coroutine's captures live in the lambda
  // object, here a temporary that is gone before the task resumes, while parameters are kept in
  // the coroutine's own frame.
  probe->Run([](int& n) -> Task {
    ++n;
    co_await Wait(1);
    ++n;
  }(steps));
  EXPECT_EQ(steps, 1);
  Step(scene, 59);
  EXPECT_EQ(steps, 1);
  scene.Frame(kFrame);
  EXPECT_EQ(steps, 2);
}

TEST_F(Tasks, TaskOfDestroyedObjectEndsWithoutRunningOn) {
  bool after = false;
  // A local whose destructor reports back: it fires when the suspended coroutine is destroyed,
  // even though the code after the wait never ran.
  struct Flag {
    bool* destroyed;
    ~Flag() { *destroyed = true; }
  };
  bool frameFreed = false;
  probe->Run([](bool& ran, bool& freed) -> Task {
    Flag f{&freed};
    co_await Wait(0.1f);
    ran = true;
  }(after, frameFreed));
  scene.Destroy(probe->gameObject());
  Step(scene, 20);
  EXPECT_FALSE(after) << "the code after the wait never runs";
  EXPECT_TRUE(frameFreed) << "the task's frame (and its locals) is released";
  EXPECT_EQ(scene.tasks().waiting(), 0u);
}

TEST_F(Tasks, SeveralTasksOfOneBehaviourRunIndependently) {
  std::vector<std::string> log;
  auto every = [](std::vector<std::string>& out, const char* name, float period,
                  int times) -> Task {
    for (int i = 0; i < times; ++i) {
      co_await Wait(period);
      out.push_back(name);
    }
  };
  probe->Run(every(log, "fast", 0.1f, 3));
  probe->Run(every(log, "slow", 0.25f, 1));
  Step(scene, 30);
  // The fast task marks frames 6, 12 and 18 and the slow one frame 15, so "slow" falls between the
  // second and third "fast".
  const std::vector<std::string> expected = {"fast", "fast", "slow", "fast"};
  EXPECT_EQ(log, expected);
}

TEST_F(Tasks, TaskStartingAnotherTask) {
  std::vector<long> marks;
  struct Ctx {
    HookProbe* p;
    std::vector<long>* marks;
    Scene* scene;
  } ctx{probe, &marks, &scene};
  auto inner = [](Ctx c) -> Task {
    c.marks->push_back(-c.scene->frameCount());  // inner ran up to its wait inside outer
    co_await Wait(0.5f);
    c.marks->push_back(c.scene->frameCount());
  };
  // `inner` is captured by copy and used after a wait, so the named `outer` lambda has to stay
  // alive while its task runs, as it does here.
  auto outer = [inner](Ctx c) -> Task {
    co_await Wait(0.25f);
    c.p->Run(inner(c));
    co_await Wait(0);
    c.marks->push_back(100 + c.scene->frameCount());
  };
  probe->Run(outer(ctx));
  Step(scene, 60);
  // Outer's 0.25 s end in frame 15, where inner starts and notes -15. Outer's zero wait ends in
  // frame 16, noted as 116, and inner's half second ends in 15 + 30 = 45.
  const std::vector<long> expected = {-15, 116, 45};
  EXPECT_EQ(marks, expected);
}

TEST_F(Tasks, TenThousandWaitingTasksAllResumeOnTime) {
  int done = 0;
  auto wait = [](int& n, float s) -> Task {
    co_await Wait(s);
    ++n;
  };
  // Ten wait lengths from 0.5 to 1.4 s, a thousand tasks each. Only the 0.5 s group is due by
  // frame 30; the longest needs 84 frames, within the 90 stepped in total.
  for (int i = 0; i < 10000; ++i) probe->Run(wait(done, 0.5f + (i % 10) * 0.1f));
  EXPECT_EQ(scene.tasks().waiting(), 10000u);
  Step(scene, 30);
  EXPECT_EQ(done, 1000);
  Step(scene, 60);
  EXPECT_EQ(done, 10000);
  EXPECT_EQ(scene.tasks().waiting(), 0u);
}

TEST_F(Tasks, AnHourOfFramesIsAnHourAndAWaitThenStillEndsOnTime) {
  // Game time must not drift over a long session: 216,000 frames of 1/60 s are one hour, and a
  // wait started then ends in the frame that reaches its end.
  for (int i = 0; i < 216000; ++i) scene.Frame(kFrame);
  EXPECT_NEAR(scene.time(), 3600.0f, 0.01f);
  int done = 0;
  auto wait = [](int& n) -> Task {
    co_await Wait(0.5f);
    ++n;
  };
  probe->Run(wait(done));
  // Half a second is 30 frames, but only 29 and 31 are checked, leaving one frame of slack for
  // float rounding at such a large time.
  Step(scene, 29);
  EXPECT_EQ(done, 0);
  Step(scene, 2);
  EXPECT_EQ(done, 1);
}

TEST_F(Tasks, TaskWithoutOwnerOutlivesObjects) {
  bool ran = false;
  scene.tasks().Start(
      [](bool& r) -> Task {
        co_await Wait(0.05f);
        r = true;
      }(ran),
      nullptr);
  scene.Destroy(probe->gameObject());
  Step(scene, 5);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace fp::test
