// What the player did this frame, gathered by Window::PollEvents. Plain data: no SDL types, so the
// game and its tests can build an InputState by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fp {

enum class Key : uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Up,
  Down,
  Left,
  Right,
  Space,
  Escape,
  Enter,
  Tab,
  Backspace,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

enum class PadButton : uint8_t { South, East, West, North, Start, Back, Count };
constexpr std::size_t kPadButtonCount = static_cast<std::size_t>(PadButton::Count);

// The mouse, or the first finger on a touch screen; both drive the same pointer.
struct PointerState {
  float x = 0, y = 0;     // drawable pixels, origin top-left
  bool held = false;      // button or finger is down now
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  bool touch = false;     // the last pointer event came from a finger
};

struct InputState {
  std::array<bool, kKeyCount> keysHeld{};
  std::array<bool, kKeyCount> keysPressed{};   // went down this frame (no auto-repeat)
  std::array<bool, kKeyCount> keysReleased{};  // went up this frame

  PointerState pointer;
  float wheel = 0;  // scroll steps this frame, positive away from the player

  // Left stick of the first game controller, each axis -1..1, y positive when pushed forward.
  // Raw values: the consumer applies its own dead zone.
  bool gamepadConnected = false;
  float stickX = 0, stickY = 0;
  std::array<bool, kPadButtonCount> padHeld{};
  std::array<bool, kPadButtonCount> padPressed{};

  bool resized = false;  // the drawable changed size this frame; the new size follows
  int width = 0, height = 0;
  bool focusLost = false, focusGained = false;
  bool quitRequested = false;

  bool Held(Key k) const { return keysHeld[static_cast<std::size_t>(k)]; }
  bool Pressed(Key k) const { return keysPressed[static_cast<std::size_t>(k)]; }
  bool Released(Key k) const { return keysReleased[static_cast<std::size_t>(k)]; }
  bool PadHeld(PadButton b) const { return padHeld[static_cast<std::size_t>(b)]; }
  bool PadPressed(PadButton b) const { return padPressed[static_cast<std::size_t>(b)]; }

  // Forgets the per-frame edges and keeps what is still held. PollEvents calls this first.
  void BeginFrame() {
    keysPressed.fill(false);
    keysReleased.fill(false);
    padPressed.fill(false);
    pointer.pressed = pointer.released = false;
    wheel = 0;
    resized = focusLost = focusGained = false;
  }
};

}  // namespace fp
