// The controls a person uses in the window, fed through the same path as the window runner:
// keys, a pointer drag and the gamepad become joystick values that walk the player in the resort.
#include <gtest/gtest.h>

#include "../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/StickInput.h"
#include "player/PlayerMovement.h"

namespace fp {
namespace {

class PlayerControls : public testing::Test {
 protected:
  void SetUp() override {
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = dir.path;
    o.logToFile = false;
    std::string err;
    ASSERT_TRUE(session.Open(o, &err)) << err;
    session.Step(1.0f / 60);
  }
  // Runs `frames` frames of window input and returns how far the player went.
  Vec3 Play(InputState in, int frames, bool dragFromCentre = false) {
    Vec3 from = PlayerMovement::Instance->transform().position();
    for (int i = 0; i < frames; ++i) {
      if (dragFromCentre) {
        in.pointer.pressed = i == 0;
        in.pointer.held = true;
        in.pointer.x = 640;
        in.pointer.y = i == 0 ? 360 : 300;  // thumb pushed up by 60 pixels
      }
      stick.Update(in, 720, false);
      session.SetStick(stick.x(), stick.y());
      session.Step(1.0f / 60, &in);
    }
    return PlayerMovement::Instance->transform().position() - from;
  }
  TempDataDir dir{"fp-controls"};
  Session session;
  StickInput stick;
};

TEST_F(PlayerControls, KeysWalkThePlayerAwayFromAndAcrossTheCamera) {
  InputState w;
  w.keysHeld[static_cast<std::size_t>(Key::W)] = true;
  Vec3 d = Play(w, 60);
  EXPECT_GT(d.z, 5.0f) << "W walks forward, away from the camera";
  EXPECT_NEAR(d.x, 0.0f, 0.5f);
  InputState right;
  right.keysHeld[static_cast<std::size_t>(Key::Right)] = true;
  d = Play(right, 90);
  EXPECT_GT(d.x, 5.0f) << "the right arrow turns the player and walks it to the right";
}

TEST_F(PlayerControls, DraggingUpFromWhereTheThumbLandsWalksForward) {
  Vec3 d = Play(InputState{}, 60, true);
  EXPECT_GT(d.z, 3.0f);
  EXPECT_NEAR(PlayerMovement::Instance->transform().position().y, 2.75f, 1e-4f);
}

TEST_F(PlayerControls, GamepadStickSteersToo) {
  InputState pad;
  pad.gamepadConnected = true;
  pad.stickX = 0;
  pad.stickY = 1;
  EXPECT_GT(Play(pad, 60).z, 5.0f);
}

}  // namespace
}  // namespace fp
