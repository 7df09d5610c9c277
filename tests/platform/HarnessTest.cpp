// The scene tests' harness: a text that does not load fails the test with the loader's message,
// stepping stops where it says, and the data directory is the harness's own.
#include "../support/Harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Probes.h"
#include "platform/Storage.h"

namespace fp::test {
namespace {

namespace fs = std::filesystem;

// The smallest scene that shows waking: its one probe writes its hooks to the journal under the
// label A.
const char* kProbe = R"({ "objects": [
  { "name": "A", "components": [ { "type": "HookProbe", "label": "A" } ] } ] })";

TEST(Harness, TextThatDoesNotLoadFailsTheTestWithTheLoadersMessageAndWakesNothing) {
  // The journal is shared by all tests in the process, so entries from earlier ones must go first.
  Journal().clear();
  bool loaded = true;
  // The macro expects exactly one non-fatal failure whose message contains "fixture: /B", and
  // keeps it from failing this test. `loaded` is declared outside so that the result outlives the
  // block.
  EXPECT_NONFATAL_FAILURE(
      {
        Harness h;
        loaded = h.Load(R"({ "objects": [
          { "name": "A", "components": [ { "type": "HookProbe", "label": "A" } ] },
          { "name": "B", "components": [ { "type": "Nope" } ] } ] })");
      },
      "fixture: /B");
  EXPECT_FALSE(loaded);
  // A is valid and comes before the faulty B, yet none of its hooks ran: nothing is woken until
  // the whole text has loaded.
  EXPECT_TRUE(Journal().empty()) << Show(Journal());

  Harness h;
  ASSERT_TRUE(h.Load(kProbe));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnCreate", "A.OnEnable"})) << "woken";
}

TEST(Harness, StepUntilStopsAtTheFirstFrameThatHoldsOrAfterTheLimit) {
  struct Case {
    const char* name;
    long holdsAfter;  // frames after which the condition holds
    long limit;
    bool held;
    long framesRun;
  };
  // The condition is tested before the first frame and again after each one. So 0 runs no frame,
  // and a condition that comes true with frame 5 of 5 still counts as held.
  const Case cases[] = {
      {"holds already", 0, 5, true, 0},
      {"holds within the limit", 3, 5, true, 3},
      {"holds on the last frame allowed", 5, 5, true, 5},
      {"never within the limit", 9, 5, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case starts the frame count at 0.
    Harness h;
    ASSERT_TRUE(h.Load(kProbe));
    const bool held = h.StepUntil([&] { return h.scene.frameCount() >= c.holdsAfter; }, c.limit);
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(h.scene.frameCount(), c.framesRun);
  }
}

TEST(Harness, PhysicsStepsRunsFramesUntilThatManyStepsHavePassed) {
  Harness h;
  ASSERT_TRUE(h.Load(kProbe));
  h.PhysicsSteps(6);
  // Frames of a sixtieth of a second against steps of 0.02 s: the sixth step comes in frame 8.
  EXPECT_EQ(h.scene.physicsStepCount(), 6);
  // Seven frames make 0.117 s, enough for five steps; the eighth reaches 0.133 s and passes the
  // 0.12 s of the sixth.
  EXPECT_EQ(h.scene.frameCount(), 8);
  h.Frames(2, 0.05f);
  EXPECT_EQ(h.scene.frameCount(), 10);
  EXPECT_NEAR(h.scene.time(), 8 * kFrame + 0.1f, 1e-4f);
}

TEST(Harness, OwnDataDirectoryIsTheGamesWhileItLivesAndIsRemovedAfter) {
  std::string path;
  {
    Harness h("fp-harness");
    ASSERT_TRUE(h.data);
    path = h.data->path;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
    EXPECT_EQ(Storage::DataDirectory(), path);
    {
      // This form of the harness owns no directory, so its end must not remove the one it shares
      // with the outer harness.
      Harness relaunch{Harness::CurrentDataDir{}};
      EXPECT_FALSE(relaunch.data);
      EXPECT_EQ(Storage::DataDirectory(), path) << "a relaunch keeps the directory";
    }
    EXPECT_TRUE(fs::is_directory(path));
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(Harness, LogCapturesEveryLineWrittenWhileTheHarnessLives) {
  Harness h;
  Log::Info("before the scene loads");
  ASSERT_TRUE(h.Load(kProbe));
  Log::Warning("after");
  // The comparison is exact, so it also shows that loading a valid scene logs nothing itself.
  EXPECT_EQ(h.log.Texts(), (std::vector<std::string>{"before the scene loads", "after"}));
}

}  // namespace
}  // namespace fp::test
