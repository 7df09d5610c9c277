// Turns the window's input into joystick values, the way players of the genre expect:
// pressing anywhere (mouse or finger) centres the on-screen stick there and dragging steers, the
// keyboard's WASD and arrow keys steer, and a gamepad's left stick steers. All feed the same
// deflection; the VirtualJoystick applies its own dead zone and snapping.
#pragma once

#include "platform/render/Input.h"

namespace fp {

struct StickOverlay {
  bool held = false;
  float cx = 0, cy = 0;  // where the press began (the stick's centre)
  float x = 0, y = 0;    // where the pointer is now
  float radius = 80;     // full deflection, in pixels
};

class StickInput {
 public:
  // One frame. `pressTaken` says a new pointer press already went to a button, so it does not
  // start the stick. `shortSide` is the screen's shorter side in pixels; the stick's radius is a
  // tenth of it, at least 50 pixels.
  void Update(const InputState& in, float shortSide, bool pressTaken);
  float x() const { return x_; }
  float y() const { return y_; }
  const StickOverlay& overlay() const { return overlay_; }

  static constexpr float kPadDeadZone = 0.15f;

 private:
  float x_ = 0, y_ = 0;
  StickOverlay overlay_;
};

}  // namespace fp
