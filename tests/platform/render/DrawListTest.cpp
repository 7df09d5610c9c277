// The frame plan, read without a window: the order in which passes and screen layers are drawn,
// and what each batch holds.
#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/FontAtlas.h"

namespace fp {
namespace {

class DrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(font_.Load(Renderer::kDefaultFont)) << "needs fonts-dejavu-core";
    frame_.camera.position = {0, 0, -5};
  }
  static DrawItem Item(Primitive kind, Vec3 pos, float alpha = 1, float xScale = 1) {
    DrawItem d;
    d.mesh = kind;
    d.model = Mat4::TRS(pos, Quat::Identity(), {xScale, 1, 1});
    d.color = {1, 1, 1, alpha};
    return d;
  }
  // A 2 x 2 mask on a 4 m square lying at `pos`.
  static PaintQuad Quad(Vec3 pos, bool visible = true) {
    static const std::uint8_t kMask[4] = {0, 1, 1, 0};
    PaintQuad q;
    q.key = kMask;
    q.model = Mat4::TRS(pos, Quat::Identity(), {4, 1, 4});
    q.texels = kMask;
    q.width = q.height = 2;
    q.visible = visible;
    return q;
  }
  static UiShape Shape(UiLayer layer) {
    UiShape s;
    s.x = s.y = 10;
    s.w = s.h = 50;
    s.layer = layer;
    return s;
  }
  static TextItem Text(const char* text, UiLayer layer) {
    TextItem t;
    t.text = text;
    t.x = t.y = 20;
    t.layer = layer;
    return t;
  }
  // The batches as "pass/layer" (layer for screen passes, kind for meshes).
  std::vector<std::string> Plan() {
    planner_.Plan(frame_, 640, 360, &font_, plan_);
    static const char* kPass[] = {
        "casters", "moving-casters", "opaque",           "mirrored",  "models", "sky", "paint",
        "shadows", "blended",        "blended-mirrored", "particles", "shapes", "text"};
    static const char* kLayer[] = {"world", "screen", "overlay"};
    std::vector<std::string> out;
    for (const DrawBatch& b : plan_.batches) {
      std::string s = kPass[static_cast<int>(b.pass)];
      if (b.pass == DrawPass::UiShapes || b.pass == DrawPass::Text)
        s += std::string("/") + kLayer[static_cast<int>(b.layer)];
      out.push_back(s);
    }
    return out;
  }

  FontAtlas font_;
  FrameDesc frame_;
  FramePlanner planner_;
  DrawList plan_;
};

TEST_F(DrawListTest, PassesAndLayersComeInDrawingOrderWhateverTheFrameOrder) {
  // Given in the reverse of their drawing order.
  frame_.texts.push_back(Text("Paused", UiLayer::Overlay));
  frame_.ui.push_back(Shape(UiLayer::Overlay));
  frame_.texts.push_back(Text("Faster plough", UiLayer::Screen));
  frame_.ui.push_back(Shape(UiLayer::Screen));
  TextItem label = Text("UPGRADE", UiLayer::Screen);
  label.world = true;  // a world-placed line is in the world layer whatever its layer says
  label.worldPos = {0, 0, 3};
  frame_.texts.push_back(label);
  frame_.ui.push_back(Shape(UiLayer::World));
  frame_.particles.push_back({{0, 0, 2}, 0.2f, {1, 1, 1, 1}});
  frame_.items.push_back(Item(Primitive::Box, {0, 0, 2}, 0.5f));
  DrawItem caster = Item(Primitive::Sphere, {1, 0, 2});
  caster.shadow = true;
  frame_.items.push_back(caster);
  frame_.items.push_back(Item(Primitive::Box, {-1, 0, 2}, 1, -1));  // mirrored
  frame_.items.push_back(Item(Primitive::Box, {0, 1, 2}));
  frame_.paint.push_back(Quad({0, -1, 3}, false));  // hidden: kept current, not drawn
  frame_.paint.push_back(Quad({0, -1, 3}));
  frame_.sky.show = true;

  // (The casters are new this frame, so they are in the shadow map's moving layer.)
  const std::vector<std::string> expected = {
      "moving-casters", "opaque",        "opaque",      "mirrored",       "sky",
      "paint",          "shadows",       "blended",     "particles",      "shapes/world",
      "text/world",     "shapes/screen", "text/screen", "shapes/overlay", "text/overlay"};
  EXPECT_EQ(Plan(), expected);
  EXPECT_EQ(plan_.stats.drawCalls, static_cast<int>(expected.size()));
  EXPECT_EQ(plan_.batches[5].first, 1u) << "a painted face's batch names its quad";
  EXPECT_EQ(plan_.stats.glyphs, 7 + 13 + 6 - 1) << "glyphs of the three lines (no space glyph)";
}

// The snowy ground is drawn after everything opaque that may stand on it, whatever its depth or
// kind, so the depth test spares the ground under the paths and props; the rest keep their
// order (by kind, then look, near first).
TEST_F(DrawListTest, TheSnowyGroundComesAfterTheOpaqueThingsOnIt) {
  auto item = [&](Primitive kind, Vec3 at, SurfacePattern look) {
    DrawItem d = Item(kind, at);
    d.pattern = static_cast<int>(look);
    frame_.items.push_back(d);
  };
  item(Primitive::Box, {0, -1, 1}, SurfacePattern::Snow);  // the ground, nearest of all
  item(Primitive::Box, {0, -0.9f, 3}, SurfacePattern::Paving);
  item(Primitive::Sphere, {1, 0, 4}, SurfacePattern::Plain);
  item(Primitive::Box, {0, 0, 5}, SurfacePattern::Plain);
  item(Primitive::Box, {2, 0, 2}, SurfacePattern::Plain);
  Plan();
  std::vector<std::pair<Primitive, int>> order;
  for (const DrawBatch& b : plan_.batches)
    if (b.pass == DrawPass::OpaqueMeshes) order.emplace_back(b.mesh, b.look);
  const std::vector<std::pair<Primitive, int>> expected = {
      {Primitive::Box, 0}, {Primitive::Box, 2}, {Primitive::Sphere, 0}, {Primitive::Box, 1}};
  EXPECT_EQ(order, expected);
  ASSERT_EQ(plan_.batches[0].count, 2u);
  EXPECT_FLOAT_EQ(plan_.meshInstances[12], 2.0f) << "the nearer plain box first";
}

TEST_F(DrawListTest, CastersReachTheShadowMapOnScreenOrNotAndSmallOnesGetAContactBlob) {
  // The camera at (0, 0, -5) looks along +z; the light falls straight down.
  frame_.light.direction = {0, -1, 0};
  frame_.light.shadowDistance = 30;
  auto caster = [&](Primitive kind, Vec3 at, float scale, float alpha = 1) {
    DrawItem d = Item(kind, at, alpha);
    d.model = Mat4::TRS(at, Quat::Identity(), {scale, scale, scale});
    d.shadow = true;
    frame_.items.push_back(d);
  };
  caster(Primitive::Capsule, {0, 1, 2}, 0.5f);              // a person on screen
  caster(Primitive::Box, {0, 1, -6}, 0.5f);                 // a post behind the camera
  caster(Primitive::Box, {4, 3, 6}, 8.0f);                  // a building
  caster(Primitive::Sphere, {0, 5, 3}, 0.5f, 0.5f);         // see-through: casts nothing
  caster(Primitive::Box, {400, 5, 0}, 1.0f);                // far outside the map
  frame_.items.push_back(Item(Primitive::Box, {1, 0, 2}));  // casts nothing
  Plan();
  ASSERT_TRUE(plan_.shadowed);
  int casters = 0;
  for (const DrawBatch& b : plan_.batches)
    if (b.pass == DrawPass::ShadowCasters || b.pass == DrawPass::MovingShadowCasters)
      casters += static_cast<int>(b.count);
  EXPECT_EQ(casters, 3) << "the person, the post behind the camera and the building";
  EXPECT_EQ(plan_.stats.casters, 3);
  EXPECT_EQ(plan_.casterInstances.size(), 3u * kCasterFloats);
  // Contact blobs under the small grounded casters only (the person and the post), not under
  // the building, whose own shadow reads well enough.
  ASSERT_EQ(plan_.shadows.size(), 2u * kShadowFloats);
  EXPECT_FLOAT_EQ(plan_.shadows[1], 2.0f);
  EXPECT_FLOAT_EQ(plan_.shadows[kShadowFloats + 1], -6.0f);

  frame_.light.shadowDistance = 0;  // no shadow map: no caster batch
  Plan();
  EXPECT_FALSE(plan_.shadowed);
  for (const DrawBatch& b : plan_.batches) {
    EXPECT_NE(b.pass, DrawPass::ShadowCasters);
    EXPECT_NE(b.pass, DrawPass::MovingShadowCasters);
  }
}

// Casters that stood exactly still for kStillFrames plans go to the shadow map's still layer
// (first in the instances), the rest to the moving one; in the first plan nothing has moved
// yet, so every caster with an id starts there; a caster that moves leaves the still layer at
// once and comes back once it has stood still again, as one that comes later joins; one without
// an id never joins.
TEST_F(DrawListTest, CastersThatStoodStillGoToTheStillLayer) {
  frame_.light.direction = {0, -1, 0};
  frame_.light.shadowDistance = 30;
  auto caster = [&](std::uint64_t id, Vec3 at) {
    DrawItem d = Item(Primitive::Box, at);
    d.id = id;
    d.shadow = true;
    frame_.items.push_back(d);
  };
  caster(1, {0, 1, 2});   // a wall
  caster(2, {2, 1, 2});   // a crate that will be pushed
  caster(0, {-2, 1, 2});  // no id
  auto layers = [&] {
    Plan();
    int still = 0, moving = 0;
    for (const DrawBatch& b : plan_.batches) {
      if (b.pass == DrawPass::ShadowCasters) still += static_cast<int>(b.count);
      if (b.pass == DrawPass::MovingShadowCasters) moving += static_cast<int>(b.count);
    }
    EXPECT_EQ(plan_.stillCasterFloats, static_cast<std::size_t>(still) * kCasterFloats);
    return std::pair(still, moving);
  };
  EXPECT_EQ(layers(), std::pair(2, 1)) << "the first plan: the wall and the crate";
  EXPECT_FLOAT_EQ(plan_.casterInstances[kCasterFloats + 12], 2.0f) << "the crate, still, second";
  frame_.items[1].model = Mat4::TRS({2.5f, 1, 2}, Quat::Identity(), {1, 1, 1});
  EXPECT_EQ(layers(), std::pair(1, 2)) << "the pushed crate moves at once";
  EXPECT_FLOAT_EQ(plan_.casterInstances[kCasterFloats + 12], 2.5f) << "after the still wall";
  for (int i = 2; i < kStillFrames; ++i) EXPECT_EQ(layers(), std::pair(1, 2)) << "plan " << i;
  EXPECT_EQ(layers(), std::pair(2, 1)) << "and is still again";
  caster(4, {4, 1, 2});  // a crate put down later
  for (int i = 1; i < kStillFrames; ++i) EXPECT_EQ(layers(), std::pair(2, 2)) << "plan " << i;
  EXPECT_EQ(layers(), std::pair(3, 1)) << "the new crate has stood still long enough";
}

TEST_F(DrawListTest, ShadowsOfALayerGoUnderEveryLineOfIt) {
  TextItem a = Text("AB", UiLayer::World);
  // The 0.7 alpha marks the shadow's vertices, so the test can tell them from those of the lines,
  // whose alpha is 1.
  a.shadow = {0, 0, 0, 0.7f};
  TextItem b = Text("CD", UiLayer::World);
  b.x = 40;
  frame_.texts = {a, b};
  EXPECT_EQ(Plan(), (std::vector<std::string>{"text/world"}));
  // Six glyphs of six vertices each, 36 in all. Both lines share one batch, so only the vertex
  // order puts the shadow underneath.
  ASSERT_EQ(plan_.batches[0].count, 6u * 6) << "two glyphs of shadow, four of text";
  // Vertex colours: the shadow's six vertices per glyph come first, then the lines in white.
  auto alphaOfVertex = [&](std::size_t v) { return plan_.textVertices[v * kTextVertexFloats + 7]; };
  for (std::size_t v = 0; v < 12; ++v) EXPECT_FLOAT_EQ(alphaOfVertex(v), 0.7f) << v;
  for (std::size_t v = 12; v < 36; ++v) EXPECT_FLOAT_EQ(alphaOfVertex(v), 1.0f) << v;
  // The shadow sits down and right of its line.
  float shadowX = plan_.textVertices[0], lineX = plan_.textVertices[12 * kTextVertexFloats];
  EXPECT_GT(shadowX, lineX);
}

TEST_F(DrawListTest, NothingDrawableMakesNoBatch) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below can capture nothing; they can call Shape(),
    // Text(), Item() and Quad() because those are static.
    void (*fill)(FrameDesc&);
  };
  const Case cases[] = {
      {"an empty frame", [](FrameDesc&) {}},
      {"an empty or zero-size line",
       [](FrameDesc& f) {
         f.texts.push_back(Text("", UiLayer::Screen));
         TextItem t = Text("x", UiLayer::Screen);
         t.size = 0;
         f.texts.push_back(t);
       }},
      {"a label behind the camera",
       [](FrameDesc& f) {
         TextItem t = Text("IGLOO", UiLayer::World);
         t.world = true;
         t.worldPos = {0, 0, -20};
         f.texts.push_back(t);
       }},
      {"an empty, invisible or zero-size shape",
       [](FrameDesc& f) {
         UiShape s = Shape(UiLayer::Screen);
         s.fill = 0;
         f.ui.push_back(s);
         // Each field is put back before the next is spoiled, so every shape pushed has just one
         // reason to be dropped.
         s.fill = 1;
         s.color.a = 0;
         f.ui.push_back(s);
         s.color.a = 1;
         s.w = 0;
         f.ui.push_back(s);
       }},
      {"an item behind the camera",
       [](FrameDesc& f) {
         f.items.push_back(Item(Primitive::Box, {0, 0, -20}));
       }},
      {"a painted face hidden, out of view or without a mask",
       [](FrameDesc& f) {
         f.paint.push_back(Quad({0, -1, 3}, false));
         f.paint.push_back(Quad({0, -1, -20}));  // behind the camera
         // At a depth of 8 m and 60 m to the side, the quad lies over 80 degrees off the view
         // axis.
         f.paint.push_back(Quad({60, -1, 3}));   // far off to the side
         PaintQuad empty = Quad({0, -1, 3});
         empty.texels = nullptr;
         f.paint.push_back(empty);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame_.Clear();
    c.fill(frame_);
    EXPECT_TRUE(Plan().empty());
    EXPECT_EQ(plan_.stats.drawCalls, 0);
  }
}

// Both strings are too long for the small-string buffer of the common standard libraries, so
// data() points to heap storage, and an equal address after Clear() shows that the storage was
// reused. The lengths return in the same order, so each string fits the capacity it had.
TEST(FrameDescTest, ClearedFramesGiveTheirLinesStorageBack) {
  FrameDesc f;
  const std::string long1(40, 'a'), long2(60, 'b');
  f.AddText().text = long1;
  f.AddText().text = long2;
  // Taken once both lines exist, and afterwards only compared, never read through.
  const char* first = f.texts[0].text.data();
  const char* second = f.texts[1].text.data();
  f.Clear();
  EXPECT_TRUE(f.texts.empty());
  TextItem& a = f.AddText();
  EXPECT_TRUE(a.text.empty()) << "a reused line starts empty";
  EXPECT_EQ(a.size, TextItem{}.size) << "and otherwise default";
  // Written before the next AddText(), which may grow the vector and leave `a` dangling.
  a.text = long1;
  f.AddText().text = long2;
  EXPECT_EQ(f.texts[0].text.data(), first) << "each line gets its own string back";
  EXPECT_EQ(f.texts[1].text.data(), second);
}

}  // namespace
}  // namespace fp
