/*
 * Turns a raw two-axis deflection into axis readings: SetRaw stores it limited to the unit circle,
 * and each read applies the dead zone and optional snapping.
 */
#include "platform/Joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/Registry.h"

namespace fp {

void VirtualJoystick::SetRaw(float x, float y) {
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(y)) y = 0;
  float len = std::sqrt(x * x + y * y);
  if (len > 1) {
    x /= len;
    y /= len;
  }
  x_ = x;
  y_ = y;
}

// The dead zone tests the whole deflection, not `v`: at 0.1, a stick at (0.08, 0.08) has length
// 0.113, so both axes still read 0.08.
float VirtualJoystick::Axis(float v, bool snap) const {
  float len = std::sqrt(x_ * x_ + y_ * y_);
  if (len < deadZone) return 0;
  if (snap) return v > 0.5f ? 1.0f : v < -0.5f ? -1.0f : 0.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

float VirtualJoystick::Horizontal() const {
  return Axis(x_, snapX);
}
float VirtualJoystick::Vertical() const {
  return Axis(y_, snapY);
}

FP_REGISTER_TYPE(VirtualJoystick) {
  t.Field("snapX", &VirtualJoystick::snapX);
  t.Field("snapY", &VirtualJoystick::snapY);
  t.Field("deadZone", &VirtualJoystick::deadZone);
}

}  // namespace fp
