// Paint masks on screen, in a hidden window (run under xvfb-run): a mask shows its colours over
// the box it lies on, and after the first upload only the changed rectangle, with the texels its
// bank reaches, goes to the GPU.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "HiddenWindow.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

constexpr int kSide = 16;  // texels along each edge of the mask
constexpr float kMetres = 4;

struct Pixel {
  int r, g, b;
};

class PaintLayerTest : public HiddenWindowTest<320, 320> {
 protected:
  void SetUp() override {
    HiddenWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Straight down onto a 4 m square at the origin, lit from straight above to full strength.
    frame_.camera.position = {0, 5, 0};
    frame_.camera.rotation = Quat::Euler(90, 0, 0);
    frame_.light.direction = {0, -1, 0};
    frame_.light.color = {0.8f, 0.8f, 0.8f, 1};
    frame_.light.ambient = {0.2f, 0.2f, 0.2f, 1};
    // The green box the mask lies on: its top is the quad's plane.
    DrawItem box;
    box.model = Mat4::TRS({0, -0.5f, 0}, Quat::Identity(), {kMetres, 1, kMetres});
    box.color = {0, 1, 0, 1};
    frame_.items.push_back(box);
    mask_.fill(0);
    colors_ = {Color{1, 0, 0, 1}};
    quad_.key = this;
    quad_.model = Mat4::TRS({}, Quat::Identity(), {kMetres, 1, kMetres});
    quad_.texels = mask_.data();
    quad_.width = quad_.height = kSide;
    quad_.base = {0, 0, 1, 1};
    quad_.colors = colors_.data();
    quad_.colorCount = 1;
  }

  void Paint(int x0, int y0, int x1, int y1) {  // half-open texel ranges, colour 1
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) mask_[static_cast<std::size_t>(y * kSide + x)] = 1;
  }
  void Draw(int dx, int dy, int dw, int dh) {
    quad_.dirtyX = dx;
    quad_.dirtyY = dy;
    quad_.dirtyW = dw;
    quad_.dirtyH = dh;
    frame_.paint = {quad_};
    renderer_->Render(frame_, kW, kH);
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, w, h));
    ASSERT_EQ(w, kW);
  }
  // The pixel over the centre of texel (x, y).
  Pixel Texel(int x, int y) const {
    const float u = (static_cast<float>(x) + 0.5f) / kSide,
                v = (static_cast<float>(y) + 0.5f) / kSide;
    float px = 0, py = 0;
    EXPECT_TRUE(WorldToScreen(frame_.camera, {(u - 0.5f) * kMetres, 0, (v - 0.5f) * kMetres}, kW,
                              kH, px, py));
    const std::size_t i = (static_cast<std::size_t>(py) * kW + static_cast<std::size_t>(px)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  static bool Red(Pixel p) { return p.r > 180 && p.g < 90 && p.b < 90; }
  static bool Blue(Pixel p) { return p.b > 180 && p.r < 110 && p.g < 110; }
  static bool Yellow(Pixel p) { return p.r > 180 && p.g > 180 && p.b < 90; }

  FrameDesc frame_;
  std::array<std::uint8_t, kSide * kSide> mask_{};
  std::vector<Color> colors_;
  PaintQuad quad_;
  std::vector<std::uint8_t> pixels_;
};

TEST_F(PaintLayerTest, AMaskShowsItsColoursInPlaceOverItsBox) {
  Paint(0, 0, 8, 16);  // the -x half
  Draw(0, 0, kSide, kSide);
  EXPECT_EQ(renderer_->LastStats().paintTexels, kSide * kSide) << "the whole mask at first";
  EXPECT_TRUE(Red(Texel(3, 8))) << "painted: the painted colour";
  EXPECT_TRUE(Red(Texel(2, 1)));
  EXPECT_TRUE(Blue(Texel(12, 8))) << "unpainted: the base colour, and never the box under it";
  EXPECT_TRUE(Blue(Texel(13, 14)));
  // Hidden, the box shows again.
  quad_.visible = false;
  Draw(0, 0, 0, 0);
  const Pixel box = Texel(3, 8);
  EXPECT_GT(box.g, 180);
  EXPECT_LT(box.r, 90);
}

TEST_F(PaintLayerTest, OnlyTheChangedRectangleIsUploadedAndItLandsWhereItBelongs) {
  Draw(0, 0, kSide, kSide);
  ASSERT_TRUE(Blue(Texel(11, 3)));
  Draw(0, 0, 0, 0);
  EXPECT_EQ(renderer_->LastStats().paintTexels, 0) << "nothing changed, nothing sent";

  // A block away from the mask's corner, told as changed: it arrives in its rows and columns,
  // with the three texels round it that its bank reaches (clipped to the mask).
  Paint(8, 1, 14, 7);
  // A texel changed but left out of the rectangle stays as it was on the GPU.
  Paint(2, 12, 3, 13);
  Draw(8, 1, 6, 6);
  EXPECT_EQ(renderer_->LastStats().paintTexels, (16 - 5) * (10 - 0));
  // Its inside: the edge texels blend softly into the snow around.
  for (int y = 3; y < 5; ++y)
    for (int x = 10; x < 12; ++x) EXPECT_TRUE(Red(Texel(x, y))) << x << "," << y;
  for (Pixel outside : {Texel(11, 10), Texel(4, 3), Texel(2, 5)}) EXPECT_TRUE(Blue(outside));
  EXPECT_TRUE(Blue(Texel(2, 12))) << "not told, not uploaded";

  // A changed palette makes the whole look again.
  colors_[0] = {1, 1, 0, 1};
  Draw(0, 0, 0, 0);
  EXPECT_EQ(renderer_->LastStats().paintTexels, kSide * kSide);
  EXPECT_TRUE(Yellow(Texel(11, 4)));

  // A rectangle reaching past the mask is clipped to it.
  Paint(14, 14, 16, 16);
  Draw(14, 14, 10, 10);
  EXPECT_EQ(renderer_->LastStats().paintTexels, 5 * 5);
  EXPECT_TRUE(Yellow(Texel(15, 15)));
}

// Over a box that already looks like the unpainted mask, only the tiles (8 x 8 texels) with paint
// in them, or near enough for its bank to reach over, are drawn: the rest is the box's own top.
TEST_F(PaintLayerTest, OverALikeBoxOnlyTheTilesNearPaintAreDrawn) {
  quad_.whole = false;
  Draw(0, 0, kSide, kSide);
  EXPECT_GT(Texel(12, 4).g, 180) << "no paint anywhere: the box itself";
  Paint(11, 3, 13, 5);  // inside the tile of columns 8 to 15, rows 0 to 7, clear of its edges
  Draw(11, 3, 2, 2);
  EXPECT_TRUE(Blue(Texel(9, 6))) << "the painted tile's snow is drawn";
  EXPECT_GT(Texel(3, 3).g, 180) << "the tile beside it is left to the box";
  EXPECT_GT(Texel(12, 12).g, 180);
  Paint(8, 3, 9, 5);  // now near the tile's low-u edge: the bank reaches the tile beside it
  Draw(8, 3, 1, 2);
  EXPECT_TRUE(Blue(Texel(3, 3)));
  EXPECT_GT(Texel(12, 12).g, 180) << "but not the tile below";
}

}  // namespace
}  // namespace fp
