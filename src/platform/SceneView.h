// Turns the scene into what the renderer draws: the chosen camera view, primitives, particles,
// and the UI (labels, fill images, buttons, the on-screen joystick, overlays).
//
// View choice: the main camera (tagged "MainCamera") is the default view; any other active
// camera takes over the screen while it is active, the one activated last winning, with a short
// blend on every switch.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/Scene.h"
#include "platform/StickInput.h"
#include "platform/render/Renderer.h"

namespace fp {

class Camera;
class UiButton;
class ParticleSystem;

class SceneView {
 public:
  // Fills `frame` (its vectors are cleared and reused) for a screen of w by h pixels.
  void Build(Scene& scene, FrameDesc& frame, int w, int h, float dt);
  // The button under a screen point, if any (from the last Build).
  UiButton* ButtonAt(float x, float y) const;
  const CameraDesc& camera() const { return current_; }
  StickOverlay joystick;  // the on-screen stick to draw, from StickInput

 private:
  void ChooseCamera(Scene& scene, float dt);
  void AddParticles(Scene& scene, FrameDesc& frame, float dt);
  void AddUi(Scene& scene, FrameDesc& frame, int w, int h);

  struct Particle {
    Vec3 p, v;
    float life;
  };
  struct Emitter {
    std::vector<Particle> particles;
    float carry = 0;
  };
  std::unordered_map<const ParticleSystem*, Emitter> emitters_;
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
