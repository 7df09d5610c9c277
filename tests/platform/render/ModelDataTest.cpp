// Loading models: the game's axes, colours, the skin and clips, and named errors for bad files.
#include "platform/render/ModelData.h"

#include <gtest/gtest.h>

#include <functional>

#include "../../support/TestModels.h"

namespace fp {
namespace {

using test::GlbBuilder;

Vec3 PositionOf(const ModelVertex& v) {
  return {v.position[0], v.position[1], v.position[2]};
}
Vec3 NormalOf(const ModelVertex& v) {
  return {v.normal[0], v.normal[1], v.normal[2]};
}

TEST(ModelData, StaticModelLandsInTheGameAxesFacingForwardWithItsRightSideAtPlusX) {
  ModelData m;
  std::string err;
  ASSERT_TRUE(ParseModel(test::StaticMarkerModel(), "marker.glb", m, err)) << err;
  ASSERT_EQ(m.vertices.size(), 6u);
  ASSERT_EQ(m.indices.size(), 6u);
  EXPECT_FALSE(m.skinned());
  // The body's triangle (node raised 1 m) and the marker placed by its matrix at glTF x = -1.
  Vec3 bodyTip = PositionOf(m.vertices[2]), markerTip = PositionOf(m.vertices[5]);
  EXPECT_NEAR(bodyTip.x, 0, 1e-5f);
  EXPECT_NEAR(bodyTip.y, 1.4f, 1e-5f);
  EXPECT_NEAR(markerTip.x, 1.0f, 1e-5f) << "the model's right side is game +x";
  EXPECT_NEAR(markerTip.y, 1.4f, 1e-5f) << "the marker hangs under the raised body";
  EXPECT_NEAR(m.boundsMax.x, 1.2f, 1e-5f);
  EXPECT_NEAR(m.boundsMin.y, 1.0f, 1e-5f);
  // Front faces face game +z, and every triangle is wound as the primitives are: Cross(b - a,
  // c - a) along its normal.
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const ModelVertex& a = m.vertices[m.indices[t]];
    const ModelVertex& b = m.vertices[m.indices[t + 1]];
    const ModelVertex& c = m.vertices[m.indices[t + 2]];
    Vec3 face = Cross(PositionOf(b) - PositionOf(a), PositionOf(c) - PositionOf(a));
    EXPECT_GT(Dot(face, NormalOf(a)), 0) << "triangle " << t / 3;
    EXPECT_NEAR(NormalOf(a).z, 1.0f, 1e-5f);
  }
  // COLOR_0 (normalized ushort) times the body's baseColorFactor; the marker has neither: white.
  EXPECT_NEAR(m.vertices[0].color[0], 0.5f, 1e-3f);
  EXPECT_NEAR(m.vertices[0].color[1], 0.5f, 1e-3f);
  EXPECT_NEAR(m.vertices[0].color[2], 0.0f, 1e-3f);
  EXPECT_EQ(m.vertices[3].color[0], 1.0f);
  EXPECT_EQ(m.vertices[3].color[1], 1.0f);
  EXPECT_EQ(m.vertices[3].color[3], 1.0f);
}

TEST(ModelData, SkinnedModelKeepsItsJointHierarchyBindMatricesAndClips) {
  ModelData m;
  std::string err;
  ASSERT_TRUE(ParseModel(test::TwoJointModel(), "bar.glb", m, err)) << err;
  ASSERT_EQ(m.joints.size(), 2u);
  EXPECT_EQ(m.joints[0].name, "Root");
  EXPECT_EQ(m.joints[0].parent, -1);
  EXPECT_EQ(m.joints[1].parent, 0);
  EXPECT_EQ(m.jointOrder, (std::vector<int>{0, 1}));
  EXPECT_NEAR(m.joints[1].translation.y, 1.0f, 1e-6f);
  EXPECT_NEAR(m.joints[1].inverseBind.at(1, 3), -1.0f, 1e-6f);
  EXPECT_EQ(m.vertices[1].weights[0], 0.5f);
  EXPECT_EQ(m.vertices[1].joints[1], 1.0f);
  EXPECT_EQ(m.influences, 2);
  ASSERT_EQ(m.clips.size(), 2u);
  EXPECT_EQ(m.FindClip("Slide"), 1);
  EXPECT_EQ(m.FindClip("Walk"), -1);
  EXPECT_FLOAT_EQ(m.clips[0].length, 1.0f);
  EXPECT_FLOAT_EQ(m.clips[1].length, 2.0f);
  // Rotation keys turn into the game's axes: (x, y, z, w) -> (x, -y, -z, w).
  const ModelChannel& bend = m.clips[0].channels[0];
  EXPECT_EQ(bend.path, ChannelPath::Rotation);
  EXPECT_NEAR(bend.values[6], -std::sqrt(0.5f), 1e-6f);
  EXPECT_TRUE(m.clips[1].channels[1].step);

  // The JSON chunk alone tells the same clips and lengths.
  ModelInfo info;
  ASSERT_TRUE(ParseModelInfo(test::TwoJointModel(), "bar.glb", info, err)) << err;
  ASSERT_EQ(info.clips.size(), 2u);
  EXPECT_EQ(info.clips[1].name, "Slide");
  EXPECT_FLOAT_EQ(info.clips[1].length, 2.0f);
  ASSERT_NE(info.FindClip("Bend"), nullptr);
  EXPECT_FLOAT_EQ(info.FindClip("Bend")->length, 1.0f);
}

// A vertex's joints come heaviest first, so that a model whose vertices each follow one joint
// (whichever slot the file put it in) is known as such and skinned with one matrix.
TEST(ModelData, AVertexsJointsComeHeaviestFirstAndTheModelKnowsHowManyItFollows) {
  ModelData m;
  std::string err;
  ASSERT_TRUE(ParseModel(test::TwoJointModel(0, true), "bar.glb", m, err)) << err;
  EXPECT_EQ(m.influences, 1);
  EXPECT_EQ(m.vertices[1].joints[0], 1.0f) << "Tip, from the second slot";
  EXPECT_EQ(m.vertices[1].weights[0], 1.0f);
  EXPECT_EQ(m.vertices[1].weights[1], 0.0f);
  ModelData still;
  ASSERT_TRUE(ParseModel(test::StaticMarkerModel(), "marker.glb", still, err)) << err;
  EXPECT_EQ(still.influences, 0);
}

// The figure our Blender script makes (tests/fixtures/model_demo/make_test_figure.py): what the
// exporter writes (joints listed child first, an armature node, one primitive per material,
// sampled clips) lands in the game's axes: its red marker on its right at +x, its nose at +z.
TEST(ModelData, BlenderExportedFigureFacesForwardWithItsMarkerOnTheRight) {
  ModelData m;
  std::string err;
  ASSERT_TRUE(LoadModelFile(
      std::string(FP_SOURCE_DIR) + "/tests/fixtures/model_demo/models/test_figure.glb", m, err))
      << err;
  ASSERT_EQ(m.joints.size(), 2u);
  int root = m.joints[0].name == "Root" ? 0 : 1, top = 1 - root;
  EXPECT_EQ(m.joints[static_cast<std::size_t>(top)].parent, root);
  EXPECT_EQ(m.jointOrder.front(), root) << "parents first, whatever the skin's order";
  ASSERT_GE(m.FindClip("Walk"), 0);
  ASSERT_GE(m.FindClip("Idle"), 0);
  EXPECT_NEAR(m.clips[static_cast<std::size_t>(m.FindClip("Walk"))].length, 1.0f, 0.05f);
  int marker = 0, nose = 0;
  for (const ModelVertex& v : m.vertices) {
    if (v.color[0] > 0.8f && v.color[1] < 0.2f) {
      ++marker;
      EXPECT_GT(v.position[0], 0.25f) << "the marker is on the right: +x";
    }
    if (v.color[0] > 0.9f && v.color[1] > 0.7f && v.color[2] < 0.3f) {
      ++nose;
      EXPECT_GT(v.position[2], 0.1f) << "the nose is at the front: +z";
    }
  }
  EXPECT_GT(marker, 0);
  EXPECT_GT(nose, 0);
  EXPECT_NEAR(m.boundsMin.y, 0.0f, 1e-3f) << "the origin at the model's base";
  EXPECT_NEAR(m.boundsMax.y, 1.6f, 1e-3f);
}

// Every bad file is a named error, never a crash.
TEST(ModelData, BadFilesAreNamedErrors) {
  using Bytes = std::vector<std::uint8_t>;
  auto edit = [](const std::function<void(nlohmann::json&)>& change) {
    // The two-joint model rebuilt with its JSON changed.
    Bytes good = test::TwoJointModel();
    std::uint32_t jsonLen =
        static_cast<std::uint32_t>(good[12] | good[13] << 8 | good[14] << 16 | good[15] << 24);
    nlohmann::json doc = nlohmann::json::parse(good.begin() + 20, good.begin() + 20 + jsonLen);
    GlbBuilder g;
    g.bin.assign(good.begin() + 20 + jsonLen + 8, good.end());
    doc.erase("buffers");
    change(doc);
    g.doc = doc;
    return g.Bytes();
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;  // a part of the message
  };
  Bytes good = test::TwoJointModel();
  Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  Bytes magic = good;
  magic[0] = 'x';
  Bytes noBin(good.begin(), good.end());
  {
    // Drop the binary chunk, keeping the buffer the JSON names.
    std::uint32_t jsonLen =
        static_cast<std::uint32_t>(good[12] | good[13] << 8 | good[14] << 16 | good[15] << 24);
    noBin.resize(20 + jsonLen);
    std::uint32_t total = static_cast<std::uint32_t>(noBin.size());
    for (int i = 0; i < 4; ++i)
      noBin[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (8 * i));
  }
  const Case cases[] = {
      {"empty", {}, "bad.glb: the file is truncated (0 bytes)"},
      {"truncated", truncated, "bad.glb: the file is truncated"},
      {"wrong magic", magic, "bad.glb: not a binary glTF file (wrong magic)"},
      {"missing buffer", noBin, "bad.glb: not a readable glTF file"},
      {"skin without joints",
       edit([](nlohmann::json& d) { d["skins"][0]["joints"] = nlohmann::json::array(); }),
       "bad.glb: skin 'Rig': has no joints"},
      {"skin without bind matrices",
       edit([](nlohmann::json& d) { d["skins"][0].erase("inverseBindMatrices"); }),
       "bad.glb: skin 'Rig': has no inverse bind matrices"},
      {"accessor out of range", edit([](nlohmann::json& d) { d["accessors"][0]["count"] = 400; }),
       "bad.glb: mesh 'Bar' primitive 0 POSITION (accessor 0): reaches past the end of its "
       "buffer"},
      {"indices that are not scalars",
       edit([](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["indices"] = 2; }),
       "bad.glb: mesh 'Bar' primitive 0 indices (accessor 2): indices must be unsigned scalars"},
      {"no normals", edit([](nlohmann::json& d) {
         d["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL");
       }),
       "bad.glb: mesh 'Bar' primitive 0: has no NORMAL"},
      {"channel on a missing node",
       edit([](nlohmann::json& d) { d["animations"][0]["channels"][0]["target"]["node"] = 9; }),
       "bad.glb: "},
  };
  for (const Case& c : cases) {
    ModelData m;
    std::string err;
    EXPECT_FALSE(ParseModel(c.bytes, "bad.glb", m, err)) << c.name;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.name << ": " << err;
    EXPECT_TRUE(m.vertices.empty()) << c.name;
  }
  // The JSON-only read reports the same file problems.
  ModelInfo info;
  std::string err;
  EXPECT_FALSE(ParseModelInfo(magic, "bad.glb", info, err));
  EXPECT_NE(err.find("wrong magic"), std::string::npos) << err;
  EXPECT_FALSE(ReadModelInfo("/nonexistent/x.glb", info, err));
  EXPECT_NE(err.find("/nonexistent/x.glb: cannot open the file"), std::string::npos) << err;
}

}  // namespace
}  // namespace fp
