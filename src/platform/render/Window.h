// The game's window and its GL 3.3 core context, plus input gathering. SDL stays inside
// Window.cpp; callers only see plain structs.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Input.h"

namespace fp {

struct WindowDesc {
  std::string title = "Frostpeak";
  int width = 1280, height = 720;  // window size in screen units
  bool hidden = false;             // for tests and headless capture
  bool fullscreen = false;         // desktop fullscreen
  bool vsync = true;
};

// The threads a software rasteriser (Mesa's llvmpipe, which takes one a core by default) should
// draw with on a machine of `cores`: all cores but one on a machine of eight or more, so that
// they never crowd the game's own thread, which sets up every triangle they draw, off its core;
// 0, the driver's own choice, on a smaller machine, whose pixels need every core. Window::Create
// asks for it (LP_NUM_THREADS) unless the player's environment already says.
int SoftwareRasteriserThreads(unsigned cores);

class Window {
 public:
  // Opens the window and makes its GL context current. Returns null with a readable reason in
  // `error` (no display, no GL 3.3) instead of failing hard.
  static std::unique_ptr<Window> Create(const WindowDesc& desc, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drawable size in pixels (differs from the window size on high-DPI screens).
  int Width() const;
  int Height() const;
  // Drawable pixels per window unit (2 on a typical high-DPI screen, 1 elsewhere).
  float PixelDensity() const;

  void SetTitle(const std::string& title);
  void SetFullscreen(bool on);
  bool IsFullscreen() const;
  // Asks for vsync; false when the driver refuses (common under Xvfb), which is harmless.
  bool SetVsync(bool on);
  bool VsyncActive() const;

  // Drains pending events into `input`, after clearing its per-frame edges.
  void PollEvents(InputState& input);
  void Swap();

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace fp
