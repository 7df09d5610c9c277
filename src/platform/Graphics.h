// What the renderer draws: cameras, primitive meshes with colour properties, the light,
// particle effects. These components are plain data in headless runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color.h"

namespace fp {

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
// (resizes included); headless runs keep the window's default size, 1280 x 720.
struct Screen {
  static int width();
  static int height();
  static void SetSize(int w, int h);
};

enum class MeshKind { Box = 0, Sphere, Cylinder, Capsule, Cone, Plane, Quad };

// A low-poly primitive with the colour properties behaviours animate: "_BaseColor",
// "_SpecColor", "_EmissionColor". `materials` lists alternative base colours that a material
// swap picks from.
class MeshRenderer : public Component {
 public:
  int mesh = static_cast<int>(MeshKind::Box);
  Color color{0.8f, 0.8f, 0.8f, 1};
  Color specColor{0, 0, 0, 1};
  Color emissionColor{0, 0, 0, 1};
  bool castShadow = true;
  // Blend-shape weights (0..100, more allowed): 0 stretches the mesh up by that share of its
  // height, 1 and 2 widen it along x and z.
  std::vector<float> blendShapes;
  std::vector<Color> materials;  // base colours a material swap picks from

  // Swaps in material `index` of `materials` as the base colour; false (and no change) when
  // there is no such material.
  bool SwapMaterial(int index);

  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color c);
};

class Light : public Component {
 public:
  Color color{1, 0.98f, 0.92f, 1};
  Color ambient{0.45f, 0.5f, 0.6f, 1};
  float intensity = 1.0f;
};

enum class ParticleKind { SnowSpray = 0, Snowfall = 1, Sparkle = 2 };

class ParticleSystem : public Component {
 public:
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
  void OnAttach() override {
    if (playOnAwake) Play();
  }

 private:
  bool playing_ = false;
  long plays_ = 0;
};

}  // namespace fp
