// The window's input as joystick values.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/StickInput.h"

namespace fp {
namespace {

// Feeds hand-made InputState snapshots to StickInput::Update and checks the resulting direction
// and the overlay ring. Pointer builds one such snapshot, where `pressed` marks the frame of the
// press and `held` the whole time the thumb is down. A drag is therefore a pressed update followed
// by updates that are only held, and the order matters because the stick remembers its centre
// between calls.
InputState Pointer(float x, float y, bool held, bool pressed) {
  InputState in;
  in.pointer.x = x;
  in.pointer.y = y;
  in.pointer.held = held;
  in.pointer.pressed = pressed;
  return in;
}

TEST(StickInput, PressCentresTheStickWhereTheThumbLandsAndDragSteers) {
  StickInput s;
  s.Update(Pointer(300, 200, true, true), 720, false);  // radius 72
  EXPECT_TRUE(s.overlay().held);
  EXPECT_FLOAT_EQ(s.overlay().cx, 300);
  EXPECT_FLOAT_EQ(s.x(), 0);
  EXPECT_FLOAT_EQ(s.y(), 0);

  // Offsets from the centre (300, 200) are divided by the radius 72, with y flipped: 336 - 300 =
  // 36 gives x 0.5, and 200 - 164 = 36 gives y 0.5. The last case is 72 off on both axes, about
  // 101.8 long, so it is scaled back to length 1 and keeps its direction.
  struct Case {
    float px, py, x, y;
  } cases[] = {
      {336, 200, 0.5f, 0},  // half way right
      {300, 164, 0, 0.5f},  // up on the screen steers forward
      {300, 272, 0, -1},    // a full radius down
      {500, 200, 1, 0},     // beyond the ring: clamped to full deflection
      {372, 128, 0.7071f, 0.7071f},
  };
  for (const Case& c : cases) {
    s.Update(Pointer(c.px, c.py, true, false), 720, false);
    EXPECT_NEAR(s.x(), c.x, 1e-3f) << c.px << "," << c.py;
    EXPECT_NEAR(s.y(), c.y, 1e-3f) << c.px << "," << c.py;
  }
  s.Update(Pointer(372, 128, false, false), 720, false);
  EXPECT_FALSE(s.overlay().held) << "the stick disappears when the thumb lifts";
  EXPECT_FLOAT_EQ(s.x(), 0);
}

TEST(StickInput, RadiusIsATenthOfTheShortSideButNeverTiny) {
  StickInput s;
  s.Update(Pointer(0, 0, true, true), 1080, false);
  EXPECT_FLOAT_EQ(s.overlay().radius, 108);
  s.Update(Pointer(0, 0, false, false), 300, false);
  s.Update(Pointer(0, 0, true, true), 300, false);
  // A tenth of 300 would be 30, so the lower limit of 50 applies.
  EXPECT_FLOAT_EQ(s.overlay().radius, 50);
}

TEST(StickInput, PressOnAButtonDoesNotStartTheStick) {
  StickInput s;
  s.Update(Pointer(10, 10, true, true), 720, true);
  // The thumb is still down and off the button now, but without a new press no stick may start.
  s.Update(Pointer(80, 10, true, false), 720, false);
  EXPECT_FALSE(s.overlay().held);
  EXPECT_FLOAT_EQ(s.x(), 0);
}

TEST(StickInput, KeysAndGamepadSteerWhenNoThumbIsDown) {
  struct Case {
    const char* name;
    Key a, b;
    float x, y;
  } cases[] = {
      {"W", Key::W, Key::Unknown, 0, 1},
      {"Down", Key::Down, Key::Unknown, 0, -1},
      {"W+D", Key::W, Key::D, 0.7071f, 0.7071f},
      {"A+D cancel", Key::A, Key::D, 0, 0},
  };
  for (const Case& c : cases) {
    StickInput s;
    InputState in;
    in.keysHeld[static_cast<std::size_t>(c.a)] = true;
    // For single-key cases `b` is Unknown, and its slot is written as false so no second key
    // counts as held.
    in.keysHeld[static_cast<std::size_t>(c.b)] = c.b != Key::Unknown;
    s.Update(in, 720, false);
    EXPECT_NEAR(s.x(), c.x, 1e-3f) << c.name;
    EXPECT_NEAR(s.y(), c.y, 1e-3f) << c.name;
  }
  StickInput s;
  InputState pad;
  pad.gamepadConnected = true;
  pad.keysHeld[static_cast<std::size_t>(Key::W)] = true;
  pad.stickX = 0.1f;  // resting stick noise: the keys steer
  s.Update(pad, 720, false);
  EXPECT_FLOAT_EQ(s.y(), 1);
  // W is still held, yet y becomes 0.2 and not 1: once the pad's stick is clearly deflected it
  // replaces the keys instead of adding to them.
  pad.stickX = -0.6f;
  pad.stickY = 0.2f;
  s.Update(pad, 720, false);
  EXPECT_FLOAT_EQ(s.x(), -0.6f);
  EXPECT_FLOAT_EQ(s.y(), 0.2f);
}

}  // namespace
}  // namespace fp
