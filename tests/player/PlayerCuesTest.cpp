// The player's sounds: footsteps that differ on snowy roads and on the plaza, and the plough's
// engine, which runs while the player drives it and rises in pitch with the stick.
#include <gtest/gtest.h>

#include <vector>

#include "VehicleFixture.h"
#include "platform/Audio.h"

namespace fp::test {
namespace {

TEST_F(VehicleTest, FootstepsSoundOfSnowOnRoadsAndOfThePlazaElsewhere) {
  Footprint& steps = *scene.Find("/Footprints")->GetComponent<Footprint>();
  struct Case {
    bool onRoad;
    const char* cue;
  };
  for (const Case& c : std::vector<Case>{{true, "step_snow"}, {false, "step_plaza"}}) {
    AudioCueLog cues;
    steps.footprintControl = c.onRoad;
    steps.LeftFootprint();
    steps.RightFootprint();
    ASSERT_EQ(cues.cues.size(), 2u);
    EXPECT_EQ(cues.Count(c.cue), 2u);
  }
}

TEST_F(VehicleTest, EngineRunsWhileDrivingWithPitchFollowingTheStickAndStopsOnFoot) {
  AudioCueLog cues;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      scene.Frame(kFrame);
      Audio::EndFrame();
    }
  };
  stick->SetRaw(0, 1);
  frames(5);
  EXPECT_EQ(cues.Count("plough_engine"), 0u) << "no engine on foot";
  Board();
  float idleVolume = 0, idlePitch = 0, fullVolume = 0, fullPitch = 0;
  frames(1);
  ASSERT_TRUE(Audio::IsLooping("plough_engine", &idleVolume, &idlePitch));
  stick->SetRaw(0, 1);
  frames(3);
  ASSERT_TRUE(Audio::IsLooping("plough_engine", &fullVolume, &fullPitch));
  EXPECT_GT(fullPitch, idlePitch);
  EXPECT_GT(fullVolume, idleVolume);
  EXPECT_EQ(cues.Count("plough_engine"), 1u) << "one start while driving";

  // Into the garage: the player is back on foot and the engine stops.
  FaceForward();
  body().SetPosition(scene.Find("/Garage")->transform().position());
  ASSERT_TRUE(RunUntil([&] { return !player->vehicleBool; }));
  frames(2);
  EXPECT_FALSE(Audio::IsLooping("plough_engine"));
}

}  // namespace
}  // namespace fp::test
