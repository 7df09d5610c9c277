// Turns the scene into what the renderer draws: the chosen camera view, primitives, models (posed
// by their animators), particles,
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
// Layout: every canvas is drawn at the screen's UiLayoutScale (see Ui.h for how the overlay
// keeps inside the screen and clear of the left column, and how its lines wrap). A world label
// fades as it nears a panel of the screen interface (or the held stick) and is gone where one
// covers it, so that signs in the distance never show through the balance or the goal line.
//
// The player stays in sight: a mesh that stands between the main view and the scene's ViewFocus
// (the camera rig's target) fades out, dithered, while it hides it and comes back when it no
// longer does, each over a quarter of a second; meshes of the focus object itself never fade.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Scene.h"
#include "platform/StickInput.h"
#include "platform/render/Pose.h"
#include "platform/render/Renderer.h"

namespace fp {

class Camera;
class Canvas;
class ModelRenderer;
class UiButton;
class UiText;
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

  // Where the last Build put each drawn element of the screen overlay, in pixels: the element's
  // box (a panel when it has an image or a button) and, for each of its lines, the line's box.
  struct ScreenRect {
    const Canvas* canvas;
    float x, y, w, h;
    bool panel;  // the element's box, drawn (image or button); false: a line of its text
  };
  const std::vector<ScreenRect>& screenLayout() const { return layout_; }
  // Width of a line of text at a pixel height, as the renderer will draw it (the game's font,
  // loaded without GL; an estimate when the font file is missing).
  static float MeasureText(std::string_view text, float size);
  // How much of a world label's alpha stays next to the given screen panels: 1 clear of them,
  // falling to 0 within `fade` pixels of one and where one covers the label.
  static float LabelVisibility(float x, float y, float w, float h,
                               const std::vector<ScreenRect>& panels, float fade);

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
  void AddModels(const RenderList& list, FrameDesc& frame);
  //
  void FadeOccluders(Scene& scene, const RenderList& list, FrameDesc& frame, float dt);
  void AddParticles(const RenderList& list, FrameDesc& frame, float dt);
  void Simulate(const ParticleSystem& ps, Emitter& e, float dt);
  void AddUi(const RenderList& list, FrameDesc& frame, int w, int h);
  void AddCanvas(const Canvas& c, FrameDesc& frame, int w, int h);
  void AddJoystick(FrameDesc& frame);
  void FadeWorldLabels(FrameDesc& frame);
  void AddLines(const Canvas& c, const UiText& t, FrameDesc& frame, float x, float y, float& bw,
                float& bh, float& top, UiLayer layer);

  Poser poser_;                    // scratch poses for the skinned models
  std::vector<Emitter> emitters_;  // sorted by id, one per listed particle system
  // The meshes drawn faded (fade above 0), by renderId, sorted; and the next frame's list.
  struct Faded {
    std::uint64_t id;
    float fade;
  };
  std::vector<Faded> faded_, nextFaded_;
  std::vector<Faded> fadedModels_, nextFadedModels_;  // the same for the models
  // The model renderer each of the frame's model draws comes from, in the same order.
  std::vector<const ModelRenderer*> modelSources_;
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
  std::vector<ScreenRect> layout_;
  std::vector<ScreenRect> panels_;  // the drawn screen panels and the held stick
  float scale_ = 1;                 // the frame's UiLayoutScale
};

}  // namespace fp
