// Steady frames allocate nothing: the game's step with the scene view's frame build of the resort
// (headless), and the step, the build, the renderer's draw and the shadow map drawn ahead in a
// real window (under Xvfb).
#include "../../support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "../../support/TempDataDir.h"
#include "app/PauseMenu.h"
#include "app/Session.h"
#include "customers/SpawnManager.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "player/PlayerMovement.h"
#include "snow/SnowSell.h"

namespace fp {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kWarmUp = 120, kCounted = 60;

class FrameAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = dir_.path;
    o.logToFile = false;
    std::string err;
    ASSERT_TRUE(session_.Open(o, &err)) << err;
    // Falling snow fills for seconds after the warm-up: the frame must have made room for it.
    GameObject* snow = session_.scene().Find("/Snowfall");
    ASSERT_NE(snow, nullptr) << "the resort's falling snow";
    auto* fall = snow->GetComponent<ParticleSystem>();
    ASSERT_NE(fall, nullptr);
    fall->Play();
  }

  // One whole frame, counted: the game's step, then the frame built (and drawn).
  long Frame(int i, int w, int h, Renderer* renderer, Window* window) {
    // The stick is held and circles, as under a walking player's thumb.
    view_.joystick = {true, 200, 500, 200 + 60 * std::cos(i * 0.1f), 500 + 60 * std::sin(i * 0.1f),
                      80};
    long before = gAllocations.load();
    session_.Step(kDt);
    view_.Build(session_.scene(), frame_, w, h, kDt);
    if (renderer) renderer->Render(frame_, w, h);
    long made = gAllocations.load() - before;
    if (window) window->Swap();
    // After presenting, as the game does: the next frame's shadow map.
    before = gAllocations.load();
    if (renderer) renderer->DrawShadowsAhead();
    return made + gAllocations.load() - before;
  }

  TempDataDir dir_{"fp-alloc-test"};
  Session session_;
  SceneView view_;
  FrameDesc frame_;
};

TEST_F(FrameAllocation, SteadyFrameBuildsAllocateNothing) {
  for (int i = 0; i < kWarmUp; ++i) Frame(i, 1280, 720, nullptr, nullptr);
  ASSERT_GT(frame_.items.size(), 50u) << "the resort is drawn";
  ASSERT_FALSE(frame_.texts.empty()) << "with its labels";
  long made = 0;
  for (int i = kWarmUp; i < kWarmUp + kCounted; ++i) made += Frame(i, 1280, 720, nullptr, nullptr);
  EXPECT_EQ(made, 0) << "allocations in " << kCounted << " steady frame builds";
}

TEST_F(FrameAllocation, SteadyWindowFramesAllocateNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  WindowDesc wd;
  wd.width = 640;
  wd.height = 360;
  wd.hidden = true;
  wd.vsync = false;
  std::string err;
  auto window = Window::Create(wd, err);
  ASSERT_TRUE(window) << err;
  auto renderer = Renderer::Create(err);
  ASSERT_TRUE(renderer) << err;
  int w = window->Width(), h = window->Height();
  for (int i = 0; i < kWarmUp; ++i) Frame(i, w, h, renderer.get(), window.get());
  ASSERT_GT(renderer->LastStats().glyphs, 0) << "labels are drawn";
  long made = 0;
  for (int i = kWarmUp; i < kWarmUp + kCounted; ++i)
    made += Frame(i, w, h, renderer.get(), window.get());
  EXPECT_EQ(made, 0) << "allocations in " << kCounted << " steady window frames";
}

// The paused game: the frame is built with the pause menu over it, on its settings page (bars,
// values, labels), the pointer moving across the buttons.
TEST_F(FrameAllocation, SteadyPausedFramesWithTheMenuAllocateNothing) {
  Settings settings;
  PauseMenu menu(settings);
  menu.Open();
  menu.Press("settings");
  auto paused = [&](int i) {
    long before = gAllocations.load();
    view_.Build(session_.scene(), frame_, 1280, 720, 0);
    menu.Draw(frame_, 1280, 720, 640 + 300 * std::sin(i * 0.2f), 200 + i % 300);
    return gAllocations.load() - before;
  };
  for (int i = 0; i < kWarmUp; ++i) Frame(i, 1280, 720, nullptr, nullptr);
  for (int i = 0; i < kWarmUp; ++i) paused(i);
  ASSERT_NE(menu.Find("music-"), nullptr) << "the settings page is drawn";
  long made = 0;
  for (int i = kWarmUp; i < kWarmUp + kCounted; ++i) made += paused(i);
  EXPECT_EQ(made, 0) << "allocations in " << kCounted << " steady paused frames";
}

// While the plough clears snow, every frame's build and draw also take the changed rectangle of
// the valley's mask and send it to its texture: still nothing allocated.
TEST_F(FrameAllocation, WindowFramesWhileThePloughPaintsAllocateNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  // Walk to the plough, board it and drive east, then on in a long curve over the valley.
  const std::string timeline = dir_.path + "/drive.json";
  std::ofstream(timeline) << R"({"events": [
    {"t": 0.5, "joystick": [0.213, 0.977]}, {"t": 6.1, "joystick": [0.83, 0.55]},
    {"t": 7.3, "joystick": [0.342, -0.94]}, {"t": 9.5, "joystick": [-0.3, -0.9]}]})";
  std::vector<InputEvent> events;
  std::string err;
  ASSERT_TRUE(LoadInputTimeline(timeline, events, &err)) << err;
  session_.SetTimeline(events);
  WindowDesc wd;
  wd.width = 640;
  wd.height = 360;
  wd.hidden = true;
  wd.vsync = false;
  auto window = Window::Create(wd, err);
  ASSERT_TRUE(window) << err;
  auto renderer = Renderer::Create(err);
  ASSERT_TRUE(renderer) << err;
  int w = window->Width(), h = window->Height();
  int i = 0;
  for (; i < 600 && !(PlayerMovement::Instance && PlayerMovement::Instance->vehicleBool); ++i)
    Frame(i, w, h, renderer.get(), window.get());
  ASSERT_TRUE(PlayerMovement::Instance->vehicleBool) << "the timeline boards the plough";
  // The drive goes through the coffee road's gate, which sends that road's first customers: a
  // one-off that makes new objects, so the counting starts after it.
  for (int end = i + 600; i < end && !SpawnManager::Instance->coffeController; ++i)
    Frame(i, w, h, renderer.get(), window.get());
  ASSERT_TRUE(SpawnManager::Instance->coffeController) << "the drive opens the coffee gate";
  ASSERT_GT(SnowSell::Instance->snowCount, 0) << "the plough loaded snow on the road";
  // On until the load has stopped growing (full, or the plough is off the snowed-in roads: while
  // it fills, each frame lays a new area of cleared ground), with room in the frame for the
  // objects the drive still adds now and then, so that what is counted is the frames' own work.
  for (int end = i + 600, last = -1, same = 0; i < end && same < 60; ++i) {
    Frame(i, w, h, renderer.get(), window.get());
    same = SnowSell::Instance->snowCount == last ? same + 1 : 0;
    last = SnowSell::Instance->snowCount;
  }
  frame_.items.reserve(frame_.items.size() * 2);
  for (int end = i + kWarmUp; i < end; ++i) Frame(i, w, h, renderer.get(), window.get());
  long made = 0, uploaded = 0;
  for (int end = i + kCounted; i < end; ++i) {
    made += Frame(i, w, h, renderer.get(), window.get());
    uploaded += renderer->LastStats().paintTexels;
  }
  EXPECT_GT(uploaded, 0) << "the plough painted while the frames were counted";
  EXPECT_EQ(made, 0) << "allocations in " << kCounted << " window frames while painting";
}

}  // namespace
}  // namespace fp
