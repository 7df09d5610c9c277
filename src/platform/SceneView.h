// Turns the scene into what the renderer draws: the chosen camera view, primitives, particles,
// and the UI (labels, fill images, buttons, the on-screen joystick, overlays).
//
// View choice: the main camera (tagged "MainCamera") is the default view; any other active
// camera takes over the screen while it is active, the one activated last winning, with a short
// blend on every switch.
//
// What to draw comes from the scene's RenderList, which the render components keep current
// themselves, in creation order; a frame searches nothing. Labels and images of world-space
// canvases go to the world layer (under the screen interface, over the 3D scene), those of the
// screen overlay to the screen layer. Building a steady frame allocates nothing.
//
// The player stays in sight: a mesh that stands between the main view and the scene's ViewFocus
// (the camera rig's target) fades out, dithered, while it hides it and comes back when it no
// longer does, each over a quarter of a second; meshes of the focus object itself never fade.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Scene.h"
#include "platform/StickInput.h"
#include "platform/render/Renderer.h"

namespace fp {

class Camera;
class Canvas;
class UiButton;
class ParticleSystem;
class RenderList;

class SceneView {
 public:
  // Fills `frame` (its vectors are cleared and reused) for a screen of w by h pixels.
  void Build(Scene& scene, FrameDesc& frame, int w, int h, float dt);
  // The button under a screen point, if any (from the last Build).
  UiButton* ButtonAt(float x, float y) const;
  const CameraDesc& camera() const { return current_; }
  StickOverlay joystick;  // the on-screen stick to draw, from StickInput

 private:
  struct Particle {
    Vec3 p, v;
    float life;
  };
  struct Emitter {
    std::uint64_t id = 0;  // the system's renderId
    std::vector<Particle> particles;
    float carry = 0;
  };

  void ChooseCamera(Scene& scene, float dt);
  void AddLight(const RenderList& list, FrameDesc& frame);
  void AddMeshes(const RenderList& list, FrameDesc& frame);
  void FadeOccluders(Scene& scene, const RenderList& list, FrameDesc& frame, float dt);
  void AddParticles(const RenderList& list, FrameDesc& frame, float dt);
  void Simulate(const ParticleSystem& ps, Emitter& e, float dt);
  void AddUi(const RenderList& list, FrameDesc& frame, int w, int h);
  void AddCanvas(const Canvas& c, FrameDesc& frame, int w, int h);
  void AddJoystick(FrameDesc& frame);

  std::vector<Emitter> emitters_;  // sorted by id, one per listed particle system
  // The meshes drawn faded (fade above 0), by renderId, sorted; and the next frame's list.
  struct Faded {
    std::uint64_t id;
    float fade;
  };
  std::vector<Faded> faded_, nextFaded_;
  std::unordered_map<const Camera*, long> activatedAt_;
  long frame_ = 0;
  const Camera* viewCamera_ = nullptr;
  CameraDesc current_, from_;
  float blend_ = 1;
  struct ButtonRect {
    UiButton* button;
    float x, y, w, h;
  };
  std::vector<ButtonRect> buttons_;
};

}  // namespace fp
