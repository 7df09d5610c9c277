// Plays the game in a window: input, the frame loop at its target rate, rendering, pause.
#pragma once

#include <cstdint>
#include <string>

namespace fp {

struct WindowArgs {
  std::string scene, dataDir;
  std::uint64_t seed = 1;
  std::string screenshot;  // write a PNG after `frames` frames and quit
  int frames = 0;
  int benchFrames = 0;  // render this many frames and print frame-time figures
  bool fullscreen = false;
  bool mute = false;  // open no sound device
};

int RunWindow(const WindowArgs& args);

}  // namespace fp
