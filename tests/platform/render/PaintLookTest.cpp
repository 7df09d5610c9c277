// A painted face's look as worked out on the CPU: untouched snow matches the box it lies on, the
// track shows its colour with a bank lit on the side facing the light, a look brought up to date
// stroke by stroke equals one made afresh, and the drawn rectangles are exactly the tiles near
// paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/render/PaintLook.h"

namespace fp {
namespace {

constexpr Color kSnow{0.9f, 0.92f, 0.96f, 1};
constexpr Color kRoad{0.45f, 0.5f, 0.6f, 1};
constexpr Color kGravel{0.6f, 0.5f, 0.3f, 1};

struct Mask {
  int width, height;
  std::vector<std::uint8_t> texels;
  std::vector<Color> colors{kRoad, kGravel};
  TexelRect dirty;

  Mask(int w, int h) : width(w), height(h), texels(static_cast<std::size_t>(w * h), 0) {}
  void Paint(int x0, int y0, int x1, int y1, std::uint8_t color = 1) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
        texels[static_cast<std::size_t>(y * width + x)] = color;
    dirty = {x0, y0, x1, y1};
  }
  PaintQuad Quad(const Mat4& model = Mat4::TRS({}, Quat::Identity(), {8, 1, 8})) const {
    PaintQuad q;
    q.key = this;
    q.model = model;
    q.texels = texels.data();
    q.width = width;
    q.height = height;
    q.dirtyX = dirty.x0;
    q.dirtyY = dirty.y0;
    q.dirtyW = dirty.x1 - dirty.x0;
    q.dirtyH = dirty.y1 - dirty.y0;
    q.base = kSnow;
    q.colors = colors.data();
    q.colorCount = static_cast<int>(colors.size());
    q.whole = false;
    return q;
  }
};

PaintLight Light(Vec3 toLight) {
  PaintLight l;
  l.toLight = toLight.Normalized();
  l.color = {0.7f, 0.7f, 0.7f, 1};
  l.ambient = {0.3f, 0.3f, 0.3f, 1};
  return l;
}

std::array<int, 4> Px(const PaintLook& look, int x, int y) {
  const std::uint8_t* p = look.pixels() + (static_cast<std::size_t>(y * look.width() + x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// What the mesh shader makes of a flat top of colour `c` under `l`, in bytes.
std::array<int, 3> Lit(Color c, const PaintLight& l, Vec3 normal = {0, 1, 0}) {
  const float d = std::max(Dot(normal, l.toLight), 0.0f);
  auto ch = [&](float v, float a, float k) {
    return static_cast<int>(std::lround(std::min(v * (a + k * d), 1.0f) * 255));
  };
  return {ch(c.r, l.ambient.r, l.color.r), ch(c.g, l.ambient.g, l.color.g),
          ch(c.b, l.ambient.b, l.color.b)};
}

void ExpectNear(std::array<int, 4> got, std::array<int, 3> want, const char* what) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1)
        << what << ", channel " << i;
}

TEST(PaintLook, SnowMatchesItsBoxTheTrackShowsItsColourAndTheBankFacingTheLightIsBrighter) {
  // Light low from +u: the bank beside the track's low-u edge faces it, the other turns away.
  const PaintLight light = Light({1, 0.6f, 0});
  Mask m(32, 16);
  m.Paint(12, 0, 20, 16);
  PaintLook look;
  const TexelRect first = look.Update(m.Quad(), light);
  EXPECT_EQ(first.area(), 32 * 16) << "made whole the first time";

  ExpectNear(Px(look, 2, 8), Lit(kSnow, light), "snow far from paint: the box's own lit top");
  EXPECT_EQ(Px(look, 2, 8)[3], 255) << "untouched snow may glint";
  ExpectNear(Px(look, 16, 8), Lit(kRoad, light), "the track's middle: its colour");
  EXPECT_EQ(Px(look, 16, 8)[3], 0) << "no glints on the track";
  const int facing = Px(look, 11, 8)[0] + Px(look, 10, 8)[0];
  const int away = Px(look, 20, 8)[0] + Px(look, 21, 8)[0];
  EXPECT_GT(facing, away + 20) << "the banks mirror each other but for the light";

  // A second colour shows as itself; an index past the colours shows snow.
  m.Paint(2, 2, 8, 8, 2);
  look.Update(m.Quad(), light);
  ExpectNear(Px(look, 4, 4), Lit(kGravel, light), "colour 2");
  m.Paint(24, 2, 30, 8, 9);
  look.Update(m.Quad(), light);
  ExpectNear(Px(look, 27, 5), Lit(kSnow, light), "an unknown index");

  // Turned over (mirrored rows), the face still lights from above.
  Mask flat(16, 16);
  PaintLook under;
  under.Update(flat.Quad(Mat4::TRS({}, Quat::Identity(), {8, 1, -8})), light);
  ExpectNear(Px(under, 8, 8), Lit(kSnow, light), "a mirrored face");
}

// Stroke by stroke, each update making again only around what changed, the look ends exactly as
// one made afresh from the final mask, also at the mask's edges and corners.
TEST(PaintLook, UpdatesAroundEachChangeEndAsAFreshLook) {
  struct Stroke {
    int x0, y0, x1, y1;
    std::uint8_t color;
  };
  const std::vector<std::pair<const char*, std::vector<Stroke>>> cases = {
      {"a track crossing tiles", {{3, 5, 9, 7, 1}, {8, 5, 17, 7, 1}, {16, 5, 30, 9, 1}}},
      {"at the corners and edges", {{0, 0, 2, 2, 1}, {38, 0, 40, 3, 1}, {0, 20, 40, 24, 1}}},
      {"over the same spot, another colour", {{10, 10, 14, 14, 1}, {11, 11, 13, 13, 2}}},
      {"paint on a tile's border", {{7, 7, 9, 9, 1}, {15, 0, 17, 24, 2}}},
  };
  const PaintLight light = Light({0.4f, 1, -0.7f});
  for (const auto& [name, strokes] : cases) {
    SCOPED_TRACE(name);
    Mask m(40, 24);  // not a whole number of tiles across
    PaintLook live;
    live.Update(m.Quad(), light);
    for (const Stroke& s : strokes) {
      m.Paint(s.x0, s.y0, s.x1, s.y1, s.color);
      const TexelRect r = live.Update(m.Quad(), light);
      EXPECT_LE(r.x0, std::max(s.x0 - PaintLook::kReach, 0));
      EXPECT_GE(r.x1, std::min(s.x1 + PaintLook::kReach, 40));
      EXPECT_LT(r.area(), 40 * 24) << "only around the stroke";
    }
    Mask done = m;
    PaintLook fresh;
    fresh.Update(done.Quad(), light);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(Px(live, x, y), Px(fresh, x, y)) << x << "," << y;
  }
}

TEST(PaintLook, NewColoursOrANewLightMakeTheLookAgainAndNothingNewMakesNothing) {
  Mask m(16, 16);
  m.Paint(4, 4, 12, 12);
  PaintLook look;
  PaintLight light = Light({0, 1, 0});
  look.Update(m.Quad(), light);
  m.dirty = {};
  EXPECT_TRUE(look.Update(m.Quad(), light).empty()) << "nothing changed";

  m.colors[0] = kGravel;
  EXPECT_EQ(look.Update(m.Quad(), light).area(), 16 * 16) << "a new colour";
  ExpectNear(Px(look, 8, 8), Lit(kGravel, light), "the new colour");

  light.ambient = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(look.Update(m.Quad(), light).area(), 16 * 16) << "a new light";
  ExpectNear(Px(look, 1, 1), Lit(kSnow, light), "snow under the new light");

  // The same light seen by a face turned a quarter round: lit the same on its flat parts.
  EXPECT_EQ(look.Update(m.Quad(Mat4::TRS({}, Quat::Euler(0, 90, 0), {8, 1, 8})), light).area(), 0)
      << "turning about the vertical changes nothing under light from straight above";
}

// The rectangles drawn over a like box cover exactly the tiles that hold paint or lie within its
// reach, each once.
TEST(PaintLook, RectanglesCoverExactlyTheTilesNearPaint) {
  Mask m(80, 64);  // 10 x 8 tiles
  PaintLook look;
  const PaintLight light = Light({0, 1, 0});
  look.Update(m.Quad(), light);
  EXPECT_TRUE(look.Rectangles(false).empty()) << "no paint, nothing to draw";
  ASSERT_EQ(look.Rectangles(true).size(), 4u) << "a whole face is one rectangle";
  EXPECT_EQ(look.Rectangles(true)[2], 10.0f);
  EXPECT_EQ(look.Rectangles(true)[3], 8.0f);

  // Stage by stage, each brought up to date only round what changed: the rectangles always
  // cover exactly the drawn tiles, each once.
  auto expectExact = [&](const char* stage) {
    SCOPED_TRACE(stage);
    // Every tile with a painted texel within the bank's reach of it (counted in texels either way,
    // diagonals too) is drawn.
    std::set<std::pair<int, int>> want, got;
    const int t = PaintLook::kTile, reach = PaintLook::kReach;
    for (int ty = 0; ty < look.tilesY(); ++ty)
      for (int tx = 0; tx < look.tilesX(); ++tx) {
        bool near = false;
        for (int y = std::max(ty * t - reach, 0); y < std::min(ty * t + t + reach, m.height); ++y)
          for (int x = std::max(tx * t - reach, 0); x < std::min(tx * t + t + reach, m.width); ++x)
            near = near || m.texels[static_cast<std::size_t>(y * m.width + x)] != 0;
        // (A tile may be drawn a little more often: beside a diagonal neighbour whose paint
        // comes near both edges at different places.)
        if (near) {
          EXPECT_TRUE(look.TileDrawn(tx, ty)) << "tile " << tx << "," << ty;
        }
        if (look.TileDrawn(tx, ty)) want.insert({tx, ty});
      }
    const std::vector<float>& rects = look.Rectangles(false);
    EXPECT_EQ(rects.size() % 4, 0u);
    for (std::size_t i = 0; i + 3 < rects.size(); i += 4)
      for (int y = static_cast<int>(rects[i + 1]);
           y < static_cast<int>(rects[i + 1] + rects[i + 3]); ++y)
        for (int x = static_cast<int>(rects[i]); x < static_cast<int>(rects[i] + rects[i + 2]); ++x)
          EXPECT_TRUE(got.insert({x, y}).second) << "tile " << x << "," << y << " drawn twice";
    EXPECT_EQ(got, want);
    return want;
  };
  // A diagonal track, stroke by stroke.
  for (int i = 0; i < 40; i += 2) {
    m.Paint(i, i, i + 3, i + 2);
    look.Update(m.Quad(), light);
    if (i % 10 == 0) expectExact("the track growing");
  }
  // A blob on a tile corner: its bank reaches the three tiles round it.
  m.Paint(46, 30, 50, 34);
  look.Update(m.Quad(), light);
  std::set<std::pair<int, int>> drawn = expectExact("the blob");
  EXPECT_TRUE(drawn.count({5, 4}) && drawn.count({6, 3}) && drawn.count({5, 3}) &&
              drawn.count({6, 4}))
      << "the blob's four tiles";
  EXPECT_FALSE(drawn.count({2, 6})) << "far from paint";
  // A stripe down one column of tiles merges into one tall rectangle.
  m.Paint(66, 0, 70, 64);
  look.Update(m.Quad(), light);
  drawn = expectExact("the stripe");
  EXPECT_LT(look.Rectangles(false).size() / 4, drawn.size() / 2) << "runs and columns merged";
  // Cleared: nothing left to draw.
  std::fill(m.texels.begin(), m.texels.end(), 0);
  m.dirty = {0, 0, 80, 64};
  look.Update(m.Quad(), light);
  EXPECT_TRUE(expectExact("cleared").empty());
}

}  // namespace
}  // namespace fp
