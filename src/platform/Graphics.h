// What the renderer draws: cameras, primitive meshes with colour properties, the light,
// particle effects. These components are plain data in headless runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color.h"
#include "platform/Scene.h"

namespace fp {

class Animator;

// A view of the scene. The camera tagged "MainCamera" is the main camera; any other active camera
// is an alternative view that takes over the screen while it is active (the last one activated
// wins).
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;

  Camera() = default;
  Camera(const Camera& o)
      : Component(o), fieldOfView(o.fieldOfView), nearClip(o.nearClip), farClip(o.farClip) {}
  ~Camera() override;

  // The main camera of `scene` (active, enabled, tagged "MainCamera"), or null. Cheap enough to
  // call every frame: it walks the scene's short list of cameras.
  static Camera* main(Scene& scene);
  // Every camera of `scene`, in creation order.
  static const std::vector<Camera*>& all(Scene& scene);
  // Pixel position of a world point for a screen of w by h pixels (origin top-left); false when
  // the point is behind the camera.
  bool WorldToScreen(Vec3 world, float w, float h, float& x, float& y) const;

 protected:
  void OnAttach() override;

 private:
  bool attached_ = false;
};

// The size of the screen the game is drawn on, in pixels. The window runner keeps it current
// (resizes included); headless runs keep the window's default size, 1280 x 720. The pixel
// density is the drawable's pixels per window unit (above 1 on high-DPI screens).
struct Screen {
  static int width();
  static int height();
  static void SetSize(int w, int h);
  static float pixelDensity();
  static void SetPixelDensity(float d);
  // The screen interface's scale: drawn pixels per authored pixel (UiLayoutScale of the screen).
  static float uiScale();
};

// The kinds of component the scene view draws; each kind has its own list in RenderList.
enum class RenderKind : std::uint8_t { Mesh, Light, Particles, Canvas, Model, Count };

// A component the scene view draws. It keeps itself on its kind's list in the scene's RenderList
// while it should be drawn: it joins when it is attached to a live object and is checked again
// when it is enabled or disabled, when its object's active-in-hierarchy changes and when it is
// destroyed. Building a frame therefore never searches the scene.
class RenderComponent : public Component {
 public:
  // Unique for the scene's lifetime and never reused (0 until attached). Ids grow with the
  // object's creation and then with the component's place on its object, so a list sorted by id
  // is in creation order; per-component state kept elsewhere (particle emitters) is keyed by it.
  std::uint64_t renderId() const { return id_; }
  RenderKind renderKind() const { return kind_; }

 protected:
  explicit RenderComponent(RenderKind kind) : kind_(kind) {}
  // A copy is a new component: it joins the list on its own attach.
  RenderComponent(const RenderComponent& o) : Component(o), kind_(o.kind_) {}
  ~RenderComponent() override;
  void OnAttach() override;
  void OnEnabledChanged() override;
  void OnActiveChanged() override;
  // Whether the component belongs on its list now; by default while it is active and enabled.
  virtual bool WantsListing() const { return isActiveAndEnabled(); }
  // Re-reads WantsListing(); for subclasses whose answer depends on more than the above.
  void Relist();

 private:
  RenderKind kind_;
  std::uint64_t id_ = 0;
  bool listed_ = false;
};

// The scene's render components that are to be drawn, one list per kind, each sorted by
// renderId (creation order). Lists change only through the components themselves.
class RenderList : public SceneSystem {
 public:
  explicit RenderList(Scene&) {}
  const std::vector<RenderComponent*>& Of(RenderKind kind) const {
    return lists_[static_cast<std::size_t>(kind)];
  }

 private:
  friend class RenderComponent;
  void Add(RenderComponent& c);
  void Remove(RenderComponent& c);
  std::array<std::vector<RenderComponent*>, static_cast<std::size_t>(RenderKind::Count)> lists_;
  std::uint32_t nextSeq_ = 0;
};

enum class MeshKind { Box = 0, Sphere, Cylinder, Capsule, Cone, Plane, Quad };

// What behaviours change on a drawn shape, primitive (MeshRenderer) or model (ModelRenderer)
// alike: its colour properties by name and its blend-shape weights. A reference field of this
// type resolves to whichever of the two the object has.
class ShapeLook {
 public:
  virtual ~ShapeLook() = default;
  virtual Color GetColor(std::string_view property) const = 0;
  virtual void SetColor(std::string_view property, Color c) = 0;
  virtual std::vector<float>& blendShapeWeights() = 0;
};

// Shows or hides every MeshRenderer and ModelRenderer of `object`.
void SetShapesEnabled(GameObject& object, bool enabled);

// A low-poly primitive with the colour properties behaviours animate: "_BaseColor",
// "_SpecColor", "_EmissionColor". `materials` lists alternative base colours that a material
// swap picks from.
class MeshRenderer : public RenderComponent, public ShapeLook {
 public:
  MeshRenderer() : RenderComponent(RenderKind::Mesh) {}
  int mesh = static_cast<int>(MeshKind::Box);
  Color color{0.8f, 0.8f, 0.8f, 1};
  Color specColor{0, 0, 0, 1};
  Color emissionColor{0, 0, 0, 1};
  bool castShadow = true;
  // How the top face looks (render/Renderer.h, SurfacePattern): 0 plain, 1 snow, 2 paving,
  // 3 boards, 4 road, 5 parking lot.
  int pattern = 0;
  // Blend-shape weights (0..100, more allowed): 0 stretches the mesh up by that share of its
  // height, 1 and 2 widen it along x and z.
  std::vector<float> blendShapes;
  std::vector<Color> materials;  // base colours a material swap picks from

  // Swaps in material `index` of `materials` as the base colour; false (and no change) when
  // there is no such material.
  bool SwapMaterial(int index);

  Color GetColor(std::string_view property) const override;
  void SetColor(std::string_view property, Color c) override;
  std::vector<float>& blendShapeWeights() override { return blendShapes; }
};

// A model made in Blender (assets/models/<model>.glb, see render/ModelData.h for the file
// contract), drawn in the model's colours times `color`. `blendShapes` stretch it as they stretch
// a MeshRenderer: weight 0 (0..100, more allowed) up, 1 and 2 wide along x and z. A skinned model
// is posed by the nearest Animator on its own object or an ancestor: the clip its state names,
// crossfading on a change of state; without one it stands in its rest pose.
class ModelRenderer : public RenderComponent, public ShapeLook {
 public:
  ModelRenderer() : RenderComponent(RenderKind::Model) {}
  ModelRenderer(const ModelRenderer& o)
      : RenderComponent(o),
        model(o.model),
        farModel(o.farModel),
        farDistance(o.farDistance),
        distantModel(o.distantModel),
        distantDistance(o.distantDistance),
        impostorDistance(o.impostorDistance),
        shadowModel(o.shadowModel),
        distantShadowModel(o.distantShadowModel),
        castShadow(o.castShadow),
        receiveShadow(o.receiveShadow),
        color(o.color),
        emissionColor(o.emissionColor),
        blendShapes(o.blendShapes) {}
  std::string model;  // asset name without ".glb", e.g. "person_player"
  // A lower-detail twin, e.g. "pine_a_far" (empty: none; a skinned model's on the same rig, as
  // "person_a_far" is person_a's): shown once the camera is more than `farDistance` metres
  // away, and casting the shadow always.
  std::string farModel;
  float farDistance = 30;
  // A still plainer twin for where the model is a few pixels tall, e.g. "person_a_distant"
  // (empty: none; on the same rig as the far one): shown beyond `distantDistance` metres, and
  // casting there unless the model stands still.
  std::string distantModel;
  float distantDistance = 60;
  // Above 0: beyond this many metres the model is drawn as a picture of itself on a card that
  // faces the camera, lit as the model is; for still models that look alike from every side
  // (the pines), a few dozen pixels tall there. Its shadow is still the model's.
  float impostorDistance = 0;
  // The model the sun's shadow map draws instead, at any distance (empty: the far twin, or the
  // model itself): the outline alone, e.g. "person_a_shadow", a skinned one on the same rig.
  std::string shadowModel;
  // The one it draws beyond `distantDistance` instead of the distant twin (empty: the distant
  // twin): a cruder outline for a shadow a few pixels long, e.g. "person_a_distant_shadow".
  std::string distantShadowModel;
  bool castShadow = true;
  bool receiveShadow = true;
  Color color{1, 1, 1, 1};
  Color emissionColor{0, 0, 0, 1};
  std::vector<float> blendShapes;

  // "_BaseColor" is `color`, "_EmissionColor" `emissionColor`; other names read the base colour
  // and set nothing (a model has no specular colour).
  Color GetColor(std::string_view property) const override;
  void SetColor(std::string_view property, Color c) override;
  std::vector<float>& blendShapeWeights() override { return blendShapes; }

  // The Animator that poses this model (on its object or the nearest ancestor with one), or
  // null. Looked up again each call: a walk up the parents.
  Animator* animator() const;
};

// The sun: the first listed (active, enabled) light of the scene lights it, and its sky.
class Light : public RenderComponent {
 public:
  Light() : RenderComponent(RenderKind::Light) {}
  Color color{1, 0.98f, 0.92f, 1};
  Color ambient{0.45f, 0.5f, 0.6f, 1};  // from the sky, on faces looking up
  float intensity = 1.0f;
  // From below, on faces looking down: the light the snow throws back (alpha 0: `ambient`).
  Color groundColor{0, 0, 0, 0};
  float contactShade = 0;     // how much walls darken where they stand in the snow (0..1)
  float shadowDistance = 60;  // the sun's shadows reach this far from the camera (0: none)
  // A sky drawn behind the world (else the plain clear colour), fading the far world into
  // its horizon colour between fogStart and fogEnd.
  bool sky = false;
  Color skyColor{0.36f, 0.56f, 0.86f, 1};
  Color horizonColor{0.80f, 0.87f, 0.95f, 1};
  float fogStart = 60, fogEnd = 330;
};

// What the camera keeps in sight: things between the main view and this target are drawn
// faded while they hide it; the target's own objects never fade. The game sets it (the camera
// rig sets the player it follows).
class ViewFocus : public SceneSystem {
 public:
  explicit ViewFocus(Scene&) {}
  Ref<Transform> target;
  float height = 1.8f;  // how far below the target's pivot the camera must still see
};

enum class ParticleKind { SnowSpray = 0, Snowfall = 1, Sparkle = 2 };

// Listed while its object is active, enabled or not: a disabled system stops emitting, but the
// particles already out keep falling until they fade.
//
// `playOnAwake` starts it the first time its object is live and active: when the loaded scene
// wakes, when a copy is made, or when an inactive object is first switched on.
class ParticleSystem : public RenderComponent {
 public:
  ParticleSystem() : RenderComponent(RenderKind::Particles) {}
  // A copy is a new system: it plays on awake again.
  ParticleSystem(const ParticleSystem& o)
      : RenderComponent(o),
        kind(o.kind),
        playOnAwake(o.playOnAwake),
        rate(o.rate),
        color(o.color),
        area(o.area),
        playing_(o.playing_),
        plays_(o.plays_) {}
  int kind = static_cast<int>(ParticleKind::SnowSpray);
  bool playOnAwake = false;
  float rate = 40.0f;  // particles per second
  Color color{1, 1, 1, 1};
  Vec3 area{1, 1, 1};  // emission volume

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  long plays() const { return plays_; }

 protected:
  void OnActiveChanged() override;
  bool WantsListing() const override;

 private:
  bool playing_ = false;
  long plays_ = 0;
  bool awake_ = false;
};

}  // namespace fp
