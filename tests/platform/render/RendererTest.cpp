// Screenshot tests: render small fixture frames into a hidden window and read the back buffer.
// They need a display; run them under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x720x24" ./test_render
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "platform/render/StillTracker.h"

#include "HiddenWindow.h"
#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fp {
namespace {

const Color kSky{0.2f, 0.3f, 0.5f, 1};

struct Pixel {
  int r, g, b;
};

class RendererTest : public HiddenWindowTest<640, 360> {
 protected:
  void SetUp() override {
    HiddenWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    frame_ = {};
    frame_.clear = kSky;
    frame_.light.direction = {0, 0, 1};  // from behind the camera, straight along its view
    frame_.light.color = {0.8f, 0.8f, 0.8f, 1};
    frame_.light.ambient = {0.2f, 0.2f, 0.2f, 1};
    frame_.camera.position = {0, 0, -5};
  }

  // Renders the fixture frame and reads it back.
  void Draw() {
    w_ = window_->Width();
    h_ = window_->Height();
    renderer_->Render(frame_, w_, h_);
    int rw = 0, rh = 0;
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, rw, rh));
    ASSERT_EQ(rw, w_);
    ASSERT_EQ(rh, h_);
  }
  Pixel At(float x, float y) const {
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    EXPECT_TRUE(ix >= 0 && iy >= 0 && ix < w_ && iy < h_) << ix << "," << iy;
    size_t i = (static_cast<size_t>(iy) * static_cast<size_t>(w_) + static_cast<size_t>(ix)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  Pixel AtWorld(Vec3 p) const {
    float x = 0, y = 0;
    EXPECT_TRUE(WorldToScreen(frame_.camera, p, w_, h_, x, y));
    return At(x, y);
  }
  static bool IsSky(Pixel p) {
    return std::abs(p.r - 51) <= 2 && std::abs(p.g - 77) <= 2 && std::abs(p.b - 128) <= 2;
  }
  static DrawItem Item(Primitive kind, Vec3 pos, Color color, float scale = 1) {
    DrawItem d;
    d.mesh = kind;
    d.model = Mat4::TRS(pos, Quat::Identity(), {scale, scale, scale});
    d.color = color;
    return d;
  }

  FrameDesc frame_;
  std::vector<uint8_t> pixels_;
  int w_ = 0, h_ = 0;
};

TEST_F(RendererTest, ScreenshotShowsBoxBackgroundAndLabelButNotOmittedItems) {
  const Vec3 redAt{0, 0, 0}, greenAt{2.5f, 0, 0};
  // First frame has the green box; the next frame drops it and must not show it.
  frame_.items.push_back(Item(Primitive::Box, redAt, {1, 0, 0, 1}));
  frame_.items.push_back(Item(Primitive::Box, greenAt, {0, 1, 0, 1}));
  Draw();
  Pixel green = AtWorld(greenAt);
  EXPECT_GT(green.g, 150);
  EXPECT_LT(green.r, 30);

  frame_.items.pop_back();
  TextItem label;
  label.text = "COFFEE";
  label.x = 20;
  label.y = 20;
  label.size = 32;
  label.color = {1, 1, 1, 1};
  frame_.texts.push_back(label);
  Draw();

  Pixel red = AtWorld(redAt);
  EXPECT_GT(red.r, 200);  // lit head-on: ambient plus full sun
  EXPECT_LT(red.g, 30);
  EXPECT_LT(red.b, 30);
  EXPECT_TRUE(IsSky(AtWorld(greenAt))) << "omitted item still drawn";
  EXPECT_TRUE(IsSky(At(w_ - 5.0f, h_ - 5.0f)));

  float labelW = renderer_->MeasureText(label.text, label.size);
  ASSERT_GT(labelW, 60.0f);
  int changed = 0, inside = 0;
  for (int y = 20; y < 52; ++y)
    for (int x = 20; x < 20 + static_cast<int>(labelW); ++x, ++inside)
      if (!IsSky(At(static_cast<float>(x), static_cast<float>(y)))) ++changed;
  EXPECT_GT(changed, inside / 10) << "label barely drawn";
  // Nothing of the label spills below its line box.
  for (int x = 20; x < 20 + static_cast<int>(labelW); ++x)
    EXPECT_TRUE(IsSky(At(static_cast<float>(x), 60))) << x;
}

TEST_F(RendererTest, FacesTurnedToTheSunAreBrightAndAwayAreAmbient) {
  // A wrongly culled box shows its inner far face, whose normal looks away from the sun.
  struct Case {
    const char* name;
    Vec3 lightDirection;
    int minRed, maxRed;
  };
  const Case cases[] = {
      {"sun behind the camera", {0, 0, 1}, 235, 255},
      {"sun facing the camera", {0, 0, -1}, 40, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.items.clear();
    frame_.items.push_back(Item(Primitive::Box, {0, 0, 0}, {1, 0, 0, 1}));
    frame_.light.direction = c.lightDirection;
    Draw();
    Pixel p = AtWorld({0, 0, 0});
    EXPECT_GE(p.r, c.minRed);
    EXPECT_LE(p.r, c.maxRed);
  }
}

TEST_F(RendererTest, EmissionAndNonUniformOrMirroredScaleKeepTheirLook) {
  DrawItem coin = Item(Primitive::Cylinder, {-1.5f, 0, 0}, {0.2f, 0.2f, 0, 1});
  coin.model = Mat4::TRS({-1.5f, 0, 0}, Quat::Euler(-90, 0, 0), {1.2f, 0.05f, 1.2f});
  coin.emission = {0.5f, 0.5f, 0, 1};
  frame_.items.push_back(coin);
  // A flattened box still faces the sun with its front: normals survive the scale.
  DrawItem slab = Item(Primitive::Box, {1.5f, 0, 0}, {0, 0, 1, 1});
  slab.model = Mat4::TRS({1.5f, 0, 0}, Quat::Identity(), {2, 1, 0.1f});
  frame_.items.push_back(slab);
  // A mirrored box (negative x scale) is turned inside out by its matrix and must not be.
  DrawItem mirrored = Item(Primitive::Box, {0, 1.2f, 0}, {0, 1, 0, 1});
  mirrored.model = Mat4::TRS({0, 1.2f, 0}, Quat::Identity(), {-0.8f, 0.8f, 0.8f});
  frame_.items.push_back(mirrored);
  Draw();
  Pixel m = AtWorld({0, 1.2f, -0.4f});
  EXPECT_GT(m.g, 235) << "mirrored item lit from inside or culled";
  // The cap faces the sun: 0.2 x (0.2 ambient + 0.8 sun) + 0.5 glow = 0.7 on red and green.
  Pixel c = AtWorld({-1.5f, 0, -0.06f});
  EXPECT_NEAR(c.r, 178, 4);
  EXPECT_NEAR(c.g, 178, 4);
  EXPECT_LT(c.b, 5);
  Pixel s = AtWorld({1.5f, 0, -0.05f});
  EXPECT_GT(s.b, 235);
}

TEST_F(RendererTest, ThousandsOfItemsTakeOneDrawCallPerKind) {
  for (int i = 0; i < 1200; ++i) {
    Primitive kind = i % 3 == 0 ? Primitive::Box : i % 3 == 1 ? Primitive::Sphere : Primitive::Cone;
    frame_.items.push_back(
        Item(kind, {static_cast<float>(i % 40) - 20, static_cast<float>(i / 40) - 15, 30},
             {1, 1, 1, 1}, 0.5f));
  }
  frame_.items.push_back(Item(Primitive::Box, {0, 0, 0}, {1, 1, 1, 0.5f}));  // blended pass
  for (int i = 0; i < 2000; ++i)
    frame_.particles.push_back({{static_cast<float>(i % 50) * 0.1f, 0, 10}, 0.05f, {1, 1, 1, 1}});
  Draw();
  const RenderStats& st = renderer_->LastStats();
  EXPECT_EQ(st.drawCalls, 3 + 1 + 1);  // three opaque kinds, one blended, one particle batch
  EXPECT_EQ(st.instances, 1201 + 2000);
}

TEST_F(RendererTest, ItemsOutsideTheViewAreSkippedButOverlappingOnesDrawn) {
  frame_.items.push_back(Item(Primitive::Sphere, {0, 0, -12}, {1, 1, 1, 1}));  // behind
  frame_.items.push_back(Item(Primitive::Box, {40, 0, 0}, {1, 1, 1, 1}));      // far right
  // A long wall whose centre is well off screen but which crosses the middle of the view.
  DrawItem wall = Item(Primitive::Box, {-14, 0, 2}, {0, 0, 1, 1});
  wall.model = Mat4::TRS({-14, 0, 2}, Quat::Identity(), {30, 1, 0.2f});
  frame_.items.push_back(wall);
  Draw();
  EXPECT_EQ(renderer_->LastStats().instances, 1);
  Pixel p = AtWorld({0, 0, 1.9f});
  EXPECT_GT(p.b, 235);
  EXPECT_LT(p.r, 5);
}

TEST_F(RendererTest, CastersShadowTheGroundWhereTheSunlightFallsAndOthersDoNot) {
  frame_.camera.position = {0, 6, -8};
  frame_.camera.rotation = Quat::LookRotation(Vec3{0, 0, 0} - frame_.camera.position);
  frame_.light.direction = Vec3{0.2f, -1, 0.3f}.Normalized();
  frame_.groundY = 0;
  frame_.items.push_back(Item(Primitive::Plane, {0, 0, 0}, {0.9f, 0.9f, 0.95f, 1}, 2));
  DrawItem caster = Item(Primitive::Sphere, {-2, 2.5f, 0}, {1, 0, 0, 1});
  caster.shadow = true;
  frame_.items.push_back(caster);
  frame_.items.push_back(Item(Primitive::Sphere, {2, 2.5f, 0}, {1, 0, 0, 1}));  // casts none
  Draw();
  // Along the sunlight from each sphere's centre down to the ground (2.5 below).
  const Vec3 drop{0.2f * 2.5f, -2.5f, 0.3f * 2.5f};
  Pixel shaded = AtWorld(Vec3{-2, 2.5f, 0} + drop);
  Pixel bare = AtWorld(Vec3{2, 2.5f, 0} + drop);
  Pixel open = AtWorld({0, 0, -3});
  Pixel straightUnder = AtWorld({-2, 0, -1.2f});
  EXPECT_LT(shaded.r, bare.r - 40) << "no shadow where the caster's sunlight lands";
  EXPECT_NEAR(bare.r, open.r, 3) << "a shadow from an item that casts none";
  EXPECT_NEAR(straightUnder.r, open.r, 3) << "the shadow is not a blob under the item";
  // The lit top of the caster is not shadowed by itself (no acne).
  Pixel top = AtWorld({-2, 2.95f, -0.2f});
  EXPECT_GT(top.r, 200);
}

// The map's moving layer is drawn again only round its moving casters, where they are and where
// they were: a ball that hops along leaves no shadow behind, and the still box's shadow it
// passes stays whole.
TEST_F(RendererTest, AMovingCasterLeavesNoShadowBehindAndKeepsTheStillOnesWhole) {
  frame_.camera.position = {0, 6, -8};
  frame_.camera.rotation = Quat::LookRotation(Vec3{0, 0, 0} - frame_.camera.position);
  frame_.light.direction = Vec3{0.2f, -1, 0.3f}.Normalized();
  frame_.groundY = 0;
  DrawItem ground = Item(Primitive::Plane, {0, 0, 0}, {0.9f, 0.9f, 0.95f, 1}, 2);
  ground.id = 1;
  DrawItem box = Item(Primitive::Box, {0, 2.5f, 0}, {1, 0, 0, 1});
  box.shadow = true;
  box.id = 2;
  DrawItem ball = Item(Primitive::Sphere, {-3, 2.5f, 0}, {0, 0, 1, 1});
  ball.shadow = true;
  ball.id = 3;
  auto frame = [&](float ballX) {
    frame_.items.clear();
    ball.model = Mat4::TRS({ballX, 2.5f, 0}, Quat::Identity(), {1, 1, 1});
    frame_.items.push_back(ground);
    frame_.items.push_back(box);
    frame_.items.push_back(ball);
    Draw();
  };
  // The box joins the still layer while the ball fidgets at x -3; then it hops 2 m a frame, past
  // the box, with the still layer kept.
  for (int i = 0; i <= kStillFrames; ++i) frame(-3.0f + 0.001f * static_cast<float>(i % 2));
  for (float x : {-1.0f, 1.0f, 3.0f}) {
    frame(x);
    ASSERT_EQ(renderer_->LastStats().stillShadowPasses, 0) << "the still layer is kept";
    ASSERT_EQ(renderer_->LastStats().shadowPasses, 1) << "the moving layer is drawn";
  }
  // Along the sunlight from a centre 2.5 above the ground down to it.
  const Vec3 drop{0.2f * 2.5f, 0, 0.3f * 2.5f};
  const Pixel open = AtWorld({0, 0, -3});
  EXPECT_LT(AtWorld(Vec3{3, 0, 0} + drop).r, open.r - 40) << "the ball's shadow where it is";
  for (float was : {-3.0f, -1.0f, 1.0f})
    EXPECT_NEAR(AtWorld(Vec3{was, 0, 0} + drop).r, open.r, 3) << "lit again where it was: " << was;
  EXPECT_LT(AtWorld(drop).r, open.r - 40) << "the box's shadow, kept where the ball passed";
}

// The map drawn ahead, after a frame is presented, serves the next frame: its moving casters'
// shadows are where they stood a frame before, the frame draws no map of its own, and once the
// map is drawn ahead again the picture is the one a map drawn in the frame gives. A view that
// moved past the map's place draws its own at once.
TEST_F(RendererTest, TheMapDrawnAheadServesTheNextFrameUnlessTheViewLeftIt) {
  frame_.light.direction = Vec3{0.2f, -1, 0.3f}.Normalized();
  frame_.groundY = 0;
  auto frame = [&](float shift, float ballX) {
    frame_.camera.position = {shift, 6, -8};
    frame_.camera.rotation = Quat::LookRotation(Vec3{shift, 0, 0} - frame_.camera.position);
    frame_.items.clear();
    DrawItem ground = Item(Primitive::Plane, {shift, 0, 0}, {0.9f, 0.9f, 0.95f, 1}, 2);
    ground.id = 1;
    DrawItem box = Item(Primitive::Box, {shift, 2.5f, 0}, {1, 0, 0, 1});
    box.shadow = true;
    box.id = 2;
    DrawItem ball = Item(Primitive::Sphere, {shift + ballX, 2.5f, 0}, {0, 0, 1, 1});
    ball.shadow = true;
    ball.id = 3;
    for (const DrawItem& d : {ground, box, ball}) frame_.items.push_back(d);
    Draw();
  };
  const Vec3 drop{0.2f * 2.5f, 0, 0.3f * 2.5f};  // from a centre 2.5 up, along the sunlight
  for (int i = 0; i <= kStillFrames; ++i) frame(0, -3.0f + 0.001f * static_cast<float>(i % 2));
  frame(0, -1);
  renderer_->DrawShadowsAhead();
  const Pixel open = AtWorld({0, 0, -3});

  frame(0, 1);
  EXPECT_EQ(renderer_->LastStats().shadowPasses, 0) << "nothing had moved when it was drawn";
  EXPECT_LT(AtWorld(Vec3{-1, 0, 0} + drop).r, open.r - 40) << "the shadow a frame behind";
  EXPECT_NEAR(AtWorld(Vec3{1, 0, 0} + drop).r, open.r, 3);

  renderer_->DrawShadowsAhead();
  frame(0, 1);
  EXPECT_EQ(renderer_->LastStats().shadowPasses, 1) << "counted with the frame it serves";
  EXPECT_LT(AtWorld(Vec3{1, 0, 0} + drop).r, open.r - 40) << "caught up";
  EXPECT_NEAR(AtWorld(Vec3{-1, 0, 0} + drop).r, open.r, 3);
  const std::vector<uint8_t> ahead = pixels_;
  frame(0, 1);  // drawn in the frame, as without DrawShadowsAhead
  EXPECT_EQ(pixels_, ahead) << "the same picture as a map drawn in the frame";

  renderer_->DrawShadowsAhead();
  frame(300, 1);
  EXPECT_EQ(renderer_->LastStats().stillShadowPasses, 1) << "the view left the map: drawn now";
  EXPECT_LT(AtWorld(Vec3{300, 0, 0} + drop).r, open.r - 40) << "the box's shadow at once";
  EXPECT_LT(AtWorld(Vec3{301, 0, 0} + drop).r, open.r - 40) << "and the ball's";
}

TEST_F(RendererTest, AFadedItemLetsADitheredShareOfWhatIsBehindShowThrough) {
  DrawItem back = Item(Primitive::Box, {0, 0, 3}, {0, 0, 1, 1}, 4);
  DrawItem front = Item(Primitive::Box, {0, 0, 0}, {1, 0, 0, 1});
  for (float fade : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(fade);
    frame_.items.clear();
    front.fade = fade;
    frame_.items.push_back(front);
    frame_.items.push_back(back);
    Draw();
    float cx = 0, cy = 0;
    ASSERT_TRUE(WorldToScreen(frame_.camera, {0, 0, -0.5f}, w_, h_, cx, cy));
    int red = 0, blue = 0;
    for (int y = -8; y < 8; ++y)
      for (int x = -8; x < 8; ++x) {
        Pixel p = At(cx + static_cast<float>(x), cy + static_cast<float>(y));
        red += p.r > 150 && p.b < 60;
        blue += p.b > 150 && p.r < 60;
      }
    EXPECT_EQ(red + blue, 256) << "every pixel is one or the other, never a blend";
    EXPECT_EQ(blue, static_cast<int>(fade * 256)) << "the faded share shows what is behind";
  }
}

TEST_F(RendererTest, TheSkyIsAGradientWithAGlowRoundTheSunAndTheFarWorldFadesIntoIt) {
  frame_.sky.show = true;
  frame_.sky.zenith = {0.2f, 0.4f, 0.9f, 1};
  frame_.sky.horizon = {0.85f, 0.9f, 0.95f, 1};
  frame_.sky.fogStart = 20;
  frame_.sky.fogEnd = 200;
  frame_.sky.fogMax = 1;
  frame_.camera.position = {0, 2, 0};
  frame_.camera.rotation = Quat::Euler(-20, 0, 0);               // looking a little up
  frame_.light.direction = Vec3{-0.6f, -0.3f, -1}.Normalized();  // the sun ahead, to the right
  frame_.items.push_back(Item(Primitive::Box, {-6, 2, 15}, {0.1f, 0.1f, 0.1f, 1}));
  frame_.items.push_back(Item(Primitive::Box, {40, 2, 190}, {0.1f, 0.1f, 0.1f, 1}, 20));
  Draw();
  Pixel high = At(static_cast<float>(w_) * 0.1f, 2);
  Pixel low = At(static_cast<float>(w_) * 0.1f, static_cast<float>(h_) - 2);
  EXPECT_LT(high.r, low.r - 30) << "bluer overhead than at the horizon";
  float sx = 0, sy = 0;
  ASSERT_TRUE(WorldToScreen(frame_.camera, frame_.camera.position - frame_.light.direction * 50, w_,
                            h_, sx, sy));
  Pixel glow = At(sx, sy);
  Pixel away = At(static_cast<float>(w_) * 0.1f, sy);
  EXPECT_GT(glow.r + glow.g + glow.b, away.r + away.g + away.b + 40) << "a glow round the sun";
  Pixel nearBox = AtWorld({-6, 2, 14.5f});
  Pixel farBox = AtWorld({40, 2, 180});
  EXPECT_LT(nearBox.r, 60) << "near things keep their colour";
  EXPECT_GT(farBox.r, 150) << "far things melt into the horizon";

  // Looking down past the horizon, no sky pass: what nothing covers has the clear colour, the
  // horizon's.
  auto skyBatches = [&] {
    int n = 0;
    for (const DrawBatch& b : renderer_->LastDrawList().batches) n += b.pass == DrawPass::Sky;
    return n;
  };
  EXPECT_EQ(skyBatches(), 1);
  frame_.camera.rotation = Quat::Euler(50, 0, 0);
  Draw();
  EXPECT_EQ(skyBatches(), 0);
  Pixel corner = At(2, 2);
  EXPECT_NEAR(corner.r, 0.85f * 255, 2);
  EXPECT_NEAR(corner.b, 0.95f * 255, 2);
}

TEST_F(RendererTest, ParticlesFaceTheCameraAndAreRound) {
  frame_.camera.rotation = Quat::Euler(0, 40, 0);  // billboards must turn with the camera
  Vec3 at = frame_.camera.position + frame_.camera.rotation.Rotate({0, 0, 4});
  frame_.particles.push_back({at, 1.0f, {1, 1, 1, 1}});
  Draw();
  Pixel centre = AtWorld(at);
  EXPECT_GT(centre.r, 240);
  EXPECT_GT(centre.b, 240);
  float cx = 0, cy = 0, ex = 0, ey = 0;
  ASSERT_TRUE(WorldToScreen(frame_.camera, at, w_, h_, cx, cy));
  // The corner of the billboard's square lies outside its disc.
  Vec3 corner = at + frame_.camera.rotation.Rotate({0.45f, 0.45f, 0});
  ASSERT_TRUE(WorldToScreen(frame_.camera, corner, w_, h_, ex, ey));
  EXPECT_TRUE(IsSky(At(ex, ey)));
}

TEST_F(RendererTest, UiShapesFillLeftToRightAndClockwiseFromTheTop) {
  const Color kWhite{1, 1, 1, 1};
  UiShape bar;  // half-full bar along the top-left corner
  bar.x = 0;
  bar.y = 0;
  bar.w = 200;
  bar.h = 20;
  bar.fill = 0.5f;
  bar.color = kWhite;
  frame_.ui.push_back(bar);
  UiShape dial;  // quarter-full radial circle
  dial.kind = UiShapeKind::Circle;
  dial.x = 300;
  dial.y = 100;
  dial.w = dial.h = 100;
  dial.fill = 0.25f;
  dial.fillMode = UiFill::Radial;
  dial.color = kWhite;
  frame_.ui.push_back(dial);
  UiShape ring;
  ring.kind = UiShapeKind::Ring;
  ring.x = 450;
  ring.y = 100;
  ring.w = ring.h = 100;
  ring.thickness = 10;
  ring.fill = 7;  // clamped to full
  ring.color = kWhite;
  frame_.ui.push_back(ring);
  UiShape empty = bar;
  empty.y = 300;
  empty.fill = -1;  // clamped to nothing
  frame_.ui.push_back(empty);
  UiShape rounded = bar;  // a panel with round corners
  rounded.y = 200;
  rounded.h = 60;
  rounded.fill = 1;
  rounded.radius = 20;
  frame_.ui.push_back(rounded);
  Draw();

  struct Probe {
    const char* what;
    float x, y;
    bool filled;
  };
  const Probe probes[] = {
      {"bar start (top row is row 0)", 10, 10, true},
      {"bar end beyond the fill", 190, 10, false},
      {"bar just inside the fill", 95, 10, true},
      {"below the bar", 10, 30, false},
      {"dial top-right quarter", 370, 130, true},
      {"dial top-left quarter", 330, 130, false},
      {"dial bottom-right quarter", 370, 170, false},
      {"ring band", 455, 150, true},
      {"ring hole", 500, 150, false},
      {"fill clamped below zero", 10, 310, false},
      {"rounded corner cut off", 2, 202, false},
      {"rounded panel middle", 100, 230, true},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    Pixel px = At(p.x, p.y);
    if (p.filled) {
      EXPECT_TRUE(px.r > 250 && px.g > 250 && px.b > 250) << px.r << " " << px.g << " " << px.b;
    } else {
      EXPECT_TRUE(IsSky(px)) << px.r << " " << px.g << " " << px.b;
    }
  }
}

TEST_F(RendererTest, WorldLabelsAreCentredOnTheirPointAndSkippedBehindTheCamera) {
  TextItem label;
  label.text = "IGLOO";
  label.size = 40;
  label.color = {0, 0, 0, 1};
  label.world = true;
  label.worldPos = {1, 0.5f, 3};
  frame_.texts.push_back(label);
  Draw();
  float cx = 0, cy = 0;
  ASSERT_TRUE(WorldToScreen(frame_.camera, label.worldPos, w_, h_, cx, cy));
  float half = renderer_->MeasureText(label.text, label.size) / 2;
  int left = 0, right = 0;
  for (int y = static_cast<int>(cy - 20); y < static_cast<int>(cy + 20); ++y)
    for (int dx = 1; dx < static_cast<int>(half); ++dx) {
      left += !IsSky(At(cx - static_cast<float>(dx), static_cast<float>(y)));
      right += !IsSky(At(cx + static_cast<float>(dx), static_cast<float>(y)));
    }
  EXPECT_GT(left, 100);
  EXPECT_GT(right, 100);
  EXPECT_EQ(renderer_->LastStats().glyphs, 5);

  frame_.texts[0].worldPos = {0, 0, -10};
  Draw();
  EXPECT_EQ(renderer_->LastStats().glyphs, 0);
}

TEST_F(RendererTest, SavedScreenshotIsAPng) {
  frame_.items.push_back(Item(Primitive::Capsule, {0, 0, 0}, {1, 0.5f, 0, 1}));
  Draw();
  std::string path = ::testing::TempDir() + "render_test_shot.png";
  ASSERT_TRUE(SavePng(path, pixels_, w_, h_));
  std::ifstream f(path, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::remove(path.c_str());
  EXPECT_FALSE(SavePng(path, pixels_, w_ + 1, h_));  // too few pixels for that size
}

TEST(WindowTest, CreateWithoutAUsableDisplayReturnsAnError) {
  // Point SDL at a video driver that does not exist: the same path as a machine with no display.
  const char* old = std::getenv("SDL_VIDEODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  auto w = Window::Create({}, error);
  if (old) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  EXPECT_EQ(w, nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(InputStateTest, BeginFrameForgetsEdgesButKeepsHeldKeysAndPointer) {
  InputState in;
  in.keysHeld[static_cast<size_t>(Key::W)] = true;
  in.keysPressed[static_cast<size_t>(Key::W)] = true;
  in.keysReleased[static_cast<size_t>(Key::Space)] = true;
  in.pointer = {10, 20, true, true, false, true};
  in.padPressed[static_cast<size_t>(PadButton::South)] = true;
  in.resized = in.focusLost = true;
  in.wheel = 2;
  in.BeginFrame();
  EXPECT_TRUE(in.Held(Key::W));
  EXPECT_FALSE(in.Pressed(Key::W));
  EXPECT_FALSE(in.Released(Key::Space));
  EXPECT_TRUE(in.pointer.held);
  EXPECT_FALSE(in.pointer.pressed);
  EXPECT_EQ(in.pointer.x, 10);
  EXPECT_FALSE(in.PadPressed(PadButton::South));
  EXPECT_FALSE(in.resized || in.focusLost);
  EXPECT_EQ(in.wheel, 0);
}

}  // namespace
}  // namespace fp
