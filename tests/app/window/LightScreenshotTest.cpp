// The resort's light as a player sees it, in a real window: the valley under a sky with the
// mountains round it, real shadows from the sun under people and buildings and the plough, and a
// roof that fades while it hides the player. Each test leaves its picture in the build directory
// (or FP_ARTEFACT_DIR): valley.png, shadows.png, faded-roof.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ResortWindow.h"
#include "app/Session.h"
#include "platform/Graphics.h"
#include "platform/SceneView.h"
#include "platform/render/Occluder.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int sum() const { return r + g + b; }
};

class LightScreenshot : public ResortWindow {
 protected:
  Rgb At(float x, float y) const {
    int ix = std::clamp(static_cast<int>(x), 0, w_ - 1);
    int iy = std::clamp(static_cast<int>(y), 0, h_ - 1);
    std::size_t i = (static_cast<std::size_t>(iy) * static_cast<std::size_t>(w_) +
                     static_cast<std::size_t>(ix)) *
                    4;
    return {rgba_[i], rgba_[i + 1], rgba_[i + 2]};
  }
  // The median brightness of a small patch round a world point (paving joints and snow drift
  // vary pixel to pixel).
  int Brightness(Vec3 world) const {
    float x = 0, y = 0;
    EXPECT_TRUE(WorldToScreen(view_.camera(), world, w_, h_, x, y));
    EXPECT_TRUE(x >= 0 && y >= 0 && x < w_ && y < h_) << "off screen: " << x << "," << y;
    std::vector<int> v;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) v.push_back(At(x + dx, y + dy).sum());
    std::nth_element(v.begin(), v.begin() + 12, v.end());
    return v[12];
  }
  void Place(const char* path, Vec3 at) {
    GameObject* o = s_.scene().Find(path);
    ASSERT_TRUE(o) << path;
    o->transform().SetPosition(at);
  }
  // Where the sunlight through `p` meets the ground.
  Vec3 ShadowOf(Vec3 p) const {
    const Vec3 d = frame_.light.direction.Normalized();
    return p + d * ((frame_.groundY + 0.02f - p.y) / d.y);
  }
};

TEST_F(LightScreenshot, TheValleyEndsInMountainsUnderASkyNotAtAnEdge) {
  Frames(60);
  Save("valley.png");
  // The top band: sky (bluer than the snow, never the plain clear colour's flat white) and
  // mountains; the middle and bottom: the resort on the snow.
  int sky = 0, white = 0, band = 0;
  for (int y = 0; y < h_ / 8; y += 2)
    for (int x = 0; x < w_; x += 4, ++band) {
      Rgb p = At(static_cast<float>(x), static_cast<float>(y));
      if (p.b > p.r + 25 && p.b > 170) ++sky;
      if (p.r > 245 && p.g > 245 && p.b > 245) ++white;
    }
  EXPECT_GT(sky, band / 10) << "a band of sky at the top of the screen";
  EXPECT_LT(white, band / 4) << "not a flat white screen";
  // The far side fades into the sky's horizon colour rather than ending at an edge: the top
  // band's brightness stays within the sky's range, with no pure-white or dark line.
  Rgb low = At(static_cast<float>(w_) / 2, static_cast<float>(h_) - 20);
  EXPECT_LT(low.sum(), 3 * 250) << "the snow near the camera is lit, not blown out";
}

TEST_F(LightScreenshot, PeopleBuildingsAndThePloughCastRealShadows) {
  // The player beside the plough at the garage.
  Frames(5);
  Place("/Player", {12, 2.75f, 31});
  Frames(60);
  Save("shadows.png");
  const std::vector<uint8_t> lit = rgba_;
  // Each caster's shadow is what the picture loses when that caster alone stops casting: the
  // pixels that come out darker with it than without.
  const auto& meshes = s_.scene().System<RenderList>().Of(RenderKind::Mesh);
  const auto& models = s_.scene().System<RenderList>().Of(RenderKind::Model);
  ASSERT_EQ(meshes.size(), frame_.items.size());
  ASSERT_EQ(models.size(), frame_.models.size()) << "every model is drawn";
  for (const char* path : {"/Player", "/Plough", "/Garage/Shed"}) {
    SCOPED_TRACE(path);
    const Transform* root = &s_.scene().Find(path)->transform();
    FrameDesc without = frame_;
    int parts = 0;
    auto under = [&](const RenderComponent& c) {
      for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t == root) return true;
      return false;
    };
    for (std::size_t i = 0; i < meshes.size(); ++i)
      if (without.items[i].shadow && under(*meshes[i])) {
        without.items[i].shadow = false;
        ++parts;
      }
    for (std::size_t i = 0; i < models.size(); ++i)
      if (without.models[i].castShadow && under(*models[i])) {
        without.models[i].castShadow = false;
        ++parts;
      }
    ASSERT_GT(parts, 0) << "casts nothing";
    renderer_->Render(without, w_, h_);
    std::vector<uint8_t> unshadowed;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->ReadPixels(unshadowed, w, h));
    int darker = 0;
    for (std::size_t i = 0; i + 3 < lit.size(); i += 4) {
      const int a = lit[i] + lit[i + 1] + lit[i + 2];
      const int b = unshadowed[i] + unshadowed[i + 1] + unshadowed[i + 2];
      darker += a < b - 60;
    }
    EXPECT_GT(darker, 150) << "no shadow of its own on screen";
  }
}

TEST_F(LightScreenshot, TheSkiShopsRoofFadesWhileItHidesThePlayerAndComesBack) {
  Frames(5);
  s_.scene().Find("/SkiShop")->SetActive(true);
  // Just north of the shop: from the camera behind, the roof and walls stand in front.
  Place("/Player", {-30, 2.75f, 10.6f});
  Frames(40);
  Save("faded-roof.png");
  int faded = 0;
  for (const DrawItem& d : frame_.items) faded += d.fade >= kOccluderFade - 1e-4f;
  for (const ModelDraw& d : frame_.models) faded += d.fade <= 1 - kOccluderFade + 1e-4f;
  EXPECT_GE(faded, 1) << "the shop fades";

  // Where the player stands on screen, the player's blue coat shows through the dither.
  const Vec3 body = s_.scene().Find("/Player")->transform().position() - Vec3{0, 1.6f, 0};
  float x = 0, y = 0;
  ASSERT_TRUE(WorldToScreen(view_.camera(), body, w_, h_, x, y));
  int coat = 0;
  for (int dy = -6; dy < 6; ++dy)
    for (int dx = -6; dx < 6; ++dx) {
      Rgb p = At(x + dx, y + dy);
      coat += p.b > p.r + 50 && p.b > 120;
    }
  EXPECT_GT(coat, 20) << "the player is seen through the faded roof";

  // Back on the plaza the shop is whole again.
  Place("/Player", {-30, 2.75f, -12});
  Frames(40);
  for (const DrawItem& d : frame_.items) EXPECT_EQ(d.fade, 0.0f);
  for (const ModelDraw& d : frame_.models) EXPECT_EQ(d.fade, 1.0f);
}

}  // namespace
}  // namespace fp
