// A customer seated at a coffee table, as a player sees it in a real window: the player buys the
// coffee shop the way a new player does, the customers walk in and sit, and the picture
// (customer-seated.png, in the build directory or FP_ARTEFACT_DIR) shows one on its stool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../../e2e/ResortDriver.h"
#include "../../support/TempDataDir.h"
#include "customers/NpcNavMesh.h"
#include "platform/Animator.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

TEST(SeatedCustomerScreenshot, ACustomerSitsOnAStoolAtACoffeeTable) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  TempDataDir data("fp-e2e-seated-shot");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  d.WalkToTheCoffeeZone();
  ASSERT_TRUE(d.WalkTo(d.Get("/Zones/CoffeeZone").transform().position(), 0.5f));
  ASSERT_TRUE(d.Until([&] { return d.scene().Find("/Zones/CoffeeZone") == nullptr; }, 5));
  const NpcNavMesh* seated = nullptr;
  ASSERT_TRUE(d.Until(
      [&] {
        for (const NpcNavMesh* npc : d.scene().FindObjectsOfType<NpcNavMesh>())
          if (npc->sitBool) seated = npc;
        return seated != nullptr;
      },
      60))
      << "a customer sits down";
  d.Wait(0.5f);
  ASSERT_TRUE(seated->_animator);
  EXPECT_EQ(seated->_animator->state(), "Sit");

  // The player stands on the terrace north of the tables, so the camera looks at them.
  d.Get("/Player").transform().SetPosition(seated->transform().position() + Vec3{0, 2.75f, 7});
  WindowDesc wd;
  wd.width = 1280;
  wd.height = 720;
  wd.vsync = false;
  std::string err;
  auto window = Window::Create(wd, err);
  ASSERT_TRUE(window) << err;
  auto renderer = Renderer::Create(err);
  ASSERT_TRUE(renderer) << err;
  Screen::SetSize(window->Width(), window->Height());
  SceneView view;
  FrameDesc frame;
  for (int i = 0; i < 30; ++i) {
    d.Frame();
    view.Build(d.scene(), frame, window->Width(), window->Height(), 1.0f / 60);
    renderer->Render(frame, window->Width(), window->Height());
    if (i + 1 < 30) window->Swap();
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadPixels(rgba, w, h));
  fs::path dir = std::getenv("FP_ARTEFACT_DIR") ? fs::path(std::getenv("FP_ARTEFACT_DIR"))
                                                : fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_TRUE(SavePng((dir / "customer-seated.png").string(), rgba, w, h));
}

}  // namespace
}  // namespace fp
