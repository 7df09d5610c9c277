// The scene view: what a frame draws follows every change of the scene's render components
// (attach, enable, activation, reparenting, copies, destruction), in creation order, without the
// frame searching the scene; emitters belong to their particle system; canvases put their parts
// in the right screen layer.
#include "platform/SceneView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Ui.h"
#include "platform/render/DrawList.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Occluder.h"

namespace fp {
namespace {

// Both clocks use this step: Build takes it to move eases and particles on, scene.Frame to run the
// scene. Thirty builds therefore stand for half a second.
constexpr float kFrame = 1.0f / 60;

// ASSERT_TRUE returns from the function it stands in, which is why this helper returns void. A
// fixture that fails to load reports its error and skips Awake, but the calling test still runs
// on.
void Load(Scene& scene, const std::string& text) {
  auto r = LoadSceneText(text, "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  scene.Awake();
}

// The drawn items as letters, by their red channel (authored as 0.1 steps): "A B C".
std::string Drawn(Scene& scene, SceneView& view, FrameDesc& frame) {
  // Callers pass the same frame again and again, so Build has to replace the previous items; any
  // left over would show up as extra letters.
  view.Build(scene, frame, 640, 360, kFrame);
  std::string s;
  for (const DrawItem& d : frame.items) {
    if (!s.empty()) s += ' ';
    // Red 0.1 gives 0.1 * 10 + 0.5 = 1.5, cut to 1, which is 'A'; 0.6 gives 6 and so 'F'. The
    // added half rounds to the nearest step, so a float slightly under 0.3 still reads as 'C'.
    s += static_cast<char>('A' + static_cast<int>(d.color.r * 10 + 0.5f) - 1);
  }
  return s;
}

// The red steps 0.1 to 0.5 stand for A to E. Crate is a template, so D and E stay out of the
// drawing until it is instantiated. B sits under Parent so that it can be switched off through an
// ancestor, and Shelf is an inactive object ready to receive it.
const char* kListScene = R"({
  "templates": [
    {"name": "Crate", "components": [{"type": "MeshRenderer", "color": [0.4, 0, 0]}],
     "children": [{"name": "Lid", "active": false,
                   "components": [{"type": "MeshRenderer", "color": [0.5, 0, 0]}]}]}
  ],
  "objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 5, -10],
     "components": [{"type": "Camera"}]},
    {"name": "A", "components": [{"type": "MeshRenderer", "color": [0.1, 0, 0]}]},
    {"name": "Parent", "children": [
      {"name": "B", "components": [{"type": "MeshRenderer", "color": [0.2, 0, 0]}]}]},
    {"name": "C", "components": [{"type": "MeshRenderer", "color": [0.3, 0, 0]}]},
    {"name": "Shelf", "active": false}
  ]
})";

// The steps share one scene and build on each other: each expected string holds only after all the
// steps above it have run. A new step belongs at the end, or the strings after it must be worked
// out again.
TEST(SceneViewRenderList, FollowsEveryChangeOfItsComponentsInCreationOrder) {
  Scene scene;
  Load(scene, kListScene);
  SceneView view;
  FrameDesc frame;
  GameObject* a = scene.Find("/A");
  GameObject* parent = scene.Find("/Parent");
  // Filled in by the step that makes the copy and read by the step after it. The lambdas capture
  // it by reference, so they see the value at the time they run, not the null it has when the
  // table is built.
  GameObject* crate = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* drawn;
  };
  const Step steps[] = {
      {"as loaded", [] {}, "A B C"},
      {"renderer disabled", [&] { a->GetComponent<MeshRenderer>()->SetEnabled(false); }, "B C"},
      {"parent deactivated", [&] { parent->SetActive(false); }, "C"},
      {"renderer enabled again", [&] { a->GetComponent<MeshRenderer>()->SetEnabled(true); }, "A C"},
      {"parent active again", [&] { parent->SetActive(true); }, "A B C"},
      {"moved under an inactive object",
       [&] { scene.Find("/Parent/B")->transform().SetParent(&scene.Find("/Shelf")->transform()); },
       "A C"},
      {"inactive object activated", [&] { scene.Find("/Shelf")->SetActive(true); }, "A B C"},
      {"a copy, its inactive child left out",
       [&] { crate = &scene.Instantiate(*scene.FindTemplate("Crate")); }, "A B C D"},
      {"the copy's child activated",
       [&] { crate->transform().GetChild(0)->gameObject().SetActive(true); }, "A B C D E"},
      {"an early object destroyed: the others keep their order",
       [&] {
         // The scene runs one frame after the destruction before anything is drawn. No later step
         // may use the pointer a, since its object is gone.
         scene.Destroy(*a);
         scene.Frame(kFrame);
       },
       "B C D E"},
      {"a renderer added to a live object joins after older objects' ones",
       [&] {
         // C keeps its own red 0.3 renderer and gets a second one. The new one draws right after C
         // and before the copy's D and E, although it was added last: the age of the object
         // decides first, and C's object is older than the crate.
         auto* m = scene.Find("/C")->AddComponent<MeshRenderer>();
         m->color = {0.6f, 0, 0, 1};
       },
       "B C F D E"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The change runs outside Build, and the very next Build must already show it.
    s.change();
    EXPECT_EQ(Drawn(scene, view, frame), s.drawn);
  }
}

// The system does not ask to play on awake, so the test has to call Play before anything is
// emitted.
const char* kParticleScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 5, -10], "components": [{"type": "Camera"}]},
  {"name": "Spray", "position": [0, 3, 0],
   "components": [{"type": "ParticleSystem", "rate": 600}]}
]})";

// One view is kept for the whole test, because what is checked is the emitter state it carries
// from build to build: when it continues, when it is dropped and when it starts afresh.
TEST(SceneViewParticles, EmittersBelongToTheirSystemAndEndWithIt) {
  Scene scene;
  Load(scene, kParticleScene);
  SceneView view;
  FrameDesc frame;
  GameObject* spray = scene.Find("/Spray");
  spray->GetComponent<ParticleSystem>()->Play();
  // Particles advance in Build, by kFrame a call, without scene.Frame running. The result is the
  // number of particles in the last of the frames built.
  auto build = [&](int frames) {
    for (int i = 0; i < frames; ++i) view.Build(scene, frame, 640, 360, kFrame);
    return frame.particles.size();
  };
  // A rate of 600 a second is 10 for each sixtieth, so ten builds emit about 100. The bound of 50
  // leaves room for rounding and for particles that have already ended.
  std::size_t out = build(10);
  EXPECT_GT(out, 50u);

  spray->GetComponent<ParticleSystem>()->SetEnabled(false);
  std::size_t after = build(1);
  EXPECT_GT(after, 0u) << "a disabled system's particles keep falling";
  EXPECT_LE(after, out) << "but it emits no more";

  spray->GetComponent<ParticleSystem>()->SetEnabled(true);
  // The system is enabled again first, so that the zero below can only come from the inactive
  // object.
  spray->SetActive(false);
  EXPECT_EQ(build(1), 0u) << "an inactive system draws nothing";
  // Stopped while inactive, the system emits nothing on its return, so any particle counted after
  // the activation would be an old one that was kept.
  spray->GetComponent<ParticleSystem>()->Stop();
  spray->SetActive(true);
  EXPECT_EQ(build(1), 0u) << "it comes back with a fresh emitter, not its old particles";

  // A system destroyed and another made in the same frame: the new one starts empty even when it
  // reuses the old one's memory.
  spray->GetComponent<ParticleSystem>()->Play();
  // An ASSERT, because the zero at the end proves something only if the old system had particles
  // to hand on.
  ASSERT_GT(build(5), 0u);
  // No build runs between this destruction and the new component, so the view goes straight from
  // the old system to the new one without drawing a frame that has neither.
  scene.Destroy(*spray);
  scene.Frame(kFrame);
  GameObject& fresh = scene.CreateObject("Fresh");
  // Play is not called on the new system, so even a single particle would have to come from the
  // old emitter.
  fresh.AddComponent<ParticleSystem>();
  EXPECT_EQ(build(1), 0u);
}

// Only the component's own state is checked here, so the test needs no view and the scene no
// camera.
TEST(SceneViewParticles, PlayOnAwakeStartsASystemTheFirstTimeItIsLive) {
  Scene scene;
  Load(scene, R"({
    "templates": [{"name": "Puff", "components": [{"type": "ParticleSystem", "playOnAwake": true}]}],
    "objects": [
      {"name": "Snowfall", "components": [{"type": "ParticleSystem", "playOnAwake": true}]},
      {"name": "Later", "active": false,
       "components": [{"type": "ParticleSystem", "playOnAwake": true}]},
      {"name": "Manual", "components": [{"type": "ParticleSystem"}]}
    ]})");
  // Looks the object up by path on each call. A wrong path gives null and crashes here, so the
  // paths must match the fixture.
  auto system = [&](const char* path) { return scene.Find(path)->GetComponent<ParticleSystem>(); };
  EXPECT_TRUE(system("/Snowfall")->isPlaying()) << "a loaded system plays when the scene wakes";
  EXPECT_FALSE(system("/Later")->isPlaying()) << "not while its object is inactive";
  EXPECT_FALSE(system("/Manual")->isPlaying());
  scene.Find("/Later")->SetActive(true);
  EXPECT_TRUE(system("/Later")->isPlaying()) << "but once it is first switched on";
  // Stopped by hand first, so that if it were playing after the next activation, that could only
  // be a second automatic start.
  system("/Later")->Stop();
  scene.Find("/Later")->SetActive(false);
  scene.Find("/Later")->SetActive(true);
  EXPECT_FALSE(system("/Later")->isPlaying()) << "only the first time";
  GameObject& copy = scene.Instantiate(*scene.FindTemplate("Puff"));
  EXPECT_TRUE(copy.GetComponent<ParticleSystem>()->isPlaying()) << "a copy plays on its awake";
  // A count of 1 also rules out that instantiating the copy started it twice.
  EXPECT_EQ(copy.GetComponent<ParticleSystem>()->plays(), 1);
}

TEST(SceneViewLight, TheFirstActiveEnabledLightLightsTheFrame) {
  Scene scene;
  Load(scene, R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Off", "components": [{"type": "Light", "color": [1, 0, 0], "intensity": 1}]},
    {"name": "Sun", "components": [{"type": "Light", "color": [0, 0, 1], "intensity": 0.5}]}
  ]})");
  // Off comes first in the scene, so its red would reach the frame if the search did not skip
  // disabled lights.
  scene.Find("/Off")->GetComponent<Light>()->SetEnabled(false);
  SceneView view;
  FrameDesc frame;
  view.Build(scene, frame, 640, 360, kFrame);
  // The frame's light colour is the authored colour times the intensity: blue 1 * 0.5 = 0.5. Alpha
  // is not scaled and stays 1.
  EXPECT_EQ(frame.light.color, (Color{0, 0, 0.5f, 1}));
}

// Nearly every authored value differs from the others, so two fields swapped on the way from the
// component to the frame would fail a check.
TEST(SceneViewLight, TheSunBringsItsSkyFogAndGroundLightToTheFrame) {
  Scene scene;
  Load(scene, R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Sun", "components": [{"type": "Light", "groundColor": [0.6, 0.6, 0.62],
      "contactShade": 0.3, "shadowDistance": 50, "sky": true, "skyColor": [0.3, 0.5, 0.9],
      "horizonColor": [0.8, 0.85, 0.9], "fogStart": 40, "fogEnd": 250}]},
    {"name": "Paving", "components": [{"type": "MeshRenderer", "pattern": 2}]}
  ]})");
  SceneView view;
  FrameDesc frame;
  view.Build(scene, frame, 640, 360, kFrame);
  EXPECT_EQ(frame.light.ground, (Color{0.6f, 0.6f, 0.62f, 1}));
  EXPECT_FLOAT_EQ(frame.light.contact, 0.3f);
  EXPECT_FLOAT_EQ(frame.light.shadowDistance, 50);
  EXPECT_TRUE(frame.sky.show);
  EXPECT_EQ(frame.sky.zenith, (Color{0.3f, 0.5f, 0.9f, 1}));
  EXPECT_EQ(frame.sky.horizon, (Color{0.8f, 0.85f, 0.9f, 1}));
  EXPECT_FLOAT_EQ(frame.sky.fogStart, 40);
  EXPECT_FLOAT_EQ(frame.sky.fogEnd, 250);
  ASSERT_EQ(frame.items.size(), 1u);
  // The scene file gives the pattern as a bare number, so 2 has to remain the value of
  // SurfacePattern::Paving; renumbering the enum would change what existing scenes show.
  EXPECT_EQ(frame.items[0].pattern, static_cast<int>(SurfacePattern::Paving));
}

// The camera behind and above the player; a shed between them, a tree off to one side, and a
// hat on the player that stands in the camera's line but is the player's own.
const char* kFadeScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 12, -19], "rotation": [22, 0, 0],
   "components": [{"type": "Camera"}]},
  {"name": "Player", "position": [0, 2.75, 0], "children": [
    {"name": "Hat", "position": [0, 0.3, -0.5], "scale": [1, 1, 1],
     "components": [{"type": "MeshRenderer"}]}]},
  {"name": "Shed", "position": [0, 3, -5], "scale": [8, 6, 4],
   "components": [{"type": "MeshRenderer"}]},
  {"name": "Tree", "position": [9, 2, -5], "scale": [1, 4, 1],
   "components": [{"type": "MeshRenderer"}]},
  {"name": "Mark", "position": [0, 3, -8], "scale": [2, 2, 2],
   "components": [{"type": "MeshRenderer", "castShadow": false}]}
]})";

TEST(SceneViewFade, WhatHidesTheFocusFadesInAShortEaseAndComesBackAndTheFocusNeverFades) {
  Scene scene;
  Load(scene, kFadeScene);
  GameObject* player = scene.Find("/Player");
  // The focus is state of the scene, not of the view: Build reads it from this system each time,
  // so setting or clearing the target takes effect at the next build.
  scene.System<ViewFocus>().target = Ref<Transform>(&player->transform(), player->token());
  SceneView view;
  FrameDesc frame;
  // Items in creation order: hat, shed, tree, mark.
  auto fades = [&] {
    // Each call is also one step of the ease, since it builds a frame of kFrame. Calling it once
    // more just to look would move the fades on.
    view.Build(scene, frame, 640, 360, kFrame);
    std::vector<float> f;
    for (const DrawItem& d : frame.items) f.push_back(d.fade);
    return f;
  };
  std::vector<float> f = fades();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_GT(f[1], 0) << "the shed starts fading at once";
  EXPECT_LT(f[1], kOccluderFade) << "but not all at once";
  // Half a second of builds has to be enough for the ease to end, and to end on kOccluderFade
  // itself.
  for (int i = 0; i < 30; ++i) f = fades();
  EXPECT_FLOAT_EQ(f[1], kOccluderFade);
  EXPECT_EQ(f[0], 0) << "the player's own hat";
  EXPECT_EQ(f[2], 0) << "a tree off to one side";
  EXPECT_EQ(f[3], 0) << "marks on the ground cast nothing and never hide the player";

  // Moving the shed sideways leaves the creation order alone, so it is still item 1.
  scene.Find("/Shed")->transform().SetPosition({20, 3, -5});  // out of the way
  f = fades();
  EXPECT_GT(f[1], 0) << "comes back in an ease, not a pop";
  for (int i = 0; i < 30; ++i) f = fades();
  // Compared with exactly 0: the ease has to arrive there, not merely come close.
  EXPECT_EQ(f[1], 0);

  scene.System<ViewFocus>().target = {};  // nothing to keep in sight: nothing fades
  // The shed is back where it faded before, so the cleared target is the only thing that can keep
  // it solid.
  scene.Find("/Shed")->transform().SetPosition({0, 3, -5});
  for (int i = 0; i < 30; ++i) f = fades();
  EXPECT_EQ(f[1], 0);
}

// Price floats in the world at a point that falls behind Panel, which is centred on the screen.
// Late has a canvas and no parts, so that the test can add one afterwards.
const char* kUiScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 2, -10],
   "components": [{"type": "Camera"}]},
  {"name": "Price", "position": [0, 1, 0], "components": [
    {"type": "Canvas", "worldSpace": true, "size": [80, 30, 0]},
    {"type": "UiImage", "color": [0, 0.5, 0]},
    {"type": "UiText", "text": "UPGRADE", "fontSize": 20}]},
  {"name": "Panel", "components": [
    {"type": "Canvas", "anchor": [0.5, 0.5, 0], "size": [300, 200, 0]},
    {"type": "UiImage", "color": [0.1, 0.1, 0.2]},
    {"type": "UiButton"},
    {"type": "UiText", "text": "Faster plough", "fontSize": 24}]},
  {"name": "Late", "components": [{"type": "Canvas", "anchor": [0, 0, 0]}]}
]})";

TEST(SceneViewUi, CanvasesFindTheirPartsAndFloatingLabelsDrawUnderTheScreenInterface) {
  Scene scene;
  Load(scene, kUiScene);
  // A part added after its canvas is found too.
  auto* late = scene.Find("/Late")->AddComponent<UiText>();
  late->text = "$120";
  SceneView view;
  FrameDesc frame;
  view.Build(scene, frame, 640, 360, kFrame);

  // The covered label still counts: it stays in the list with alpha 0 instead of being left out.
  // Texts follow the creation order of their objects, which gives label, panel, Late.
  ASSERT_EQ(frame.texts.size(), 3u);
  EXPECT_EQ(frame.texts[0].text, "UPGRADE");
  EXPECT_EQ(frame.texts[0].layer, UiLayer::World);
  EXPECT_EQ(frame.texts[0].color.a, 0) << "it stands under the panel, which hides it";
  EXPECT_EQ(frame.texts[1].layer, UiLayer::Screen);
  EXPECT_EQ(frame.texts[2].text, "$120");
  // Only the two images give shapes; the button adds none of its own, and Late has only text.
  ASSERT_EQ(frame.ui.size(), 2u);
  EXPECT_EQ(frame.ui[0].layer, UiLayer::World);
  EXPECT_EQ(frame.ui[1].layer, UiLayer::Screen);
  // The middle of a 640 by 360 view, where the panel is anchored at 0.5, 0.5.
  EXPECT_NE(view.ButtonAt(320, 180), nullptr);

  // Planned, the floating label comes before the panel it must not cover, and the panel's own
  // text after its shape.
  FontAtlas font;
  ASSERT_TRUE(font.Load(Renderer::kDefaultFont));
  FramePlanner planner;
  DrawList plan;
  planner.Plan(frame, 640, 360, &font, plan);
  // Gives the position of the first batch with this pass and layer, or -1. A lower position means
  // drawn earlier and so underneath.
  auto indexOf = [&](DrawPass pass, UiLayer layer) {
    for (std::size_t i = 0; i < plan.batches.size(); ++i)
      if (plan.batches[i].pass == pass && plan.batches[i].layer == layer)
        return static_cast<int>(i);
    return -1;
  };
  int label = indexOf(DrawPass::Text, UiLayer::World);
  int panel = indexOf(DrawPass::UiShapes, UiLayer::Screen);
  int panelText = indexOf(DrawPass::Text, UiLayer::Screen);
  // Checked before the comparisons because a missing batch is -1 and would pass as coming first.
  // The panel's text needs no such check: -1 would fail the last comparison by itself.
  ASSERT_GE(label, 0);
  ASSERT_GE(panel, 0);
  EXPECT_LT(label, panel);
  EXPECT_LT(panel, panelText);

  // A disabled image is not drawn, and the panel's button stops taking presses with its object.
  scene.Find("/Panel")->GetComponent<UiImage>()->SetEnabled(false);
  scene.Find("/Price")->SetActive(false);
  view.Build(scene, frame, 640, 360, kFrame);
  // Both images are gone for different reasons: the panel's is disabled, the label's went with its
  // object. The two texts left are the panel's and Late's.
  EXPECT_EQ(frame.ui.size(), 0u);
  EXPECT_EQ(frame.texts.size(), 2u);
  scene.Find("/Panel")->SetActive(false);
  // ButtonAt answers from the last build, so the frame has to be built again before the
  // deactivated panel stops taking presses.
  view.Build(scene, frame, 640, 360, kFrame);
  EXPECT_EQ(view.ButtonAt(320, 180), nullptr);
  scene.Find("/Price")->SetActive(true);
  view.Build(scene, frame, 640, 360, kFrame);
  // Switched on last, the label is first again, because order follows creation and not activation.
  ASSERT_EQ(frame.texts[0].text, "UPGRADE");
  EXPECT_GT(frame.texts[0].color.a, 0) << "no panel over it: drawn";
  EXPECT_GT(frame.texts[0].shadow.a, 0) << "floating labels carry a shadow over snow";
}

}  // namespace
}  // namespace fp
