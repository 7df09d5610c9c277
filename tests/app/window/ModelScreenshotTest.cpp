// The resort's people and machines as a player sees them, in a real window: the player
// mid-stride, carrying cups, the plough with a load, and the resort from the playing camera (the
// seated customer has a test of its own, which plays to it). Each test checks that the model is
// posed as the game says and leaves its picture in the build directory (or FP_ARTEFACT_DIR):
// player-walk.png, player-carry.png, plough-load.png, resort.png.
#include <gtest/gtest.h>

#include <vector>

#include "ResortWindow.h"
#include "platform/Animator.h"
#include "player/PlayerMovement.h"
#include "snow/SnowSell.h"

namespace fp {
namespace {

class ModelScreenshot : public ResortWindow {
 protected:
  Animator& PlayerAnimator() { return *s_.scene().Find("/Player/Skin")->GetComponent<Animator>(); }
  // Holds the stick at (x, y) from game time `at` on (the timeline's times count from the start).
  void Hold(float x, float y, float at) {
    std::vector<InputEvent> events(1);
    events[0].time = at;
    events[0].hasStick = true;
    events[0].x = x;
    events[0].y = y;
    s_.SetTimeline(events);
  }
};

TEST_F(ModelScreenshot, ThePlayerWalksAndCarriesWithTheirArms) {
  Hold(0.6f, 0.8f, 0.2f);
  Play(1.0f);
  Frames(9);
  EXPECT_EQ(PlayerAnimator().state(), "Walk");
  Save("player-walk.png");
  ASSERT_GT(frame_.joints.size(), 0u) << "the player is posed";

  // Cups on the tray: the carry, walking and standing.
  PlayerMovement::Instance->handGlass = true;
  Play(0.5f);
  Frames(9);
  EXPECT_EQ(PlayerAnimator().state(), "StackWalk");
  Hold(0, 0, 0);
  Play(0.5f);
  Frames(10);
  EXPECT_EQ(PlayerAnimator().state(), "StackIdle");
  Save("player-carry.png");
}

TEST_F(ModelScreenshot, ThePloughDrivesWithItsLoad) {
  // Walk to the plough, board it and drive out over the valley's snow.
  std::vector<InputEvent> events;
  const float drive[][3] = {
      {0.5f, 0.213f, 0.977f}, {6.1f, 0.83f, 0.55f}, {7.3f, 0.342f, -0.94f}, {9.5f, -0.3f, -0.9f}};
  for (const auto& e : drive) events.push_back({e[0], true, e[1], e[2], ""});
  s_.SetTimeline(events);
  for (int t = 0; t < 60 && !(SnowSell::Instance && SnowSell::Instance->snowCount >= 60); ++t)
    Play(0.25f);
  ASSERT_TRUE(PlayerMovement::Instance->vehicleBool) << "the player drives the plough";
  ASSERT_GE(SnowSell::Instance->snowCount, 60) << "the plough has a load";
  Frames(12);
  ASSERT_TRUE(PlayerMovement::Instance->_animatorVehicle);
  EXPECT_EQ(PlayerMovement::Instance->_animatorVehicle->state(), "Drive");
  Save("plough-load.png");
}

TEST_F(ModelScreenshot, TheResortFromThePlayingCamera) {
  Frames(60);
  int models = 0;
  for (const ModelDraw& d : frame_.models) models += d.model != nullptr;
  EXPECT_GT(models, 50) << "the resort is drawn from models";
  Save("resort.png");
}

}  // namespace
}  // namespace fp
