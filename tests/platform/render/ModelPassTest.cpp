// The model pass in a hidden window (run under xvfb-run): a skinned slab drawn mid-clip moves on
// screen between two clip times, a static model's right side shows at world +x, and a faded model
// is dithered away.
#include "platform/render/ModelPass.h"

#include <gtest/gtest.h>

#include <utility>

#include "../../support/TestModels.h"
#include "HiddenWindow.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/ModelData.h"
#include "platform/render/Pose.h"
#include "platform/render/StillTracker.h"

namespace fp {
namespace {

const Color kSky{0.2f, 0.3f, 0.5f, 1};

class ModelPassTest : public HiddenWindowTest<320, 240> {
 protected:
  void SetUp() override {
    HiddenWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string err;
    ASSERT_TRUE(ParseModel(test::TwoJointModel(0.5), "slab.glb", slab_, err)) << err;
    ASSERT_TRUE(ParseModel(test::StaticMarkerModel(), "marker.glb", marker_, err)) << err;
    slab_.id = 1;
    marker_.id = 2;
    frame_ = {};
    frame_.clear = kSky;
    frame_.light.direction = {0, 0, -1};  // from behind the camera
    frame_.light.ambient = {0.3f, 0.3f, 0.3f, 1};
    // In front of the models (they face +z), looking back at them along -z.
    frame_.camera.position = {0, 1, 4};
    frame_.camera.rotation = Quat::Euler(0, 180, 0);
  }

  void PoseSlab(float time, float fade = 1) {
    frame_.models.clear();
    frame_.joints.assign(slab_.joints.size() + 1, Mat4{});
    PoseRequest r;
    r.clip = slab_.FindClip("Bend");
    r.time = time;
    Poser().Pose(slab_, r, frame_.joints.data());
    ModelDraw d;
    d.model = &slab_;
    d.color = {1, 0.2f, 0.2f, 1};
    d.jointFirst = 0;
    d.fade = fade;
    frame_.models.push_back(d);
  }

  void Draw() {
    renderer_->Render(frame_, kW, kH);
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, w, h));
  }
  bool SkyAt(Vec3 world) const {
    float x = 0, y = 0;
    EXPECT_TRUE(WorldToScreen(frame_.camera, world, kW, kH, x, y));
    auto i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
    return std::abs(pixels_[i] - 51) <= 2 && std::abs(pixels_[i + 1] - 77) <= 2 &&
           std::abs(pixels_[i + 2] - 128) <= 2;
  }
  int Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
  }

  ModelData slab_, marker_;
  FrameDesc frame_;
  std::vector<std::uint8_t> pixels_;
};

TEST_F(ModelPassTest, SkinnedModelMovesOnScreenBetweenClipTimes) {
  PoseSlab(0.0f);  // upright
  Draw();
  EXPECT_FALSE(SkyAt({0, 1.9f, 0})) << "the upright tip";
  EXPECT_FALSE(SkyAt({0, 0.5f, 0})) << "the lower half";
  EXPECT_EQ(renderer_->LastStats().models, 1);
  std::vector<std::uint8_t> upright = pixels_;

  PoseSlab(0.5f);  // the tip bent 45 degrees towards game +x
  Draw();
  EXPECT_TRUE(SkyAt({0, 1.9f, 0})) << "the tip has left where it stood";
  EXPECT_FALSE(SkyAt({0.6f, 1.6f, 0})) << "the bent tip, over to +x";
  EXPECT_FALSE(SkyAt({0, 0.5f, 0})) << "the root's half stays";
  EXPECT_GT(Changed(upright, pixels_), 200);

  // Faded to nothing, the dither drops every fragment; half faded, about half of them.
  PoseSlab(0.0f, 0.0f);
  Draw();
  EXPECT_TRUE(SkyAt({0, 0.5f, 0}));
  EXPECT_TRUE(SkyAt({0, 1.9f, 0}));
  PoseSlab(0.0f, 0.5f);
  Draw();
  std::vector<std::uint8_t> half = pixels_;
  PoseSlab(0.0f, 0.0f);
  Draw();
  int shown = Changed(upright, pixels_), halfShown = Changed(half, pixels_);
  EXPECT_GT(halfShown, shown * 3 / 10);
  EXPECT_LT(halfShown, shown * 7 / 10);
}

// Copies of one skinned model go in one draw, each posed by its own joints at its own place.
TEST_F(ModelPassTest, SkinnedCopiesOfOneModelDrawTogetherEachInItsOwnPose) {
  PoseSlab(0.0f);
  frame_.models[0].matrix = Mat4::TRS({-1, 0, 0}, Quat::Identity(), {1, 1, 1});
  Draw();
  const int oneCopy = renderer_->LastStats().drawCalls;
  // A second copy, bent, at +1: its joints follow the first copy's in the frame.
  const std::size_t first = frame_.joints.size();
  frame_.joints.resize(first * 2);
  PoseRequest r;
  r.clip = slab_.FindClip("Bend");
  r.time = 0.5f;
  Poser().Pose(slab_, r, frame_.joints.data() + first);
  ModelDraw bent = frame_.models[0];
  bent.matrix = Mat4::TRS({1, 0, 0}, Quat::Identity(), {1, 1, 1});
  bent.jointFirst = static_cast<int>(first);
  frame_.models.push_back(bent);
  Draw();
  EXPECT_EQ(renderer_->LastStats().models, 2);
  EXPECT_EQ(renderer_->LastStats().drawCalls, oneCopy) << "both copies in one draw";
  EXPECT_FALSE(SkyAt({-1, 1.9f, 0})) << "the upright copy's tip";
  EXPECT_TRUE(SkyAt({1, 1.9f, 0})) << "the bent copy's tip has left where it stood";
  EXPECT_FALSE(SkyAt({1.6f, 1.6f, 0})) << "the bent copy's tip, over to +x";
  EXPECT_FALSE(SkyAt({1, 0.5f, 0})) << "the bent copy's root half";
}

// A model whose vertices follow at most one or two joints is skinned by a shorter program; it
// draws what the four-joint one draws, to the pixel (a slot left unsorted or a weight dropped
// would move the bent tip).
TEST_F(ModelPassTest, TheShorterSkinningProgramsDrawWhatTheFourJointOneDraws) {
  ModelData rigid;
  std::string err;
  ASSERT_TRUE(ParseModel(test::TwoJointModel(0.5, true), "rigid.glb", rigid, err)) << err;
  rigid.id = 3;
  ModelData general = slab_, generalRigid = rigid;
  general.id = 4;
  generalRigid.id = 5;
  general.influences = generalRigid.influences = 4;
  const struct {
    const char* name;
    ModelData* model;
    ModelData* asFourJoints;
    int influences;
  } cases[] = {{"two joints", &slab_, &general, 2}, {"one joint", &rigid, &generalRigid, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.model->influences, c.influences);
    PoseSlab(0.5f);
    frame_.models[0].model = c.model;
    Draw();
    EXPECT_FALSE(SkyAt({0.6f, 1.6f, 0})) << "the bent tip";
    const std::vector<std::uint8_t> shorter = pixels_;
    frame_.models[0].model = c.asFourJoints;
    Draw();
    EXPECT_EQ(Changed(shorter, pixels_), 0);
  }
}

TEST_F(ModelPassTest, StaticModelsDrawInstancedWithTheirRightSideAtWorldPlusX) {
  for (float x : {-1.0f, 1.5f}) {
    ModelDraw d;
    d.model = &marker_;
    d.matrix = Mat4::TRS({x, -1, 0}, Quat::Identity(), {1, 1, 1});
    d.castShadow = false;  // no blob shadow batch: the draw calls below are the models' own
    frame_.models.push_back(d);
  }
  // A mirrored copy (x scaled by -1): its marker on the other side, its faces still shown.
  ModelDraw mirrored;
  mirrored.model = &marker_;
  mirrored.matrix = Mat4::TRS({0.5f, 0.2f, 0}, Quat::Identity(), {-1, 1, 1});
  mirrored.castShadow = false;
  frame_.models.push_back(mirrored);
  Draw();
  EXPECT_FALSE(SkyAt({0.5f, 1.4f, 0})) << "the mirrored body";
  EXPECT_FALSE(SkyAt({-0.5f, 1.4f, 0})) << "the mirrored marker, at world -x of its body";
  EXPECT_TRUE(SkyAt({1.5f, 1.4f, 0}));
  // Each copy's marker (its right side) sits 1 m to world +x of its body.
  EXPECT_FALSE(SkyAt({-1.0f, 0.2f, 0})) << "first body";
  EXPECT_FALSE(SkyAt({0.0f, 0.2f, 0})) << "first marker";
  EXPECT_FALSE(SkyAt({2.5f, 0.2f, 0})) << "second marker";
  EXPECT_TRUE(SkyAt({-2.0f, 0.2f, 0})) << "nothing on the left side";
  EXPECT_EQ(renderer_->LastStats().models, 3);
  EXPECT_EQ(renderer_->LastStats().modelTriangles,
            3 * static_cast<long>(marker_.indices.size() / 3));
  EXPECT_EQ(renderer_->LastStats().drawCalls, 2)
      << "the two plain copies in one instanced draw, the mirrored one in another";
  // One model batch in the plan.
  const DrawList& plan = renderer_->LastDrawList();
  int modelBatches = 0;
  for (const DrawBatch& b : plan.batches) modelBatches += b.pass == DrawPass::Models;
  EXPECT_EQ(modelBatches, 1);
}

// The shadow map's entry: every caster into a bound depth target, from the light's view; models
// that cast no shadow leave it clear.
TEST_F(ModelPassTest, DrawDepthDrawsEveryCasterIntoTheBoundDepthTarget) {
  ModelPass pass;
  std::string err;
  ASSERT_TRUE(pass.Init(err)) << err;
  constexpr int kSize = 64;
  GLuint fbo = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &depth);
  glBindTexture(GL_TEXTURE_2D, depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT,
               GL_FLOAT, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  // Straight down from above: the light looks along -y, x to the right, z up the map.
  CameraDesc sun;
  sun.position = {0, 10, 0};
  sun.rotation = Quat::Euler(90, 0, 0);
  sun.fovY = 40;
  sun.zNear = 1;
  sun.zFar = 20;
  Mat4 lightViewProj = ViewProjection(sun, 1.0f);
  PoseSlab(0.0f);
  // The slab lies flat on its back so the light sees its face; a second, non-casting copy beside
  // it.
  frame_.models[0].matrix = Mat4::TRS({-1.5f, 0, 0}, Quat::Euler(-90, 0, 0), {1, 1, 1});
  ModelDraw shy = frame_.models[0];
  shy.matrix = Mat4::TRS({1.5f, 0, 0}, Quat::Euler(-90, 0, 0), {1, 1, 1});
  shy.castShadow = false;
  frame_.models.push_back(shy);
  pass.Prepare(frame_, lightViewProj, &lightViewProj);
  glViewport(0, 0, kSize, kSize);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  pass.DrawDepth(lightViewProj);
  std::vector<float> d(kSize * kSize);
  glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &depth);
  auto at = [&](Vec3 p) {
    float x = 0, y = 0;
    EXPECT_TRUE(WorldToScreen(sun, p, kSize, kSize, x, y));
    int ix = static_cast<int>(x), iy = kSize - 1 - static_cast<int>(y);  // GL rows bottom first
    return d[static_cast<std::size_t>(iy * kSize + ix)];
  };
  EXPECT_LT(at({-1.5f, 0, -1.0f}), 1.0f) << "the caster is in the depth target";
  EXPECT_EQ(at({1.5f, 0, -1.0f}), 1.0f) << "a model that casts no shadow is left out";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The shadow map's layers in the renderer: a model that stands still (from the first frame, or
// for kStillFrames frames after it moved) is kept in the still layer, and a walker's steps redraw
// only the moving layer over it; the still layer is drawn again when a still model moves, and
// nothing at all while nothing moves.
TEST_F(ModelPassTest, WalkersRedrawOnlyTheMovingLayerOfTheShadowMap) {
  frame_.light.direction = Vec3{0.3f, -1, 0.2f}.Normalized();
  frame_.light.shadowDistance = 20;
  ModelDraw hut;
  hut.model = &marker_;
  hut.id = 7;
  hut.matrix = Mat4::TRS({-1, -1, 0}, Quat::Identity(), {1, 1, 1});
  ModelDraw walker = hut;
  walker.id = 8;
  auto frame = [&](float walkerX) {
    frame_.models.clear();
    walker.matrix = Mat4::TRS({walkerX, -1, 0}, Quat::Identity(), {1, 1, 1});
    frame_.models.push_back(hut);
    frame_.models.push_back(walker);
    renderer_->Render(frame_, kW, kH);
    const RenderStats& s = renderer_->LastStats();
    return std::pair(s.shadowPasses, s.stillShadowPasses);
  };
  EXPECT_EQ(frame(1), std::pair(1, 1)) << "the first frame draws both, the hut still, the "
                                          "walker too";
  EXPECT_EQ(frame(1.1f), std::pair(1, 1)) << "the walker moved out of the still layer";
  EXPECT_EQ(frame(1.2f), std::pair(1, 0)) << "a step redraws the moving layer only";
  EXPECT_EQ(frame(1.2f), std::pair(0, 0)) << "nothing moved";
  hut.matrix = Mat4::TRS({-1.5f, -1, 0}, Quat::Identity(), {1, 1, 1});
  EXPECT_EQ(frame(1.3f), std::pair(1, 1)) << "the hut moved out of the still layer";
  for (int i = 2; i < kStillFrames; ++i) frame(1.3f + 0.01f * static_cast<float>(i));
  EXPECT_EQ(frame(2), std::pair(1, 1)) << "the hut has stood still long enough to join again";
  EXPECT_EQ(frame(2.1f), std::pair(1, 0));
}

// A skinned model that holds one pose (a closed door, a parked plough) stands in the still layer
// like a still model; changing its pose alone takes it out again.
TEST_F(ModelPassTest, ASkinnedModelHoldingItsPoseJoinsTheStillLayer) {
  frame_.light.direction = Vec3{0.3f, -1, 0.2f}.Normalized();
  frame_.light.shadowDistance = 20;
  auto frame = [&](float time) {
    PoseSlab(time);
    frame_.models[0].id = 41;
    renderer_->Render(frame_, kW, kH);
    const RenderStats& s = renderer_->LastStats();
    return std::pair(s.shadowPasses, s.stillShadowPasses);
  };
  frame(0.25f);
  frame(0.5f);  // a new pose: in the moving layer, whichever layer it was in before
  for (int i = 2; i < kStillFrames; ++i)
    ASSERT_EQ(frame(0.5f), std::pair(0, 0)) << "held in the moving layer, unchanged: " << i;
  EXPECT_EQ(frame(0.5f), std::pair(1, 1)) << "it joins the still layer";
  EXPECT_EQ(frame(0.5f), std::pair(0, 0)) << "and stays there";
  EXPECT_EQ(frame(0.25f), std::pair(1, 1)) << "a new pose takes it out again";
}

// A model's lower-detail twins: the far one in the view beyond its distance, in the shadow map
// always unless a shadow model casts instead; the distant one beyond its own distance, casting
// there unless the draw is in the still layer; a skinned model's twins only on the same rig.
TEST(ModelLodTest, TwinsShowBeyondTheirDistancesAndTheShadowModelCasts) {
  ModelData near, far, outline, distant, skinned, skinnedFar, skinnedOutline, skinnedDistant,
      skinnedDistantOutline;
  far.id = 1;
  for (ModelData* m :
       {&skinned, &skinnedFar, &skinnedOutline, &skinnedDistant, &skinnedDistantOutline})
    m->joints.resize(2);
  ASSERT_TRUE(skinned.skinned());
  struct Case {
    const char* what;
    ModelData* model;
    ModelData* far;
    float eyeAt;  // metres from the draw's origin, along x
    ModelData* view;
    ModelData* casts;
    ModelData* shadow = nullptr;
    ModelData* distant = nullptr;
    bool still = false;
    ModelData* distantShadow = nullptr;
  } cases[] = {
      {"near, with a twin", &near, &far, 5, &near, &far},
      {"far, with a twin", &near, &far, 12, &far, &far},
      {"on the distance", &near, &far, 10, &near, &far},
      {"far, no twin", &near, nullptr, 50, &near, &near},
      {"skinned, far, on its rig", &skinned, &skinnedFar, 50, &skinnedFar, &skinnedFar},
      {"skinned, near, on its rig", &skinned, &skinnedFar, 5, &skinned, &skinnedFar},
      {"skinned, with a twin of another rig", &skinned, &far, 50, &skinned, &skinned},
      {"still, with a skinned twin", &near, &skinnedFar, 50, &near, &near},
      {"with a shadow model", &near, &far, 12, &far, &outline, &outline},
      {"with a shadow model, no twin", &near, nullptr, 5, &near, &outline, &outline},
      {"skinned, a shadow model on its rig", &skinned, &skinnedFar, 5, &skinned, &skinnedOutline,
       &skinnedOutline},
      {"skinned, a shadow model of another rig", &skinned, &skinnedFar, 5, &skinned, &skinnedFar,
       &outline},
      {"distant", &near, &far, 30, &distant, &distant, &outline, &distant},
      {"on the distant twin's distance", &near, &far, 20, &far, &outline, &outline, &distant},
      {"distant, in the still layer", &near, &far, 30, &distant, &outline, &outline, &distant,
       true},
      {"distant, no far twin", &near, nullptr, 30, &distant, &distant, nullptr, &distant},
      {"skinned, distant, on its rig", &skinned, &skinnedFar, 30, &skinnedDistant, &skinnedDistant,
       &skinnedOutline, &skinnedDistant},
      {"skinned, a distant twin of another rig", &skinned, &skinnedFar, 30, &skinnedFar,
       &skinnedOutline, &skinnedOutline, &distant},
      {"skinned, distant, a distant shadow model", &skinned, &skinnedFar, 30, &skinnedDistant,
       &skinnedDistantOutline, &skinnedOutline, &skinnedDistant, false, &skinnedDistantOutline},
      {"skinned, near, a distant shadow model", &skinned, &skinnedFar, 15, &skinnedFar,
       &skinnedOutline, &skinnedOutline, &skinnedDistant, false, &skinnedDistantOutline},
      {"distant, a distant shadow model of another rig", &skinned, &skinnedFar, 30, &skinnedDistant,
       &skinnedDistant, &skinnedOutline, &skinnedDistant, false, &outline},
  };
  for (const Case& c : cases) {
    ModelDraw d;
    d.model = c.model;
    d.far = c.far;
    d.shadow = c.shadow;
    d.distant = c.distant;
    d.distantShadow = c.distantShadow;
    d.farDistance = 10;
    d.distantDistance = 20;
    d.matrix = Mat4::TRS({2, 0, 3}, Quat::Identity(), {1, 1, 1});
    EXPECT_EQ(&ViewModel(d, {2 + c.eyeAt, 0, 3}), c.view) << c.what;
    EXPECT_EQ(&CasterModel(d, {2 + c.eyeAt, 0, 3}, c.still), c.casts) << c.what;
  }
}

// In the renderer: two copies of one model, one near the camera and one past its twin's distance,
// draw as two models (two instanced draws); with the distance beyond both, as one.
// Past its impostor distance a still model is a picture of itself on a card: the same pixels
// covered, in the same light, in one draw of two triangles a copy; a skinned one never is.
TEST_F(ModelPassTest, APictureOnACardCoversWhatTheModelDoesInItsLight) {
  auto covered = [&] {
    std::vector<bool> mask(pixels_.size() / 4);
    for (std::size_t i = 0; i < mask.size(); ++i)
      mask[i] = std::abs(pixels_[i * 4] - 51) > 2 || std::abs(pixels_[i * 4 + 1] - 77) > 2 ||
                std::abs(pixels_[i * 4 + 2] - 128) > 2;
    return mask;
  };
  auto place = [&](float impostorDistance) {
    frame_.models.clear();
    // Far enough that the view's perspective barely changes across a copy, as at the distances
    // where cards stand in.
    for (float x : {-7.0f, 3.0f}) {
      ModelDraw d;
      d.model = &marker_;
      d.matrix = Mat4::TRS({x, -5.0f, -24.0f}, Quat::Identity(), {6, 6, 6});
      d.castShadow = false;
      d.impostorDistance = impostorDistance;
      frame_.models.push_back(d);
    }
  };
  place(0);
  Draw();
  const std::vector<bool> model = covered();
  const std::vector<std::uint8_t> modelPixels = pixels_;
  EXPECT_EQ(renderer_->LastStats().modelTriangles,
            2 * static_cast<long>(marker_.indices.size() / 3));
  place(1);
  Draw();
  const std::vector<bool> card = covered();
  EXPECT_EQ(renderer_->LastStats().models, 2);
  EXPECT_EQ(renderer_->LastStats().drawCalls, 1);
  EXPECT_EQ(renderer_->LastStats().modelTriangles, 4) << "two cards";
  int both = 0, either = 0, shown = 0;
  double colourGap = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    both += model[i] && card[i];
    either += model[i] || card[i];
    shown += model[i];
    if (model[i] && card[i])
      for (int c = 0; c < 3; ++c)
        colourGap += std::abs(modelPixels[i * 4 + c] - pixels_[i * 4 + c]);
  }
  ASSERT_GT(shown, 500) << "the copies are on screen";
  EXPECT_GT(both, either * 85 / 100) << "the cards cover what the models do";
  EXPECT_LT(colourGap / (3.0 * both), 12.0) << "and in the same light";
  // Drawn as models again, the copies are as they were: taking the picture left the model's
  // own vertex arrays as it found them.
  place(0);
  Draw();
  EXPECT_EQ(Changed(modelPixels, pixels_), 0);
  place(1);
  Draw();

  // The picture ignores a turn about the vertical, but a quarter turn shows it mirrored: one copy
  // with its card's middle at the middle of the view, then turned. Its two triangles are of one
  // shape and two colours, so the colours change sides.
  auto centred = [&](float turn) {
    frame_.models.resize(1);
    ModelDraw& d = frame_.models[0];
    d.impostorDistance = 1;
    const Quat q = Quat::Euler(0, turn, 0);
    const Vec3 middle =
        Mat4::TRS({}, q, {6, 6, 6}).TransformPoint((marker_.boundsMin + marker_.boundsMax) * 0.5f);
    d.matrix = Mat4::TRS({-middle.x, -5.0f, -24.0f - middle.z}, q, {6, 6, 6});
    Draw();
    // The mean red of what is shown in the left half of the view, and in the right half.
    const std::vector<bool> shown = covered();
    double red[2] = {0, 0};
    int n[2] = {0, 0};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto at = static_cast<std::size_t>(y * kW + x);
        if (!shown[at]) continue;
        red[x >= kW / 2] += pixels_[at * 4];
        ++n[x >= kW / 2];
      }
    EXPECT_GT(n[0], 50);
    EXPECT_GT(n[1], 50);
    return std::pair(red[0] / std::max(n[0], 1), red[1] / std::max(n[1], 1));
  };
  const auto [left, right] = centred(0);
  ASSERT_GT(std::abs(left - right), 20) << "the two triangles' colours";
  const auto [turnedLeft, turnedRight] = centred(90);
  EXPECT_NEAR(turnedLeft, right, 6);
  EXPECT_NEAR(turnedRight, left, 6);

  // A skinned model stays a model (a picture would not move with its pose).
  PoseSlab(0.0f);
  frame_.models[0].impostorDistance = 1;
  Draw();
  EXPECT_EQ(renderer_->LastStats().modelTriangles, static_cast<long>(slab_.indices.size() / 3));
}

TEST_F(ModelPassTest, ACopyPastItsDistanceDrawsItsTwin) {
  ModelData twin;
  std::string err;
  ASSERT_TRUE(ParseModel(test::StaticMarkerModel(), "marker_far.glb", twin, err)) << err;
  twin.id = 3;
  for (float distance : {6.0f, 40.0f}) {
    frame_.models.clear();
    for (float z : {0.0f, -12.0f}) {
      ModelDraw d;
      d.model = &marker_;
      d.far = &twin;
      d.farDistance = distance;
      d.matrix = Mat4::TRS({0, -1, z}, Quat::Identity(), {1, 1, 1});
      d.castShadow = false;
      frame_.models.push_back(d);
    }
    Draw();
    EXPECT_EQ(renderer_->LastStats().models, 2);
    EXPECT_EQ(renderer_->LastStats().drawCalls, distance < 10 ? 2 : 1) << distance;
  }
}

}  // namespace
}  // namespace fp
