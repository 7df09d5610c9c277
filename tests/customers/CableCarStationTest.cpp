// The cable-car station's switch: twenty physics steps in the zone switch it on, leaving re-arms
// it, three ended rides pause it; the lamp and the light show the state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ShopsFixture.h"

namespace fp::test {
namespace {

using CableCarStationTest = ShopsTest;

const Color kPause{1, 0, 0, 1};
const Color kMove{0, 1, 0.2f, 1};

// Checks the lamp and the light together: three material colours of /Lamp and the colour of
// telLight must equal c, each channel within 1e-4. The scene needs a /Lamp with a MeshRenderer,
// since both are dereferenced directly.
void ExpectShows(Scene& scene, const TeleferikStart& station, Color c) {
  auto near = [](Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f &&
           std::abs(a.b - b.b) < 1e-4f && std::abs(a.a - b.a) < 1e-4f;
  };
  const auto* lamp = scene.Find("/Lamp")->GetComponent<MeshRenderer>();
  for (const char* property : {"_BaseColor", "_SpecColor", "_EmissionColor"})
    EXPECT_TRUE(near(lamp->GetColor(property), c)) << property;
  EXPECT_TRUE(near(station.telLight->color, c)) << "light";
}

TEST_F(CableCarStationTest, StartsPausedAndSwitchesOnAfterTwentyStepsInTheZone) {
  EXPECT_EQ(TeleferikStart::Instance.get(), station);
  EXPECT_FALSE(station->levelBool);
  EXPECT_FALSE(station->sellBarUI->activeSelf());
  ExpectShows(scene, *station, kPause);

  LogCapture log;
  // A count left over from earlier rides, so that the zero expected below proves a reset and not
  // just the starting value.
  station->level = 5;
  MovePlayer(kAtSwitch);
  Steps(10);
  EXPECT_TRUE(station->sellBarUI->activeSelf());
  EXPECT_FLOAT_EQ(station->sellBar->fillAmount(), 1.0f) << "full for the first ten steps";
  // sellTime starts at 2 and loses 0.1 a step, and the bar shows it capped at 1. After ten steps
  // 1.0 is left, still a full bar; after fifteen 0.5 is left, half a bar.
  Steps(5);
  EXPECT_NEAR(station->sellBar->fillAmount(), 0.5f, 1e-4f);
  Steps(4);
  EXPECT_FALSE(station->levelBool);
  Steps(1);
  EXPECT_TRUE(station->levelBool);
  EXPECT_TRUE(station->objectSell);
  EXPECT_EQ(station->level, 0);
  EXPECT_FALSE(station->sellBarUI->activeSelf());
  EXPECT_EQ(log.Count("AktifEttik"), 1u);
  ExpectShows(scene, *station, kMove);

  Steps(40);
  EXPECT_EQ(log.Count("AktifEttik"), 1u) << "not again before the player has left";
  EXPECT_LE(station->sellTime, 0.0f);
}

// Fifteen steps take sellTime from 2 to 0.5 and leaving does not refill it, because the station
// has not been switched on yet. On return the remaining 0.5 lasts exactly five steps.
TEST_F(CableCarStationTest, LeavingEarlyKeepsTheProgress) {
  LogCapture log;
  MovePlayer(kAtSwitch);
  Steps(15);
  MovePlayer(kAway);
  Steps(3);
  EXPECT_NEAR(station->sellTime, 0.5f, 1e-4f);
  EXPECT_FALSE(log.Contains("Tekrar Ektif Etmeye Hazır"));
  MovePlayer(kAtSwitch);
  Steps(4);
  EXPECT_FALSE(station->levelBool);
  Steps(1);
  EXPECT_TRUE(station->levelBool) << "five more steps";
}

// Each direct TeleferikGo call plays the end of one ride and adds one to level, which keeps cabins
// and customers out of the test. The station pauses when level reaches 3.
TEST_F(CableCarStationTest, ThirdRideEndPausesAndSwitchingOnAgainAllowsThreeMore) {
  LogCapture log;
  MovePlayer(kAtSwitch);
  Steps(20);
  ASSERT_TRUE(station->levelBool);
  MovePlayer(kAway);
  Steps(2);
  EXPECT_FALSE(station->objectSell);
  EXPECT_FLOAT_EQ(station->sellTime, 2.0f);
  EXPECT_EQ(log.Count("Tekrar Ektif Etmeye Hazır"), 1u);

  station->TeleferikGo();
  station->TeleferikGo();
  // Switched on again while running: the count starts over.
  MovePlayer(kAtSwitch);
  // Leaving has restored sellTime to 2, so the full twenty steps are due again. Without the reset
  // of level from 2 to 0, the very next ride end would pause the station.
  Steps(20);
  EXPECT_EQ(station->level, 0);
  MovePlayer(kAway);
  Steps(2);
  station->TeleferikGo();
  station->TeleferikGo();
  EXPECT_TRUE(station->levelBool);
  ExpectShows(scene, *station, kMove);
  station->TeleferikGo();
  EXPECT_FALSE(station->levelBool);
  ExpectShows(scene, *station, kPause);
  station->TeleferikGo();  // a ride that was already under way
  EXPECT_EQ(station->level, 4);
  EXPECT_FALSE(station->levelBool);
}

// The pause comes while the player still stands in the zone with the bar used up. Re-arming must
// not depend on the station running when the player leaves, or it could not be switched on again.
TEST_F(CableCarStationTest, PausedWhileTheBarIsDownRearmsOnLeaving) {
  LogCapture log;
  MovePlayer(kAtSwitch);
  Steps(20);
  station->TeleferikGo();
  station->TeleferikGo();
  station->TeleferikGo();
  Steps(30);
  EXPECT_FALSE(station->levelBool) << "standing on does not switch it on again";
  MovePlayer(kAway);
  Steps(2);
  EXPECT_EQ(log.Count("Tekrar Ektif Etmeye Hazır"), 1u);
  MovePlayer(kAtSwitch);
  Steps(20);
  EXPECT_TRUE(station->levelBool);
  EXPECT_EQ(log.Count("AktifEttik"), 2u);
}

TEST_F(CableCarStationTest, OnlyThePlayerSwitchesTheStationOn) {
  // kAtSwitch is at the player's height, so 2.75 comes off to put the customer on the ground at
  // the same spot.
  Customer(kAtSwitch - Vec3{0, 2.75f, 0}, nullptr);
  Steps(30);
  EXPECT_FALSE(station->levelBool);
  EXPECT_FLOAT_EQ(station->sellTime, 2.0f);
}

// Adding one to the largest int is signed overflow, which is undefined in C++, so the count has to
// stop there.
TEST_F(CableCarStationTest, RideCountSaturatesInsteadOfWrapping) {
  station->level = std::numeric_limits<int>::max();
  station->TeleferikGo();
  EXPECT_EQ(station->level, std::numeric_limits<int>::max());
  EXPECT_FALSE(station->levelBool);
}

// One small scene and the warnings expected from loading it. The station text is pasted as JSON
// fields and may be empty; warned holds one fragment per warning, in the order they are reported.
struct StationCheckCase {
  const char* name;
  std::string station;  // the switch's lamp and light fields
  std::string objects;  // lights and lamps of the scene, the sun first
  std::vector<std::string> warned;
};

// The scene's first light counts as the one lighting everything. With the sun listed first /Lamp
// is accepted as telLight, but when the lamp is the only light the same setting draws a warning.
TEST(CableCarStationCheck, WarnsAboutAStationWithoutItsOwnLightOrLamp) {
  const std::string sun = R"({ "name": "Sun", "components": [ { "type": "Light" } ] })";
  const std::string lamp = R"({ "name": "Lamp", "components": [ { "type": "MeshRenderer" },
                                                               { "type": "Light" } ] })";
  const std::vector<StationCheckCase> cases = {
      {"lamp and light", R"("telLight": "/Lamp", "telLightObject": "/Lamp")", sun + "," + lamp, {}},
      {"no light", R"("telLightObject": "/Lamp")", sun + "," + lamp, {"telLight is not set"}},
      {"the sun as the station light",
       R"("telLight": "/Sun", "telLightObject": "/Lamp")",
       sun + "," + lamp,
       {"telLight /Sun is the light the whole scene is lit by"}},
      {"the only light",
       R"("telLight": "/Lamp", "telLightObject": "/Lamp")",
       lamp,
       {"telLight /Lamp is the light the whole scene is lit by"}},
      {"no lamp", R"("telLight": "/Lamp")", sun + "," + lamp, {"telLightObject is not set"}},
      {"lamp without a renderer",
       R"("telLight": "/Lamp", "telLightObject": "/Sun")",
       sun + "," + lamp,
       {"telLightObject is not set or has no MeshRenderer"}},
      {"nothing", "", sun, {"telLight is not set", "telLightObject is not set"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The comma after the type is added only when station fields follow; with none it would leave
    // invalid JSON.
    const std::string json = R"({ "objects": [ )" + c.objects + R"(,
      { "name": "Switch", "components": [ { "type": "TeleferikStart")" +
                             (c.station.empty() ? "" : ", " + c.station) + " } ] } ] }";
    Scene scene;
    SceneLoadResult r = LoadSceneText(json, "fixture", scene);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<std::string> station;
    for (const auto& w : r.warnings)
      if (w.find("TeleferikStart") != std::string::npos) station.push_back(w);
    // The sizes must match before the loop below uses one index for both lists. A mismatch ends
    // the whole test, so later cases do not run.
    ASSERT_EQ(station.size(), c.warned.size()) << (station.empty() ? "" : station[0]);
    for (std::size_t i = 0; i < station.size(); ++i) {
      // rfind starting at 0 can match only at the beginning, so this is a prefix check.
      EXPECT_EQ(station[i].rfind("/Switch: TeleferikStart.", 0), 0u) << station[i];
      EXPECT_NE(station[i].find(c.warned[i]), std::string::npos) << station[i];
    }
  }
}

}  // namespace
}  // namespace fp::test
