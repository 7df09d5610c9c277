// The pause menu over the resort in a real window (under Xvfb in CI): Esc opens it, the settings
// page shows and changes the volumes, and what reached the framebuffer is kept as PNGs beside
// the test program (screenshots/pause-menu.png, screenshots/pause-settings.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../../support/TempDataDir.h"
#include "app/Session.h"
#include "app/WindowRunner.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

struct Pixel {
  int r, g, b;
};

class PauseMenuWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    SessionOptions o;
    o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
    o.dataDir = dir.path;
    o.logToFile = false;
    std::string err;
    ASSERT_TRUE(session.Open(o, &err)) << err;
    WindowDesc wd;
    wd.width = 1280;
    wd.height = 720;
    window = Window::Create(wd, err);
    ASSERT_TRUE(window) << err;
    renderer = Renderer::Create(err);
    ASSERT_TRUE(renderer) << err;
    ASSERT_TRUE(renderer->HasFont());
  }

  // One frame as the window runner plays it: the controls take the input, the game steps unless
  // paused, the menu goes over the scene. Returns the pixels of the frame.
  void Frame(const InputState& in) {
    controls.Apply(in, false);
    const int w = window->Width(), h = window->Height();
    if (!controls.paused) session.Step(1.0f / 60, &in);
    view.Build(session.scene(), frame, w, h, controls.paused ? 0.0f : 1.0f / 60);
    if (controls.paused) controls.menu.Draw(frame, w, h, in.pointer.x, in.pointer.y);
    renderer->Render(frame, w, h);
    ASSERT_TRUE(renderer->ReadPixels(rgba, pw, ph));
    window->Swap();
  }
  Pixel At(float x, float y) const {
    std::size_t i = (static_cast<std::size_t>(y) * pw + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // Counts near-white pixels (the glyphs of a label) in a button.
  int WhiteIn(const MenuButton& b) const {
    int n = 0;
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.h); ++y)
      for (int x = static_cast<int>(b.x); x < static_cast<int>(b.x + b.w); ++x) {
        Pixel p = At(static_cast<float>(x), static_cast<float>(y));
        if (p.r > 220 && p.g > 220 && p.b > 220) ++n;
      }
    return n;
  }
  void Keep(const std::string& name) {
    auto out = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(SavePng((out / name).string(), rgba, pw, ph));
  }

  TempDataDir dir{"fp-menu-shot"};
  Session session;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  SceneView view;
  FrameDesc frame;
  WindowControls controls;
  std::vector<uint8_t> rgba;
  int pw = 0, ph = 0;
};

InputState Key1(Key k) {
  InputState in;
  in.keysPressed[static_cast<std::size_t>(k)] = true;
  return in;
}

InputState Click(const MenuButton& b) {
  InputState in;
  in.pointer.x = b.x + b.w / 2;
  in.pointer.y = b.y + b.h / 2;
  in.pointer.pressed = in.pointer.held = true;
  return in;
}

TEST_F(PauseMenuWindow, EscShowsTheMenuAndTheSettingsPageDrawsItsLevels) {
  for (int i = 0; i < 3; ++i) Frame(InputState{});
  Frame(Key1(Key::Escape));
  Frame(InputState{});  // the pointer rests away from every button
  ASSERT_TRUE(controls.paused);
  Keep("pause-menu.png");

  for (const char* id : {"resume", "settings", "controls", "reset", "quit"}) {
    SCOPED_TRACE(id);
    const MenuButton* b = controls.menu.Find(id);
    ASSERT_TRUE(b);
    Pixel face = At(b->x + 6, b->y + b->h / 2);
    EXPECT_GT(face.b, face.r + 60) << "the button's blue face is drawn";
    EXPECT_GT(WhiteIn(*b), 40) << "its label is drawn on it";
  }
  // The game's own labels are not drawn through the panel: between the buttons only the panel.
  const MenuButton& resume = *controls.menu.Find("resume");
  const MenuButton& settings = *controls.menu.Find("settings");
  Pixel panel = At(resume.x + resume.w / 2, (resume.y + resume.h + settings.y) / 2);
  EXPECT_LT(panel.r + panel.g + panel.b, 150) << "the dark panel";

  Frame(Click(settings));
  ASSERT_EQ(controls.menu.page(), MenuPage::Settings);
  for (int i = 0; i < 3; ++i) Frame(Click(*controls.menu.Find("music-")));
  Frame(InputState{});
  Keep("pause-settings.png");
  ASSERT_EQ(controls.settings.musicVolume, 4);
  ASSERT_EQ(controls.menu.bars().size(), 2u);
  const MenuBar& music = controls.menu.bars()[0];
  const MenuBar& effects = controls.menu.bars()[1];
  const float my = music.y + music.h / 2;
  Pixel lit = At(music.x + music.w * 0.3f, my), unlit = At(music.x + music.w * 0.6f, my);
  EXPECT_GT(lit.g, unlit.g + 60) << "music at 4 of 10: the bar is filled to 40 %";
  Pixel full = At(effects.x + effects.w * 0.9f, effects.y + effects.h / 2);
  EXPECT_GT(full.g, 150) << "effects at 10 of 10: the bar is full";
  for (const char* id : {"fullscreen", "overlay", "stick", "back"})
    EXPECT_GT(WhiteIn(*controls.menu.Find(id)), 30) << id << ": its label is drawn";
}

// Every line of every page, measured with the game's font, stays inside its panel and its button,
// on the window sizes players have.
TEST_F(PauseMenuWindow, EveryPageFitsItsTextsOnCommonScreens) {
  struct Screen {
    int w, h;
  };
  const std::pair<MenuPage, const char*> pages[] = {{MenuPage::Main, nullptr},
                                                    {MenuPage::Settings, "settings"},
                                                    {MenuPage::Controls, "controls"},
                                                    {MenuPage::ConfirmReset, "reset"}};
  for (Screen screen : {Screen{1280, 720}, Screen{800, 600}, Screen{1920, 1080}, Screen{1024, 768}})
    for (auto [page, id] : pages) {
      SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h) + " page " +
                   (id ? id : "main"));
      PauseMenu& menu = controls.menu;
      menu.Open();
      if (id) menu.Press(id);
      ASSERT_EQ(menu.page(), page);
      menu.Layout(screen.w, screen.h);
      PauseMenu::Rect p = menu.panel();
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x + p.w, screen.w);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y + p.h, screen.h);
      for (const MenuText& t : menu.texts()) {
        float width = renderer->MeasureText(t.text, t.size);
        float left = t.centered ? t.x - width / 2 : t.x;
        EXPECT_GE(left, p.x + 8) << t.text;
        EXPECT_LE(left + width, p.x + p.w - 8) << t.text;
        EXPECT_GE(t.y, p.y) << t.text;
        EXPECT_LE(t.y + t.size, p.y + p.h) << t.text;
      }
      for (const MenuButton& b : menu.buttons()) {
        EXPECT_LE(renderer->MeasureText(b.label, std::min(26.0f, b.h * 0.6f)), b.w - 8) << b.id;
        EXPECT_GE(b.x, p.x) << b.id;
        EXPECT_LE(b.x + b.w, p.x + p.w) << b.id;
        EXPECT_LE(b.y + b.h, p.y + p.h) << b.id;
      }
      if (page == MenuPage::Controls && screen.w == window->Width()) {
        Frame(Key1(Key::Escape));  // pauses the game, on the main page
        menu.Press("controls");
        Frame(InputState{});
        Keep("pause-controls.png");
        controls.paused = false;
      }
    }
}

}  // namespace
}  // namespace fp
