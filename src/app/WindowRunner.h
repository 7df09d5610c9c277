// Plays the game in a window: input, the frame loop at its target rate, rendering, pause.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/PauseMenu.h"
#include "app/Settings.h"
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
  // Game time to play without a display (the play command runs headless then); -1: 60 seconds.
  double seconds = -1;
  // When set, called once the run has ended and made its final save, with the session still
  // open (the bot prints its summary); `saved` says whether that save reached the disk.
  std::function<void(Session&, bool saved)> finish;
};

// The window loop's own state, changed by one frame's input alone (plain data: no window needed).
struct WindowControls {
  WindowControls() = default;
  WindowControls(const WindowControls&) = delete;  // the menu holds on to `settings`
  WindowControls& operator=(const WindowControls&) = delete;

  bool paused = false;           // the game's time stands still; the pause menu is shown
  bool quit = false;             // the loop ends after this frame
  bool capture = false;          // a screenshot or benchmark run: losing focus does not pause it
  bool resetRequested = false;   // the reset was confirmed this frame: the runner starts afresh
  bool stickNavigating = false;  // the gamepad's stick is pushed and has moved the menu's focus
  bool saveFailed = false;       // the latest save made here did not reach the disk
  Settings settings;             // the runner loads them at start; F3, F11 and the menu change them
  PauseMenu menu{settings};
  // Applies one frame's input and the stop flag (SIGTERM, SIGINT). Esc (a gamepad's Start) and
  // losing focus pause the game and open the menu; while paused, Esc goes back a page or resumes,
  // a pointer press goes to the menu's buttons (on their last layout), and arrows, WASD, Enter,
  // Space or a gamepad (stick, South, East) walk and press them. Focus coming back does not resume:
  // the player does, with Resume or Esc. F3 switches the frame-time overlay, F11 fullscreen (both
  // kept in the settings).
  //
  // Nothing in the game saves when the player walks away, so the progress is saved here: when the
  // game pauses, when the window loses focus, and when it quits (the window closed, Quit in the
  // menu, or a stop signal).
  void Apply(const InputState& in, bool stopRequested);
};

int RunWindow(const WindowArgs& args);

}  // namespace fp
