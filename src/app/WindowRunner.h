// Plays the game in a window: input, the frame loop at its target rate, rendering, pause.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fp {

class Session;

struct WindowArgs {
  std::string scene, dataDir;
  std::uint64_t seed = 1;
  std::string screenshot;  // write a PNG after `frames` frames and quit
  int frames = 0;
  int benchFrames = 0;  // render this many frames and print frame-time figures
  bool fullscreen = false;
  // When set, called before every stepped frame in place of the player's stick (the autoplay
  // bot): it sets the session's joystick and may press buttons.
  std::function<void(Session&, float dt)> drive;
};

int RunWindow(const WindowArgs& args);

}  // namespace fp
