// A fixture for window tests of the real resort: a fresh data directory, the resort's session,
// a 1280 x 720 window and its renderer, stepped and drawn frame by frame like the window runner.
// Pictures go to the build directory (or FP_ARTEFACT_DIR).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {

class ResortWindow : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    dir_ = std::make_unique<TempDataDir>("fp-resort-window");
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = dir_->path;
    o.logToFile = false;
    std::string err;
    ASSERT_TRUE(s_.Open(o, &err)) << err;
    WindowDesc wd;
    wd.width = 1280;
    wd.height = 720;
    wd.vsync = false;
    window_ = Window::Create(wd, err);
    ASSERT_TRUE(window_) << err;
    renderer_ = Renderer::Create(err);
    ASSERT_TRUE(renderer_) << err;
    Screen::SetSize(window_->Width(), window_->Height());
  }

  static std::filesystem::path ArtefactDir() {
    if (const char* d = std::getenv("FP_ARTEFACT_DIR")) return d;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
  }
  // Game time without drawing (the scene view still follows, so its fades and blends keep up).
  void Play(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      s_.Step(kDt);
      view_.Build(s_.scene(), frame_, window_->Width(), window_->Height(), kDt);
    }
  }
  // `n` frames stepped and drawn; the last one's pixels are kept in rgba_.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      s_.Step(kDt);
      view_.Build(s_.scene(), frame_, window_->Width(), window_->Height(), kDt);
      renderer_->Render(frame_, window_->Width(), window_->Height());
      if (i + 1 < n) window_->Swap();
    }
    ASSERT_TRUE(renderer_->ReadPixels(rgba_, w_, h_));
  }
  void Save(const char* name) {
    EXPECT_TRUE(SavePng((ArtefactDir() / name).string(), rgba_, w_, h_));
  }

  std::unique_ptr<TempDataDir> dir_;
  Session s_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  SceneView view_;
  FrameDesc frame_;
  std::vector<uint8_t> rgba_;
  int w_ = 0, h_ = 0;
};

}  // namespace fp
