// The virtual on-screen joystick. Its raw deflection is fed by the runner every frame (input
// timeline, keyboard, pointer drag, gamepad); behaviours read Horizontal() and Vertical().
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class VirtualJoystick : public Component {
 public:
  bool snapX = false;  // round the horizontal value to -1, 0 or 1
  bool snapY = false;
  float deadZone = 0.1f;  // fraction of the radius below which the stick reads zero

  // Values in -1..1 after the dead zone and snapping.
  float Horizontal() const;
  float Vertical() const;
  // The runner's feed: raw deflection (length clamped to 1).
  void SetRaw(float x, float y);
  float rawX() const { return x_; }
  float rawY() const { return y_; }

 private:
  float Axis(float v, bool snap) const;
  float x_ = 0, y_ = 0;
};

}  // namespace fp
