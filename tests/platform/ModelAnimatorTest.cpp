// Models in the scene: an Animator's states play the clips of the model it drives, with the
// clip's length read from the file's JSON alone; the crossfade; the scene view's model draws and
// their poses; the scene checks of ModelRenderer and of Animator clips.
#include <gtest/gtest.h>

#include "../support/TestModels.h"
#include "EngineFixture.h"
#include "Probes.h"
#include "platform/Animator.h"
#include "platform/Graphics.h"
#include "platform/Models.h"
#include "platform/SceneView.h"
#include "platform/render/Pose.h"

namespace fp::test {
namespace {

// The bar model (clips "Bend" 1 s and "Slide" 2 s) and a copy whose geometry is broken but whose
// JSON is whole, in a models directory of the test's own.
class ModelAnimator : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteModelFile(dir_.path + "/models/bar.glb", TwoJointModel());
    // The same JSON with POSITION reaching past the buffer: only the geometry is broken.
    std::vector<std::uint8_t> broken = TwoJointModel();
    std::string json(broken.begin() + 20, broken.begin() + 20 + (broken[12] | broken[13] << 8));
    auto at = json.find("\"count\":4");
    ASSERT_NE(at, std::string::npos);
    json.replace(at, 9, "\"count\":9");
    std::copy(json.begin(), json.end(), broken.begin() + 20);
    WriteModelFile(dir_.path + "/models/bar_broken.glb", broken);
    WriteModelFile(dir_.path + "/models/garbage.glb", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o'});
    Models::SetDirectory(dir_.path + "/models");
  }
  void TearDown() override { Models::SetDirectory(""); }

  // A customer as the game has them: the Animator on "Body", looks under it.
  static std::string Customer(const std::string& model, const std::string& walkLength = "2") {
    return R"({"objects":[{"name":"Body","components":[
      {"type":"AllFields"},
      {"type":"Animator","parameters":[{"name":"walking"}],
       "states":[{"name":"Idle","clip":"Bend"},
                 {"name":"Walk","when":"walking","clip":"Slide","length":)" +
           walkLength + R"(}],
       "events":[{"state":"Walk","time":0,"op":"Poke"},{"state":"Walk","time":0.5,"op":"Poke"}]}],
      "children":[
        {"name":"LookA","components":[{"type":"ModelRenderer","model":")" +
           model + R"("}]},
        {"name":"LookB","active":false,"components":[{"type":"ModelRenderer","model":")" +
           model + R"("}]}]}]})";
  }

  TempDataDir dir_{"fp-models-test"};
};

TEST_F(ModelAnimator, StatesLastAsLongAsTheirClipsReadFromTheJsonAlone) {
  // bar_broken's geometry cannot be parsed, yet its clips' lengths read: headless runs never
  // touch geometry.
  ModelData unused;
  std::string err;
  EXPECT_FALSE(LoadModelFile(Models::PathOf("bar_broken"), unused, err));
  for (const char* model : {"bar", "bar_broken"}) {
    Scene scene;
    Load(scene, Customer(model));
    scene.Awake();
    auto* a = scene.Find("/Body")->GetComponent<Animator>();
    auto* f = scene.Find("/Body")->GetComponent<AllFields>();
    EXPECT_EQ(a->drivenModel(), model);
    EXPECT_FLOAT_EQ(a->StateLength(0), 1.0f) << "Idle plays Bend, authored length 1 by default";
    EXPECT_FLOAT_EQ(a->StateLength(1), 2.0f);
    Step(scene, 1);  // idle
    a->SetBool("walking", true);
    Step(scene, 1);  // the walk's first frame fires its contact at 0.0, during the crossfade
    EXPECT_EQ(f->pokes, 1) << model;
    EXPECT_LT(a->fadeWeight(), 1.0f);
    Step(scene, 58);  // just short of 1 s: half of the 2 s clip, the second contact not yet
    EXPECT_EQ(f->pokes, 1) << model;
    Step(scene, 2);
    EXPECT_EQ(f->pokes, 2) << model;
    EXPECT_NEAR(a->clipTime(), 61.0f / 60, 1e-3f);
    scene.Frame(4.0f);  // a long frame passes both contacts twice
    EXPECT_EQ(f->pokes, 6) << model;
  }
}

TEST_F(ModelAnimator, ChangingStateFadesFromThePreviousClipAndKeepsItsTime) {
  Scene scene;
  Load(scene, Customer("bar"));
  scene.Awake();
  auto* a = scene.Find("/Body")->GetComponent<Animator>();
  Step(scene, 30);  // Idle (Bend) half a second in
  EXPECT_EQ(a->fadingState(), nullptr);
  a->SetBool("walking", true);
  scene.Frame(0.09f);  // half the default crossfade of 0.18 s
  ASSERT_NE(a->fadingState(), nullptr);
  EXPECT_EQ(a->fadingState()->name, "Idle");
  EXPECT_EQ(a->currentState()->name, "Walk");
  EXPECT_NEAR(a->fadeWeight(), 0.5f, 1e-4f);
  EXPECT_NEAR(a->fadingTime(), 0.5f + 0.09f, 1e-4f) << "the previous clip plays on as it fades";
  scene.Frame(0.1f);
  EXPECT_EQ(a->fadingState(), nullptr);
  EXPECT_EQ(a->fadeWeight(), 1.0f);

  // The scene view poses the active look from the animator: the same joints the poser gives
  // for the walk at its time, drawn in the tint behaviours set through "_BaseColor".
  auto* look = scene.Find("/Body/LookA")->GetComponent<ModelRenderer>();
  EXPECT_EQ(look->animator(), a);
  look->SetColor("_BaseColor", Color{1, 0, 0, 1});
  EXPECT_EQ(look->GetColor("_BaseColor").g, 0.0f);
  SceneView view;
  FrameDesc frame;
  view.Build(scene, frame, 320, 180, kFrame);
  ASSERT_EQ(frame.models.size(), 1u) << "the inactive look is not drawn";
  const ModelDraw& d = frame.models[0];
  ASSERT_NE(d.model, nullptr);
  EXPECT_EQ(d.color.g, 0.0f);
  ASSERT_EQ(d.jointFirst, 0);
  ASSERT_EQ(frame.joints.size(), 3u);
  PoseRequest r;
  r.clip = d.model->FindClip("Slide");
  r.time = a->clipTime();
  std::vector<Mat4> expected(3);
  Poser().Pose(*d.model, r, expected.data());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(frame.joints[0].m[i], expected[0].m[i], 1e-5f) << i;
  EXPECT_LT(frame.joints[0].at(0, 3), -0.1f) << "the walk has moved the root towards -x";
}

TEST_F(ModelAnimator, SceneChecksNameMissingModelsAndClips) {
  struct Case {
    const char* name;
    std::string scene;
    std::vector<std::string> warnings;
  };
  std::string path = dir_.path + "/models/";
  const Case cases[] = {
      {"all well", Customer("bar"), {}},
      {"missing file",
       Customer("nobody"),
       {"/Body/LookA: ModelRenderer.model 'nobody' cannot be read: " + path +
            "nobody.glb: cannot open the file",
        "/Body/LookB: ModelRenderer.model 'nobody' cannot be read: " + path +
            "nobody.glb: cannot open the file"}},
      {"unreadable file",
       R"({"objects":[{"name":"Sign","components":[{"type":"ModelRenderer","model":"garbage"}]}]})",
       {"/Sign: ModelRenderer.model 'garbage' cannot be read: " + path +
        "garbage.glb: the file is truncated (8 bytes)"}},
      {"a name that would leave the models folder",
       R"({"objects":[{"name":"Sign","components":[{"type":"ModelRenderer","model":"../bar"}]}]})",
       {"/Sign: ModelRenderer.model '../bar' cannot be read: a model's name may hold only "
        "letters, digits, '_' and '-' (the file's name in the models folder, without .glb)"}},
      {"a far model that is not there",
       R"({"objects":[{"name":"Tree","components":[
          {"type":"ModelRenderer","model":"bar","farModel":"bar_far"}]}]})",
       {"/Tree: ModelRenderer.farModel 'bar_far' cannot be read: " + path +
        "bar_far.glb: cannot open the file"}},
      {"a distant model that is not there",
       R"({"objects":[{"name":"Tree","components":[
          {"type":"ModelRenderer","model":"bar","distantModel":"bar_distant"}]}]})",
       {"/Tree: ModelRenderer.distantModel 'bar_distant' cannot be read: " + path +
        "bar_distant.glb: cannot open the file"}},
      {"a shadow model that is not there",
       R"({"objects":[{"name":"Tree","components":[
          {"type":"ModelRenderer","model":"bar","shadowModel":"bar_shadow"}]}]})",
       {"/Tree: ModelRenderer.shadowModel 'bar_shadow' cannot be read: " + path +
        "bar_shadow.glb: cannot open the file"}},
      {"a distant shadow model that is not there",
       R"({"objects":[{"name":"Tree","components":[
          {"type":"ModelRenderer","model":"bar","distantShadowModel":"bar_far_shadow"}]}]})",
       {"/Tree: ModelRenderer.distantShadowModel 'bar_far_shadow' cannot be read: " + path +
        "bar_far_shadow.glb: cannot open the file"}},
      {"clip not in the model",
       R"({"objects":[{"name":"Door","components":[
          {"type":"Animator","states":[{"name":"Open","clip":"Open"}]},
          {"type":"ModelRenderer","model":"bar"}]}]})",
       {"/Door: Animator.states[0].clip 'Open' is not a clip of " + path +
        "bar.glb (it has Bend, Slide)"}},
      {"length far from the clip's",
       Customer("bar", "0.8"),
       {"/Body: Animator.states[1].clip 'Slide' lasts 2.00 s but Animator.states[1].length is "
        "0.80 s; the clip's length is used"}},
      {"no model to drive",
       R"({"objects":[{"name":"Door","components":[
          {"type":"Animator","states":[{"name":"Open","clip":"Open"}]}]}]})",
       {"/Door: Animator.states name clips but no ModelRenderer on this object or below is posed "
        "by this animator"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    SceneLoadResult r = LoadSceneText(c.scene, "fixture", scene);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.warnings, c.warnings) << c.name;
  }
}

}  // namespace
}  // namespace fp::test
