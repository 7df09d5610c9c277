// The resort's people and machines as a player sees them, in a real window: the player
// mid-stride, carrying cups, the plough with a load, and the resort from the playing camera (the
// seated customer is in tests/e2e, which plays to it). Each test checks that the model is posed
// as the game says and leaves its picture in the build directory (or FP_ARTEFACT_DIR):
// player-walk.png, player-carry.png, plough-load.png, resort.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Animator.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "player/PlayerMovement.h"
#include "snow/SnowSell.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;

fs::path ArtefactDir() {
  if (const char* d = std::getenv("FP_ARTEFACT_DIR")) return d;
  return fs::read_symlink("/proc/self/exe").parent_path();
}

class ModelScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    dir_ = std::make_unique<TempDataDir>("fp-model-shot");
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

  // Game time without drawing, then `drawn` frames drawn (the camera's blend settles in them).
  void Play(float seconds, int drawn = 20) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      s_.Step(kDt);
      view_.Build(s_.scene(), frame_, window_->Width(), window_->Height(), kDt);
    }
    for (int i = 0; i < drawn; ++i) {
      s_.Step(kDt);
      view_.Build(s_.scene(), frame_, window_->Width(), window_->Height(), kDt);
      renderer_->Render(frame_, window_->Width(), window_->Height());
      if (i + 1 < drawn) window_->Swap();
    }
  }
  void Save(const char* name) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->ReadPixels(rgba, w, h));
    EXPECT_TRUE(SavePng((ArtefactDir() / name).string(), rgba, w, h));
  }
  Animator& PlayerAnimator() { return *s_.scene().Find("/Player/Skin")->GetComponent<Animator>(); }
  // Holds the stick at (x, y) from game time `at` on (the timeline's times count from the start).
  void Hold(float x, float y, float at) {
    std::vector<InputEvent> events(1);
    events[0].time = at;
    events[0].hasStick = true;
    events[0].x = x;
    events[0].y = y;
    s_.SetTimeline(events);
  }

  std::unique_ptr<TempDataDir> dir_;
  Session s_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  SceneView view_;
  FrameDesc frame_;
};

TEST_F(ModelScreenshot, ThePlayerWalksAndCarriesWithTheirArms) {
  Hold(0.6f, 0.8f, 0.2f);
  Play(1.0f, 9);
  EXPECT_EQ(PlayerAnimator().state(), "Walk");
  Save("player-walk.png");
  ASSERT_GT(frame_.joints.size(), 0u) << "the player is posed";

  // Cups on the tray: the carry, walking and standing.
  PlayerMovement::Instance->handGlass = true;
  Play(0.5f, 9);
  EXPECT_EQ(PlayerAnimator().state(), "StackWalk");
  Hold(0, 0, 0);
  Play(0.5f, 10);
  EXPECT_EQ(PlayerAnimator().state(), "StackIdle");
  Save("player-carry.png");
}

TEST_F(ModelScreenshot, ThePloughDrivesWithItsLoad) {
  // Walk to the plough, board it and drive out over the valley's snow.
  std::vector<InputEvent> events;
  const float drive[][3] = {
      {0.5f, 0.213f, 0.977f}, {6.1f, 0.83f, 0.55f}, {7.3f, 0.342f, -0.94f}, {9.5f, -0.3f, -0.9f}};
  for (const auto& e : drive) events.push_back({e[0], true, e[1], e[2], ""});
  s_.SetTimeline(events);
  for (int t = 0; t < 60 && !(SnowSell::Instance && SnowSell::Instance->snowCount >= 60); ++t)
    Play(0.25f, 0);
  ASSERT_TRUE(PlayerMovement::Instance->vehicleBool) << "the player drives the plough";
  ASSERT_GE(SnowSell::Instance->snowCount, 60) << "the plough has a load";
  Play(0, 12);
  ASSERT_TRUE(PlayerMovement::Instance->_animatorVehicle);
  EXPECT_EQ(PlayerMovement::Instance->_animatorVehicle->state(), "Drive");
  Save("plough-load.png");
}

TEST_F(ModelScreenshot, TheResortFromThePlayingCamera) {
  Play(0, 60);
  int models = 0;
  for (const ModelDraw& d : frame_.models) models += d.model != nullptr;
  EXPECT_GT(models, 50) << "the resort is drawn from models";
  Save("resort.png");
}

}  // namespace
}  // namespace fp
