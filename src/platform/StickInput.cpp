/*
 * Reduces one frame of InputState to a deflection no longer than 1, taking the first source in
 * use: a held pointer, then the gamepad, then the keys. The press point stays in overlay_ between
 * calls, while x_ and y_ are worked out afresh.
 */
#include "platform/StickInput.h"

#include <algorithm>
#include <cmath>

namespace fp {

namespace {
// Shortens the vector but keeps its direction: A and W together give (-1, 1), which becomes about
// (-0.71, 0.71).
void Clamp(float& x, float& y) {
  float len = std::sqrt(x * x + y * y);
  if (len > 1) {
    x /= len;
    y /= len;
  }
}
}  // namespace

void StickInput::Update(const InputState& in, float shortSide, bool pressTaken) {
  const PointerState& p = in.pointer;
  if (p.pressed && !pressTaken) {
    overlay_.held = true;
    overlay_.cx = p.x;
    overlay_.cy = p.y;
    overlay_.radius = std::max(50.0f, shortSide * 0.1f);
  }
  if (!p.held) overlay_.held = false;
  overlay_.x = p.x;
  overlay_.y = p.y;

  if (overlay_.held) {
    // Screen y grows downwards; pushing the stick up steers forward.
    x_ = (p.x - overlay_.cx) / overlay_.radius;
    y_ = -(p.y - overlay_.cy) / overlay_.radius;
  } else if (in.gamepadConnected &&
             std::sqrt(in.stickX * in.stickX + in.stickY * in.stickY) > kPadDeadZone) {
    x_ = in.stickX;
    y_ = in.stickY;
  } else {
    x_ = 0;
    y_ = 0;
    if (in.Held(Key::A) || in.Held(Key::Left)) x_ -= 1;
    if (in.Held(Key::D) || in.Held(Key::Right)) x_ += 1;
    if (in.Held(Key::W) || in.Held(Key::Up)) y_ += 1;
    if (in.Held(Key::S) || in.Held(Key::Down)) y_ -= 1;
  }
  Clamp(x_, y_);
}

}  // namespace fp
