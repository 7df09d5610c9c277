// What the renderer is handed of the paint masks: each face placed where its mask lies in the
// world, the changed rectangle once per change, and hidden surfaces kept listed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Paint.h"
#include "platform/PaintView.h"
#include "platform/Scene.h"

#include "PaintFixture.h"

namespace fp {
namespace {

constexpr Color kRed{1, 0, 0, 1};

// The centre of the painted texels, in texture coordinates (0..1 across the mask).
bool PaintedCentre(const PaintSurface& s, float& u, float& v) {
  float su = 0, sv = 0;
  int found = 0;
  for (int j = 0; j < s.height(); ++j)
    for (int i = 0; i < s.width(); ++i)
      if (s.At(i, j) != 0) {
        su += (static_cast<float>(i) + 0.5f) / static_cast<float>(s.width());
        sv += (static_cast<float>(j) + 0.5f) / static_cast<float>(s.height());
        ++found;
      }
  if (!found) return false;
  u = su / static_cast<float>(found);
  v = sv / static_cast<float>(found);
  return true;
}

TEST(PaintView, TheQuadPutsEveryTexelWhereItsSurfacePaintsIt) {
  struct Case {
    const char* name;
    Vec3 position, rotation, scale;
    MeshKind kind;
    std::vector<Vec3> dabs;  // world points on the face
  };
  const std::vector<Case> cases = {
      {"box", {3, -0.5f, 2}, {}, {8, 1, 4}, MeshKind::Box, {{0, 0, 1}, {6.6f, 0, 3.6f}}},
      {"turned and stretched box",
       {-4, 0, 1},
       {0, 30, 0},
       {6, 0.4f, 3},
       MeshKind::Box,
       {{-4, 0.2f, 1}, {-2.2f, 0.2f, 0.4f}}},
      {"plane", {0, 1, 0}, {0, -90, 0}, {0.5f, 1, 0.3f}, MeshKind::Plane, {{1.2f, 1, -2.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Vec3 dab : c.dabs) {
      Scene scene;
      PaintSurface& s = MakeSurface(scene, c.position, c.rotation, c.scale, 4, c.kind);
      ASSERT_TRUE(s.Prepare());
      ASSERT_GT(s.Stamp(dab, 0.2f, s.ColorIndex(kRed)), 0) << ToString(dab);
      float u = 0, v = 0;
      ASSERT_TRUE(PaintedCentre(s, u, v));

      PaintQuad q;
      ASSERT_TRUE(DescribePaint(s, q));
      EXPECT_EQ(q.key, &s);
      EXPECT_EQ(q.texels, s.texels());
      EXPECT_EQ(q.width, s.width());
      EXPECT_EQ(q.height, s.height());
      // Where the dab painted, through the quad, lands on the dab and on the face.
      const Vec3 at = q.model.TransformPoint({u - 0.5f, 0, v - 0.5f});
      const float texel = 1.0f / s.density;
      EXPECT_LT(std::hypot(at.x - dab.x, at.z - dab.z), texel) << ToString(at);
      EXPECT_NEAR(at.y, dab.y, 1e-4f);
    }
  }
}

TEST(PaintView, ChangesAreHandedOverOnceAndHiddenSurfacesStayListed) {
  Scene scene;
  PaintSurface& road = MakeSurface(scene, {}, {}, {10, 1, 10});
  PaintSurface& hidden = MakeSurface(scene, {20, 0, 0}, {}, {4, 1, 4});
  PaintSurface& unseen = MakeSurface(scene, {40, 0, 0}, {}, {4, 1, 4});
  MakeSurface(scene, {60, 0, 0}, {}, {4, 1, 4}, 0);
  LogCapture log;  // the unusable one's warning
  road.colors = {kRed};
  ASSERT_TRUE(hidden.Prepare());  // as a brush or a counter would, while it is hidden
  // The hidden one's box already looks like its unpainted mask; the road's is another colour.
  hidden.gameObject().GetComponent<MeshRenderer>()->color = hidden.baseColor;
  hidden.gameObject().GetComponent<MeshRenderer>()->SetEnabled(false);
  unseen.gameObject().SetActive(false);
  scene.Frame(1.0f / 60);

  auto quads = [&] {
    std::vector<PaintQuad> out;
    AddPaintQuads(scene, out);
    return out;
  };
  auto of = [](const std::vector<PaintQuad>& qs, const PaintSurface& s) -> const PaintQuad* {
    for (const PaintQuad& q : qs)
      if (q.key == &s) return &q;
    return nullptr;
  };
  auto rect = [](const PaintQuad& q) { return PaintRect{q.dirtyX, q.dirtyY, q.dirtyW, q.dirtyH}; };

  std::vector<PaintQuad> first = quads();
  ASSERT_EQ(first.size(), 2u) << "an unseen mask not yet made and an unusable one are left out";
  const PaintQuad* r = of(first, road);
  const PaintQuad* h = of(first, hidden);
  ASSERT_TRUE(r && h);
  EXPECT_TRUE(r->visible);
  EXPECT_FALSE(h->visible) << "its mesh is switched off";
  EXPECT_TRUE(r->whole) << "a box of another colour: drawn all over";
  EXPECT_FALSE(h->whole) << "a box like the snow: drawn only near paint";
  EXPECT_EQ(rect(*r), (PaintRect{0, 0, road.width(), road.height()})) << "the whole mask first";
  EXPECT_EQ(rect(*h), (PaintRect{0, 0, hidden.width(), hidden.height()}));
  EXPECT_EQ(r->base, road.baseColor);
  ASSERT_EQ(r->colorCount, 1);
  EXPECT_EQ(r->colors[0], kRed);

  EXPECT_TRUE(rect(*of(quads(), road)).empty()) << "nothing changed since";

  // A stamp on the road and one on the hidden surface: each rectangle is handed over once.
  road.Stamp({1, 0.5f, 1}, 0.6f, 1);
  const PaintRect stamped = road.dirtyRect();
  ASSERT_FALSE(stamped.empty());
  hidden.Stamp({20, 0.5f, 0}, 0.6f, hidden.ColorIndex(kRed));
  const PaintRect hiddenStamp = hidden.dirtyRect();
  std::vector<PaintQuad> next = quads();
  EXPECT_EQ(rect(*of(next, road)), stamped);
  EXPECT_EQ(rect(*of(next, hidden)), hiddenStamp) << "a hidden face's texture stays current";
  EXPECT_TRUE(rect(*of(quads(), road)).empty());

  // Shown again, the inactive one is listed with its whole mask; destroyed, the road is gone.
  const void* roadKey = &road;
  unseen.gameObject().SetActive(true);
  scene.Destroy(road.gameObject());
  scene.Frame(1.0f / 60);
  std::vector<PaintQuad> last = quads();
  for (const PaintQuad& q : last) EXPECT_NE(q.key, roadKey);
  const PaintQuad* u = of(last, unseen);
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->visible);
  EXPECT_EQ(rect(*u), (PaintRect{0, 0, unseen.width(), unseen.height()}));
}

}  // namespace
}  // namespace fp
