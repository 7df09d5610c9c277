// Models in a real window (under Xvfb): the demo scene of tests/fixtures/model_demo, with the
// Blender-made figure walking, standing and in a static row. The walker's pixels change between
// two times of its clip while the static row stays put, and steady frames allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "../../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Animator.h"
#include "platform/Graphics.h"
#include "platform/Models.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
// The count of FrameAllocationTest.cpp's counting allocator (one per program: included there).
inline std::atomic<long> gAllocations{0};

namespace {

constexpr float kDt = 1.0f / 60;
const std::string kDemo = std::string(FP_SOURCE_DIR) + "/tests/fixtures/model_demo";

class ModelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Models::SetDirectory(kDemo + "/models");
    SessionOptions o;
    o.scenePath = kDemo + "/demo.json";
    o.dataDir = dir_.path;
    o.logToFile = false;
    std::string err;
    ASSERT_TRUE(session_.Open(o, &err)) << err;
    WindowDesc wd;
    wd.width = 640;
    wd.height = 360;
    wd.hidden = true;
    wd.vsync = false;
    window_ = Window::Create(wd, err);
    ASSERT_TRUE(window_) << err;
    renderer_ = Renderer::Create(err);
    ASSERT_TRUE(renderer_) << err;
  }
  void TearDown() override { Models::SetDirectory(""); }

  // Steps the game, then builds and draws a frame; returns the allocations of the build and draw.
  long Frame() {
    session_.Step(kDt);
    long before = gAllocations.load();
    view_.Build(session_.scene(), frame_, window_->Width(), window_->Height(), kDt);
    renderer_->Render(frame_, window_->Width(), window_->Height());
    long made = gAllocations.load() - before;
    return made;
  }
  std::vector<std::uint8_t> Pixels() {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer_->ReadPixels(rgba, w, h));
    window_->Swap();
    return rgba;
  }
  // Pixels that differ between two frames inside the screen box around world point `at`.
  int ChangedNear(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                  Vec3 at) const {
    float cx = 0, cy = 0;
    int w = window_->Width(), h = window_->Height();
    EXPECT_TRUE(
        WorldToScreen(view_.camera(), at, static_cast<float>(w), static_cast<float>(h), cx, cy));
    int n = 0;
    for (int y = static_cast<int>(cy) - 60; y < static_cast<int>(cy) + 60; ++y)
      for (int x = static_cast<int>(cx) - 40; x < static_cast<int>(cx) + 40; ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(x)) *
                 4;
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
      }
    return n;
  }

  TempDataDir dir_{"fp-model-window"};
  Session session_;
  SceneView view_;
  FrameDesc frame_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(ModelWindow, WalkerMovesBetweenClipTimesAndTheStaticRowStaysPut) {
  auto* walker = session_.scene().Find("/Walker")->GetComponent<Animator>();
  ASSERT_NE(walker, nullptr);
  for (int i = 0; i < 6; ++i) Frame();  // past the first crossfade
  EXPECT_EQ(walker->currentState()->clip, "Walk");
  EXPECT_NEAR(walker->StateLength(1), 1.0f, 0.05f) << "the clip's length from the file";
  EXPECT_EQ(renderer_->LastStats().models, 6) << "walker, stander and the row of four";
  auto first = Pixels();
  float t0 = walker->clipTime();
  for (int i = 0; i < 8; ++i) Frame();  // about an eighth of the walk: the upper body sways
  auto later = Pixels();
  EXPECT_GT(walker->clipTime(), t0 + 0.1f);
  EXPECT_GT(ChangedNear(first, later, {-1.2f, 1.2f, 0}), 40) << "the walker's upper body moved";
  EXPECT_EQ(ChangedNear(first, later, {3.0f, 1.0f, -4}), 0) << "a static figure of the row";
}

TEST_F(ModelWindow, SteadyFramesWithModelsAllocateNothing) {
  for (int i = 0; i < 120; ++i) Frame();
  ASSERT_EQ(frame_.models.size(), 6u);
  ASSERT_FALSE(frame_.joints.empty()) << "skinned models posed";
  long made = 0;
  for (int i = 0; i < 60; ++i) made += Frame();
  EXPECT_EQ(made, 0) << "allocations in 60 steady frames with models";
}

}  // namespace
}  // namespace fp
