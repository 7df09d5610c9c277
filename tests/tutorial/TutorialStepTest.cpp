// The tutorial's step script, its start-up replay of the stored level, and LevelPlus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TutorialFixture.h"
#include "platform/Storage.h"

namespace fp::test {
namespace {

using Set = std::set<std::string>;

struct StepCase {
  int level;
  Set settled;  // shown once every wait and camera view of the step is over
  Set passing;  // shown for a while and hidden again by the step (camera views, hand, outline)
};

// Every step replayed from a stored level, on a scene where everything starts shown.
const std::vector<StepCase> kSteps = {
    {0, {"Ok0"}, {"Hand", "Cam0"}},
    {1, {"Ok1"}, {"Outline"}},
    {2, {"Level3Trigger"}, {}},
    {3, {"Ok2"}, {"Cam2"}},
    {4, {"Ok3", "Coffe1"}, {"Cam3"}},
    {5, {"Ok4"}, {"Cam4", "Cam5"}},
    {6, {"Ok5"}, {}},
    {7, {"Ok6", "SnowBoard1"}, {"Cam7"}},
    {8, {"Ok7"}, {"Cam9"}},
    {9, {"Ok8"}, {"Cam10"}},
    {10, {"Ok9", "Igloo1"}, {"Cam11"}},
    {11, {"Ok10", "Parking"}, {"Cam12"}},
    {12, {"Ok11"}, {}},
    {13, {}, {}},
    {14, {}, {}},  // past the last step: nothing is played
};

TEST_F(TutorialTest, StoredLevelReplaysOnlyItsOwnStepAfterTheReset) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE("stored level " + std::to_string(c.level));
    Prefs::SetInt("LEVEL", c.level);
    Load();
    // Everything the tutorial switches, except the replayed step, is hidden by the reset; from
    // then on collect what is ever shown until the step and its views have run out.
    Set ever;
    bool reset = false;
    while (scene->time() < 12) {
      scene->Frame(kFrame);
      if (!Shown("Coffe1Camera")) reset = true;  // shown by no step: hidden only by the reset
      if (!reset) continue;
      for (const auto& n : ShownTutorialObjects()) ever.insert(n);
    }
    ASSERT_TRUE(reset);
    EXPECT_EQ(tutorial->level, c.level);
    EXPECT_EQ(ShownTutorialObjects(), c.settled);
    Set expectedEver = c.settled;
    expectedEver.insert(c.passing.begin(), c.passing.end());
    EXPECT_EQ(ever, expectedEver);
  }
}

TEST_F(TutorialTest, PlayingTheStepsInTurnLeavesOnlyTheCurrentMarkerAndEveryOpenedArea) {
  // A new player's run: each step hides the marker of the step before it, so at any time one
  // marker at most is shown, while the areas the tutorial opened stay open.
  const std::vector<std::pair<int, Set>> expected = {
      {1, {"Ok1"}},
      {2, {"Level3Trigger"}},
      {3, {"Ok2"}},
      {4, {"Ok3", "Coffe1"}},
      {5, {"Ok4", "Coffe1"}},
      {6, {"Ok5", "Coffe1"}},
      {7, {"Ok6", "Coffe1", "SnowBoard1"}},
      {8, {"Ok7", "Coffe1", "SnowBoard1"}},
      {9, {"Ok8", "Coffe1", "SnowBoard1"}},
      {10, {"Ok9", "Coffe1", "SnowBoard1", "Igloo1"}},
      {11, {"Ok10", "Coffe1", "SnowBoard1", "Igloo1", "Parking"}},
      {12, {"Ok10", "Ok11", "Coffe1", "SnowBoard1", "Igloo1", "Parking"}},
      {13, {"Ok10", "Coffe1", "SnowBoard1", "Igloo1", "Parking"}},
  };
  Load();
  RunUntil(8);  // step 0 and its view are over
  for (const auto& [step, shown] : expected) {
    SCOPED_TRACE("step " + std::to_string(step));
    tutorial->LevelPlus(step);
    RunUntil(scene->time() + 10);
    EXPECT_EQ(tutorial->level, step);
    EXPECT_EQ(ShownTutorialObjects(), shown);
  }
}

TEST_F(TutorialTest, FirstStartHidesEverythingAfterAFifthOfASecondThenPlaysStepZero) {
  Load();
  Frames(1);
  EXPECT_TRUE(Shown("Coffe1")) << "nothing is switched before 0.2 s";
  EXPECT_TRUE(Shown("Ok5"));
  float start = -1, camOn = -1, camOff = -1, handOff = -1;
  while (scene->time() < 6) {
    scene->Frame(kFrame);
    const float t = scene->time();
    if (start < 0 && !Shown("Coffe1")) {
      start = t;
      EXPECT_EQ(ShownTutorialObjects(), (Set{"Hand", "Ok0"}));
    }
    if (start < 0) continue;
    if (camOn < 0 && Shown("Cam0")) camOn = t;
    if (camOn >= 0 && camOff < 0 && !Shown("Cam0")) camOff = t;
    if (handOff < 0 && !Shown("Hand")) handOff = t;
  }
  const float tol = 2.5f * kFrame;
  EXPECT_NEAR(start, 0.2f, tol);
  EXPECT_NEAR(camOn - start, 1.0f, tol);
  EXPECT_NEAR(camOff - start, 4.0f, tol);
  EXPECT_NEAR(handOff - start, 2.0f, tol);
  EXPECT_FALSE(Prefs::HasKey("LEVEL")) << "replaying a step stores nothing";
}

TEST_F(TutorialTest, LevelSurvivesARestartAndOnlyTheCurrentStepIsShownAgain) {
  Load();
  PastReset();
  for (int step = 1; step <= 6; ++step) tutorial->LevelPlus(step);
  RunUntil(5);
  EXPECT_EQ(tutorial->level, 6);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 6);
  EXPECT_TRUE(Shown("Coffe1")) << "step 4 opened the coffee area";

  Restart();
  Frames(1);
  EXPECT_EQ(tutorial->level, 6) << "read back at start";
  RunUntil(5);
  EXPECT_FALSE(Shown("Coffe1")) << "an earlier step is not replayed";
  EXPECT_EQ(ShownTutorialObjects(), (Set{"Ok5"}));
}

struct LevelPlusCase {
  int level;   // the tutorial's level before the call
  int value;   // the step asked for
  bool plays;  // the step's first action happens
  int levelAfter;
  const char* marker;  // shown by the step's first actions
};

TEST_F(TutorialTest, LevelPlusPlaysAStepAboveTheLevelAndRaisesItByOne) {
  const std::vector<LevelPlusCase> cases = {
      {3, 3, false, 3, "Ok2"},  // not above: nothing
      {5, 3, false, 5, "Ok2"},
      {5, 7, true, 6, "Ok6"},  // skipping ahead plays the step, raises by one
      {0, 1, true, 1, "Ok1"},
      {12, 13, true, 13, nullptr},
      {13, 14, true, 14, nullptr},  // no such step: only the counter moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " asks for " + std::to_string(c.value));
    Prefs::DeleteAll();
    Prefs::SetInt("LEVEL", c.level);
    Load();
    PastReset();
    for (int i = 0; i < 12; ++i) Obj("Ok" + std::to_string(i)).SetActive(false);
    Prefs::DeleteAll();
    tutorial->LevelPlus(c.value);
    EXPECT_EQ(tutorial->level, c.levelAfter);
    EXPECT_EQ(Prefs::HasKey("LEVEL"), c.plays) << "written only when accepted";
    if (c.plays) {
      EXPECT_EQ(Prefs::GetInt("LEVEL"), c.levelAfter);
    }
    if (c.marker) {
      EXPECT_EQ(Shown(c.marker), c.plays);
    }
  }
}

TEST_F(TutorialTest, SkippedStepCanBeAskedForAgainOnceTheCounterCatchesUp) {
  Prefs::SetInt("LEVEL", 5);
  Load();
  PastReset();
  tutorial->LevelPlus(7);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 6);
  RunUntil(4);
  EXPECT_TRUE(Shown("SnowBoard1"));
  Obj("SnowBoard1").SetActive(false);
  tutorial->LevelPlus(6);
  EXPECT_EQ(tutorial->level, 6) << "step 6 is not above the level";
  tutorial->LevelPlus(7);
  EXPECT_EQ(tutorial->level, 7);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 7);
  RunUntil(7);
  EXPECT_TRUE(Shown("SnowBoard1")) << "step 7 played a second time";
}

TEST_F(TutorialTest, OverlappingStepsKeepTheirOwnWaits) {
  Prefs::SetInt("LEVEL", 10);
  Load();
  PastReset();
  const float t0 = scene->time();
  tutorial->LevelPlus(11);  // wait 2, hide marker 9, wait 2, show marker 10 ...
  RunUntil(t0 + 1);
  tutorial->LevelPlus(12);  // wait 2, show marker 11
  RunUntil(t0 + 3.2f);
  EXPECT_FALSE(Shown("Ok9")) << "step 11 hid marker 9 two seconds after it began";
  EXPECT_TRUE(Shown("Ok11")) << "step 12 ran its own wait beside step 11's";
  EXPECT_FALSE(Shown("Ok10"));
  RunUntil(t0 + 4.2f);
  EXPECT_TRUE(Shown("Ok10"));
  EXPECT_TRUE(Shown("Parking"));
  EXPECT_EQ(tutorial->level, 12);
}

TEST_F(TutorialTest, UnassignedOptionalAreasAndShortListsAreSkipped) {
  // A scene that leaves the optional areas out and authors fewer views and markers than the
  // script uses must still play every step without touching anything that is not there.
  scene.reset();
  scene = std::make_unique<Scene>();
  SceneLoadResult r = LoadSceneText(R"({ "objects": [
      { "name": "Coffe1" }, { "name": "Ok0" },
      { "name": "Tutorial", "components": [ { "type": "TutorialManager",
          "coffe1": "/Coffe1", "okPrefab": ["/Ok0"] } ] } ] })",
                                    "fixture", *scene);
  ASSERT_TRUE(r.ok) << r.error;
  scene->Awake();
  auto* t = scene->Find("/Tutorial")->GetComponent<TutorialManager>();
  PastReset();
  for (int step = 1; step <= 13; ++step) t->LevelPlus(step);
  for (int i = 0; i < 60 * 10; ++i) scene->Frame(kFrame);
  EXPECT_EQ(t->level, 13);
  EXPECT_TRUE(scene->Find("/Coffe1")->activeSelf());
}

}  // namespace
}  // namespace fp::test
