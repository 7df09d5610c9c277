// How the player moves the tutorial on: the delivery counters and the three kinds of zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TutorialFixture.h"
#include "platform/Storage.h"

namespace fp::test {
namespace {

// Starts at level 5 so that step 7 is still ahead when the ninth delivery asks for it. Deliveries
// one to eight only raise the counter and store it; from the ninth on the counter stays put and
// each call becomes a request for step 7.
TEST_F(TutorialTest, EightCoffeeDeliveriesOnlyCountAndTheNinthAsksForStepSeven) {
  Prefs::SetInt("LEVEL", 5);
  Load();
  PastReset();
  for (int i = 1; i <= 8; ++i) {
    tutorial->CoffeAnimGet();
    EXPECT_EQ(tutorial->coffeAnimControl, i);
    EXPECT_EQ(Prefs::GetInt("COFFECONTROLL"), i);
    EXPECT_EQ(tutorial->level, 5);
  }
  // The request plays step 7 at once but raises the level by one only, 5 to 6. That leaves 7 above
  // the level, so the tenth delivery is accepted too and gives 7; the eleventh finds 7 not above 7
  // and changes nothing.
  tutorial->CoffeAnimGet();
  EXPECT_EQ(tutorial->coffeAnimControl, 8) << "the count stops at 8";
  EXPECT_EQ(tutorial->level, 6);
  EXPECT_TRUE(Shown("Ok6")) << "step 7 began";
  tutorial->CoffeAnimGet();  // every later delivery asks again; step 7 is above 6
  EXPECT_EQ(tutorial->level, 7);
  tutorial->CoffeAnimGet();
  EXPECT_EQ(tutorial->level, 7);

  Restart();
  EXPECT_EQ(tutorial->coffeAnimControl, 0) << "the key is written, never read back";
  // The stored 8 is overwritten with 1, because counting starts from the fresh field and not from
  // the preference.
  tutorial->CoffeAnimGet();
  EXPECT_EQ(Prefs::GetInt("COFFECONTROLL"), 1);
}

// Same pattern as the coffees with a limit of one: the second call leaves the counter at 1 and
// asks for step 9, which is above 8, so the level becomes 9 and is stored.
TEST_F(TutorialTest, FirstSkiKitDeliveryOnlyCountsAndTheSecondAsksForStepNine) {
  Prefs::SetInt("LEVEL", 8);
  Load();
  PastReset();
  tutorial->SnowAnimGet();
  EXPECT_EQ(tutorial->snoweAnimControl, 1);
  EXPECT_EQ(Prefs::GetInt("SNOWCONTROLL"), 1);
  EXPECT_EQ(tutorial->level, 8);
  tutorial->SnowAnimGet();
  EXPECT_EQ(tutorial->snoweAnimControl, 1);
  EXPECT_EQ(tutorial->level, 9);
  EXPECT_EQ(Prefs::GetInt("LEVEL"), 9);
  Restart();
  EXPECT_EQ(tutorial->snoweAnimControl, 0);
}

// Stores the level under a custom key before loading, so reading 3 back proves the authored key is
// used at start as well as for writing.
TEST_F(TutorialTest, PreferenceKeysAreTheAuthoredOnes) {
  Prefs::SetInt("TUT", 3);
  Load("", R"("levelString": "TUT", "coffeControllName": "CUPS", "snowControllName": "KITS",)");
  PastReset();
  EXPECT_EQ(tutorial->level, 3);
  // Cam2 is a passing view of step 3, so this has to be checked straight after the reset, while
  // the view is still up.
  EXPECT_EQ(ShownTutorialObjects(), (std::set<std::string>{"Ok2", "Cam2"}));
  tutorial->LevelPlus(4);
  tutorial->CoffeAnimGet();
  tutorial->SnowAnimGet();
  EXPECT_EQ(Prefs::GetInt("TUT"), 4);
  EXPECT_EQ(Prefs::GetInt("CUPS"), 1);
  EXPECT_EQ(Prefs::GetInt("KITS"), 1);
  // The default keys must stay absent; a write to both names would otherwise pass the checks
  // above.
  EXPECT_FALSE(Prefs::HasKey("LEVEL"));
  EXPECT_FALSE(Prefs::HasKey("COFFECONTROLL"));
}

// One walk-in and its result. A positive zoneLevel asks for that step; with 0 a TutorialOk hides
// itself when the player touches it, while a TutorialTrigger stays; -1 does neither.
struct ZoneCase {
  const char* type;  // TutorialOk or TutorialTrigger
  int zoneLevel;
  bool byPlayer;   // else a customer walks in
  int levelAfter;  // from a tutorial at level 2
  bool zoneShown;  // the zone's own object afterwards
};

TEST_F(TutorialTest, EnterZonesAskForTheirStepOnlyWhenThePlayerWalksIn) {
  const std::vector<ZoneCase> cases = {
      {"TutorialOk", 3, true, 3, true},
      {"TutorialOk", 0, true, 2, false},  // a marker that disappears when touched
      {"TutorialOk", -1, true, 2, true},
      {"TutorialOk", 3, false, 2, true},
      {"TutorialOk", 0, false, 2, true},
      {"TutorialOk", 2, true, 2, true},  // not above the level
      {"TutorialTrigger", 3, true, 3, true},
      {"TutorialTrigger", 0, true, 2, true},
      {"TutorialTrigger", 3, false, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " level " + std::to_string(c.zoneLevel) +
                 (c.byPlayer ? " player" : " customer"));
    // An accepted case stores level 3, so the level is put back to 2 before each load.
    Prefs::SetInt("LEVEL", 2);
    Load(ZoneJson("Zone", 0,
                  R"({ "type": ")" + std::string(c.type) + R"(", "level": )" +
                      std::to_string(c.zoneLevel) + " }"));
    PastReset();
    if (c.byPlayer)
      MovePlayer({0, 1, 0});
    else
      MoveWalker({0, 1, 0});
    Frames(5);
    EXPECT_EQ(tutorial->level, c.levelAfter);
    EXPECT_EQ(Shown("Zone"), c.zoneShown);
  }
}

// Level 9 stays above the tutorial's level throughout, so each entry is accepted and adds one: 0,
// 1, 2, 3. Walking out to z = -30 ends the overlap, which makes the next move a new entry.
TEST_F(TutorialTest, EnterZoneFiresAgainOnEveryEntry) {
  Load(ZoneJson("Zone", 0, R"({ "type": "TutorialTrigger", "level": 9 })"));
  PastReset();
  for (int entry = 1; entry <= 3; ++entry) {
    MovePlayer({0, 1, 0});
    Frames(3);
    MovePlayer({0, 1, -30});
    Frames(3);
    EXPECT_EQ(tutorial->level, entry);
  }
}

// The player is already standing inside when the target becomes active, so the zone must act on a
// continuing overlap and not just on entry.
TEST_F(TutorialTest, StayZoneWaitsForItsTargetAndFiresOnce) {
  Load(R"({ "name": "Goal", "active": false }, )" +
       ZoneJson("Zone", 0, R"({ "type": "TutorialOkStay", "level": 5, "target": "/Goal" })"));
  PastReset();
  MovePlayer({0, 1, 0});
  Frames(30);
  EXPECT_EQ(tutorial->level, 0) << "target inactive: the zone holds its step back";
  auto* zone = Obj("Zone").GetComponent<TutorialOkStay>();
  EXPECT_FALSE(zone->control);
  Obj("Goal").SetActive(true);
  Frames(2);
  EXPECT_EQ(tutorial->level, 1);
  EXPECT_TRUE(zone->control);
  Frames(30);
  MovePlayer({0, 1, -30});
  Frames(3);
  MovePlayer({0, 1, 0});
  Frames(3);
  // Step 5 is still above level 1, so a second request would have raised the level; only the
  // control flag prevents it.
  EXPECT_EQ(tutorial->level, 1) << "once per object lifetime";
}

// The customer stays in the zone throughout. With the target present nothing happens; once it is
// destroyed, the same overlap removes the zone without asking for a step.
TEST_F(TutorialTest, StayZoneIgnoresCustomersAndRemovesItselfWhenItsTargetIsGone) {
  Load(R"({ "name": "Goal" }, )" +
       ZoneJson("Zone", 0, R"({ "type": "TutorialOkStay", "level": 5, "target": "/Goal" })"));
  PastReset();
  MoveWalker({0, 1, 0});
  Frames(10);
  EXPECT_EQ(tutorial->level, 0);
  ASSERT_NE(scene->Find("/Zone"), nullptr);
  scene->Destroy(Obj("Goal"));
  Frames(3);
  EXPECT_EQ(scene->Find("/Zone"), nullptr) << "any overlap removes a zone without a target";
  EXPECT_EQ(tutorial->level, 0);
}

TEST_F(TutorialTest, StayZoneWithoutALevelNeverFires) {
  Load(R"({ "name": "Goal" }, )" +
       ZoneJson("Zone", 0, R"({ "type": "TutorialOkStay", "level": 0, "target": "/Goal" })"));
  PastReset();
  MovePlayer({0, 1, 0});
  Frames(10);
  EXPECT_EQ(tutorial->level, 0);
  // The level alone proves little, since a request for step 0 at level 0 would be refused anyway.
  // The unset flag shows that the zone never fired, though its target was active and the player
  // inside.
  EXPECT_FALSE(Obj("Zone").GetComponent<TutorialOkStay>()->control);
}

}  // namespace
}  // namespace fp::test
