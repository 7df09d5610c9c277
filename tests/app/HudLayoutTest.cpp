// The screen interface laid out for windows of several shapes, without GL: the resort's frame
// built through the scene view, with everything a player can see at once on screen (the balance,
// the snow bar and its full notice, the goal line at its longest, the first hint; then the
// upgrade panel). No two elements of the overlay overlap and every panel and line lies inside
// the screen. World labels fade where the overlay's panels cover them.
#include <gtest/gtest.h>

#include <string>

#include "../support/Harness.h"
#include "../support/TempDataDir.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"
#include "platform/Ui.h"

namespace fp {
namespace {

struct Window {
  int w, h;
  float density;
};

// The top-level element of the overlay an element belongs to ("Balance", "SnowGauge", ...).
std::string GroupOf(const Canvas* c) {
  const Transform* t = &c->transform();
  while (t->parent() && t->parent()->parent()) t = t->parent();
  return t->gameObject().name();
}

bool Overlap(const SceneView::ScreenRect& a, const SceneView::ScreenRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class HudLayout : public ::testing::TestWithParam<Window> {
 protected:
  void SetUp() override {
    const Window win = GetParam();
    Screen::SetSize(win.w, win.h);
    Screen::SetPixelDensity(win.density);
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = dir_.path;
    o.logToFile = false;
    std::string err;
    ASSERT_TRUE(s_.Open(o, &err)) << err;
    s_.Run(1.5f);  // the first step's line and hint are up
  }
  void TearDown() override {
    Screen::SetSize(1280, 720);
    Screen::SetPixelDensity(1);
  }

  GameObject& Obj(const char* path) {
    GameObject* o = s_.scene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  // Builds the frame with the goal line at its longest and the given elements shown, and checks
  // the layout.
  void Check(const char* what, std::initializer_list<const char*> shown,
             std::initializer_list<const char*> hidden = {}) {
    const Window win = GetParam();
    s_.Step(test::kFrame);
    for (const char* path : hidden) Obj(path).SetActive(false);
    Obj("/UI/Goal").SetActive(true);
    Obj("/UI/Goal").GetComponent<UiText>()->text = "Clear the coffee road with the plough";
    for (const char* path : shown) Obj(path).SetActive(true);
    view_.Build(s_.scene(), frame_, win.w, win.h, test::kFrame);
    const auto& rects = view_.screenLayout();
    ASSERT_FALSE(rects.empty());
    for (const auto& r : rects) {
      EXPECT_GE(r.x, 0) << what << ": " << r.canvas->gameObject().path();
      EXPECT_GE(r.y, 0) << what << ": " << r.canvas->gameObject().path();
      EXPECT_LE(r.x + r.w, win.w) << what << ": " << r.canvas->gameObject().path();
      EXPECT_LE(r.y + r.h, win.h) << what << ": " << r.canvas->gameObject().path();
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        if (GroupOf(rects[i].canvas) == GroupOf(rects[j].canvas)) continue;
        EXPECT_FALSE(Overlap(rects[i], rects[j]))
            << what << ": " << rects[i].canvas->gameObject().path() << " and "
            << rects[j].canvas->gameObject().path();
      }
    // A line is never wider than its panel.
    for (const auto& line : rects) {
      if (line.panel) continue;
      for (const auto& panel : rects)
        if (panel.panel && panel.canvas == line.canvas) {
          EXPECT_GE(line.x, panel.x) << what << ": " << line.canvas->gameObject().path();
          EXPECT_LE(line.x + line.w, panel.x + panel.w)
              << what << ": " << line.canvas->gameObject().path();
        }
    }
  }

  TempDataDir dir_{"fp-hud-layout"};
  Session s_;
  SceneView view_;
  FrameDesc frame_;
};

TEST_P(HudLayout, NothingOverlapsAndEverythingStaysOnScreen) {
  ASSERT_TRUE(Obj("/UI/FirstHint").activeSelf()) << "the first hint is up";
  Check("walking", {"/UI/SnowGauge/Full"});
  Check("in the upgrade view", {"/UI/SnowGauge/Full", "/UI/UpgradePanel"}, {"/UI/FirstHint"});
}

INSTANTIATE_TEST_SUITE_P(Windows, HudLayout,
                         ::testing::Values(Window{800, 600, 1}, Window{1280, 720, 1},
                                           Window{1920, 1080, 1}, Window{480, 720, 1},
                                           Window{2560, 1440, 2}, Window{1600, 1200, 2},
                                           Window{960, 1440, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" +
                                  std::to_string(info.param.h) + "_at_" +
                                  std::to_string(static_cast<int>(info.param.density)) + "x";
                         });

TEST(HudScale, FollowsTheShortSideWithAFloorFromThePixelDensity) {
  struct Case {
    int w, h;
    float density, scale;
  } cases[] = {
      {1280, 720, 1, 1.0f},        {1920, 1080, 1, 1.5f}, {800, 600, 1, 600 / 720.0f},
      {480, 720, 1, 480 / 720.0f}, {2560, 1440, 2, 2.0f}, {800, 600, 2, 1.2f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(UiLayoutScale(c.w, c.h, c.density), c.scale) << c.w << "x" << c.h;
}

// A world label and an overlay panel in a small scene: the label fades as the panel nears it
// and is gone under it.
TEST(WorldLabels, FadeWhereAScreenPanelCoversThem) {
  const float fade = 16;
  const std::vector<SceneView::ScreenRect> panels = {{nullptr, 100, 100, 200, 50, true}};
  struct Case {
    const char* what;
    float x, y, w, h, keep;
  } cases[] = {
      {"far from the panel", 500, 400, 80, 20, 1},     {"inside it", 150, 110, 80, 20, 0},
      {"half under its edge", 260, 110, 80, 20, 0},    {"8 px below it", 150, 158, 80, 20, 0.5f},
      {"just clear of the fade", 150, 166, 80, 20, 1},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(SceneView::LabelVisibility(c.x, c.y, c.w, c.h, panels, fade), c.keep) << c.what;

  Scene scene;
  ASSERT_TRUE(test::LoadScene(scene, R"({"objects": [
    { "name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [ { "type": "Camera" } ] },
    { "name": "Panel", "components": [
        { "type": "Canvas", "anchor": [0.5, 0.5, 0], "size": [400, 200, 0] },
        { "type": "UiImage" } ] },
    { "name": "Covered", "position": [0, 0, 0], "components": [
        { "type": "Canvas", "worldSpace": true, "size": [120, 40, 0] },
        { "type": "UiText", "text": "GARAGE" } ] },
    { "name": "Clear", "position": [0, 3.5, 0], "components": [
        { "type": "Canvas", "worldSpace": true, "size": [120, 40, 0] },
        { "type": "UiText", "text": "UPGRADE" } ] }
  ]})"));
  test::Frames(scene, 1);
  SceneView view;
  FrameDesc frame;
  view.Build(scene, frame, 1280, 720, test::kFrame);
  ASSERT_EQ(frame.texts.size(), 2u);
  for (const TextItem& t : frame.texts) {
    if (t.text == "GARAGE") {
      EXPECT_EQ(t.color.a, 0) << "the label under the panel is gone";
      EXPECT_EQ(t.shadow.a, 0) << "and its shadow too";
    } else {
      EXPECT_EQ(t.color.a, 1) << "the label above the panel is drawn whole";
    }
  }
}

}  // namespace
}  // namespace fp
