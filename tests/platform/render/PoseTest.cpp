// Posing on the CPU: clip sampling at keys, between keys and across the loop, STEP keys, the
// crossfade, and skinned positions of the two-joint bar against hand-worked values.
#include "platform/render/Pose.h"

#include <gtest/gtest.h>

#include "../../support/TestModels.h"

namespace fp {
namespace {

class PoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(ParseModel(test::TwoJointModel(), "bar.glb", model_, err)) << err;
  }
  // Where vertex `i` goes under joint matrices `j`: the weighted sum of its skinned positions.
  Vec3 Skinned(const std::vector<Mat4>& j, std::size_t i) const {
    const ModelVertex& v = model_.vertices[i];
    Vec3 p{v.position[0], v.position[1], v.position[2]}, out;
    for (int k = 0; k < 4; ++k)
      out += j[static_cast<std::size_t>(v.joints[k])].TransformPoint(p) * v.weights[k];
    return out;
  }
  std::vector<Mat4> Matrices(const PoseRequest& r) {
    std::vector<Mat4> j(model_.joints.size() + 1);
    poser_.Pose(model_, r, j.data());
    return j;
  }
  ModelData model_;
  Poser poser_;
};

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(PoseTest, SamplingAtKeysBetweenKeysAndAcrossTheLoop) {
  int slide = model_.FindClip("Slide");
  struct Case {
    float time;
    float rootX;  // game x of Root: glTF x mirrored
    float tipScale;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 1},   {0.5f, -1.0f, 1}, {1.0f, -2.0f, 2}, {0.99f, -1.98f, 1},
      {1.5f, -1.0f, 2},  {2.5f, -1.0f, 1},  // 2.5 s of a 2 s clip is 0.5 s into the next pass
      {-0.5f, -1.0f, 2},                    // before the start wraps to the end
  };
  Pose pose;
  for (const Case& c : cases) {
    SampleClip(model_, slide, c.time, pose);
    std::string at = "t = " + std::to_string(c.time);
    ExpectNear(pose.translation[0], {c.rootX, 0, 0}, at);
    EXPECT_FLOAT_EQ(pose.scale[1].x, c.tipScale) << at;
    // Tip has no translation channel here: its rest translation stays.
    ExpectNear(pose.translation[1], {0, 1, 0}, at);
  }
  // Rotation: slerp halfway is 45 degrees about z (mirrored into the game's axes).
  SampleClip(model_, model_.FindClip("Bend"), 0.5f, pose);
  Quat half = pose.rotation[1];
  EXPECT_NEAR(Angle(half, Quat::Identity()), 45.0f, 1e-3f);
  EXPECT_NEAR(half.z, -std::sin(22.5f * kDeg2Rad), 1e-5f);
  // A clip that does not exist is the rest pose.
  SampleClip(model_, 7, 0.5f, pose);
  ExpectNear(pose.translation[0], {0, 0, 0}, "rest");
  EXPECT_EQ(pose.rotation[1], Quat::Identity());
}

TEST_F(PoseTest, SkinnedPositionsMatchHandWorkedValues) {
  // At rest every joint matrix is the identity: vertices stay where the file puts them.
  std::vector<Mat4> rest = Matrices({});
  for (std::size_t i = 0; i < model_.vertices.size(); ++i)
    ExpectNear(Skinned(rest, i),
               {model_.vertices[i].position[0], model_.vertices[i].position[1],
                model_.vertices[i].position[2]},
               "rest vertex " + std::to_string(i));
  // Bend at 0.5 s: Tip turned 45 degrees about glTF +Z at (0, 1, 0). A point h above Tip goes to
  // glTF (-h sin 45, 1 + h cos 45, 0), game x mirrored.
  PoseRequest bend;
  bend.clip = model_.FindClip("Bend");
  bend.time = 0.5f;
  std::vector<Mat4> j = Matrices(bend);
  const float s = std::sqrt(0.5f);
  ExpectNear(Skinned(j, 0), {0, 0, 0}, "the root's vertex");
  ExpectNear(Skinned(j, 1), {0, 1, 0}, "the shared vertex at the joint");
  ExpectNear(Skinned(j, 2), {0.5f * s, 1 + 0.5f * s, 0}, "half a metre up the tip");
  ExpectNear(Skinned(j, 3), {s, 1 + s, 0}, "the tip's end");
  EXPECT_EQ(j[2].m[0], 1.0f) << "the still slot is the identity";
  // Slide at 0.5 s moves the root, and the tip with it, 1 m to game -x.
  PoseRequest slide;
  slide.clip = model_.FindClip("Slide");
  slide.time = 0.5f;
  j = Matrices(slide);
  ExpectNear(Skinned(j, 3), {-1, 2, 0}, "the tip follows its parent");
}

TEST_F(PoseTest, CrossfadeBlendsFromThePreviousClip) {
  PoseRequest r;
  r.clip = model_.FindClip("Slide");
  r.time = 0.5f;  // root at game x = -1
  r.fromClip = model_.FindClip("Bend");
  r.fromTime = 0.5f;
  const float s = std::sqrt(0.5f);
  r.fade = 0;  // all the previous clip
  ExpectNear(Skinned(Matrices(r), 3), {s, 1 + s, 0}, "fade 0");
  r.fade = 1;
  ExpectNear(Skinned(Matrices(r), 3), {-1, 2, 0}, "fade 1");
  // Halfway: root halfway to -1, the tip's turn halfway (22.5 degrees).
  r.fade = 0.5f;
  float a = 22.5f * kDeg2Rad;
  ExpectNear(Skinned(Matrices(r), 3), {-0.5f + std::sin(a), 1 + std::cos(a), 0}, "fade 0.5");
}

}  // namespace
}  // namespace fp
