// Plays the game in a window: input, the frame loop at its target rate, rendering, pause.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/render/Input.h"

namespace fp {

class Session;

struct WindowArgs {
  std::string scene, dataDir;
  std::uint64_t seed = 1;
  std::string screenshot;  // write a PNG after `frames` frames and quit
  int frames = 0;
  int benchFrames = 0;  // render this many frames and print frame-time figures
  std::string input;    // a timeline of joystick values and key presses that plays the game
  bool fullscreen = false;
  // When set, called before every stepped frame in place of the player's stick (the autoplay
  // bot): it sets the session's joystick and may press buttons.
  std::function<void(Session&, float dt)> drive;
  bool mute = false;  // open no sound device
};

// The window loop's own state, changed by one frame's input alone (plain data: no window needed).
struct WindowControls {
  bool paused = false;
  bool stats = false;    // the frame-time overlay (F3)
  bool quit = false;     // the loop ends after this frame
  bool capture = false;  // a screenshot or benchmark run: losing focus does not pause it
  // Applies one frame's input and the stop flag (SIGTERM, SIGINT). Nothing in the game saves when
  // the player walks away, so the progress is saved here: when the game pauses (Esc), when the
  // window loses focus, and when it quits (the window closed, or a stop signal).
  void Apply(const InputState& in, bool stopRequested);
};

int RunWindow(const WindowArgs& args);

}  // namespace fp
