#include "platform/SceneView.h"

#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"
#include "platform/PaintView.h"
#include "platform/Random.h"
#include "platform/Ui.h"
#include "platform/render/Occluder.h"

namespace fp {

namespace {
constexpr float kBlendSeconds = 0.35f;
// The dark lines that edge the stick's ring and knob (pixels wide, colour).
constexpr float kStickOutline = 2.0f;
constexpr Color kStickShade{0.05f, 0.08f, 0.15f, 0.6f};
// The shadow under floating labels.
constexpr Color kLabelShadow{0.05f, 0.08f, 0.15f, 0.75f};

// Primitives carry three blend shapes: weight 0 (0..100, more allowed) stretches the mesh up by
// that share of its height, weights 1 and 2 widen it along x and z. A snow heap grows with them.
Mat4 BlendScale(const std::vector<float>& w) {
  auto factor = [&](std::size_t i) {
    float v = i < w.size() && std::isfinite(w[i]) ? w[i] : 0.0f;
    return std::clamp(1.0f + v / 100.0f, 0.0f, 10.0f);
  };
  return Mat4::TRS({}, Quat::Identity(), {factor(1), factor(0), factor(2)});
}

CameraDesc Describe(const Camera& c) {
  CameraDesc d;
  d.position = c.transform().position();
  d.rotation = c.transform().rotation();
  d.fovY = c.fieldOfView;
  d.zNear = c.nearClip;
  d.zFar = c.farClip;
  return d;
}
}  // namespace

void SceneView::ChooseCamera(Scene& scene, float dt) {
  ++frame_;
  const Camera* best = nullptr;
  long bestAt = -1;
  const Camera* main = nullptr;
  for (Camera* c : Camera::all(scene)) {
    if (!c->isActiveAndEnabled()) continue;
    auto it = activatedAt_.find(c);
    if (it == activatedAt_.end()) it = activatedAt_.emplace(c, frame_).first;
    if (c->gameObject().CompareTag("MainCamera")) {
      main = c;
      continue;
    }
    if (it->second > bestAt) {
      best = c;
      bestAt = it->second;
    }
  }
  // Forget cameras that are no longer active, so that they count as new when they come back.
  for (auto it = activatedAt_.begin(); it != activatedAt_.end();) {
    bool alive = false;
    for (Camera* c : Camera::all(scene))
      if (c == it->first && c->isActiveAndEnabled()) alive = true;
    it = alive ? std::next(it) : activatedAt_.erase(it);
  }
  const Camera* chosen = best ? best : main;
  if (!chosen) return;
  CameraDesc target = Describe(*chosen);
  if (chosen != viewCamera_) {
    from_ = viewCamera_ ? current_ : target;
    blend_ = viewCamera_ ? 0 : 1;
    viewCamera_ = chosen;
  }
  blend_ = std::min(1.0f, blend_ + (kBlendSeconds > 0 ? dt / kBlendSeconds : 1));
  float t = Evaluate(Ease::InOutSine, blend_);
  current_ = target;
  current_.position = Lerp(from_.position, target.position, t);
  current_.rotation = Slerp(from_.rotation, target.rotation, t);
  current_.fovY = from_.fovY + (target.fovY - from_.fovY) * t;
}

void SceneView::AddLight(const RenderList& list, FrameDesc& frame) {
  const auto& lights = list.Of(RenderKind::Light);
  if (lights.empty()) return;
  const auto& l = static_cast<const Light&>(*lights.front());
  frame.light.direction = l.transform().forward();
  frame.light.color = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity,
                       1};
  frame.light.ambient = l.ambient;
  frame.light.ground = l.groundColor;
  frame.light.contact = l.contactShade;
  frame.light.shadowDistance = l.shadowDistance;
  frame.sky.show = l.sky;
  frame.sky.zenith = l.skyColor;
  frame.sky.horizon = l.horizonColor;
  frame.sky.glow = l.color;
  frame.sky.fogStart = l.fogStart;
  frame.sky.fogEnd = l.fogEnd;
}

void SceneView::AddMeshes(const RenderList& list, FrameDesc& frame) {
  const auto& meshes = list.Of(RenderKind::Mesh);
  if (frame.items.capacity() < meshes.size()) frame.items.reserve(meshes.size());
  for (const RenderComponent* rc : meshes) {
    const auto& m = static_cast<const MeshRenderer&>(*rc);
    DrawItem d;
    d.mesh = static_cast<Primitive>(std::clamp(m.mesh, 0, static_cast<int>(MeshKind::Quad)));
    d.model = m.transform().localToWorld();
    if (!m.blendShapes.empty()) d.model = d.model * BlendScale(m.blendShapes);
    d.color = m.color;
    d.emission = m.emissionColor;
    d.shadow = m.castShadow;
    d.pattern = m.pattern;
    frame.items.push_back(d);
  }
}

// The items come in the mesh list's order (by renderId), and so does the list of faded ones: one
// merge walk pairs them. Only casters can hide the player (not the ground, marks or labels).
void SceneView::FadeOccluders(Scene& scene, const RenderList& list, FrameDesc& frame, float dt) {
  const auto& meshes = list.Of(RenderKind::Mesh);
  const ViewFocus& focus = scene.System<ViewFocus>();
  const Transform* target = focus.target.get();
  if (nextFaded_.capacity() < 256) nextFaded_.reserve(256);
  if (faded_.capacity() < 256) faded_.reserve(256);
  nextFaded_.clear();
  FocusView view;
  view.eye = current_.position;
  if (target) view.focus = target->position();
  view.height = focus.height;
  std::size_t f = 0;
  for (std::size_t i = 0; i < meshes.size() && i < frame.items.size(); ++i) {
    const std::uint64_t id = meshes[i]->renderId();
    while (f < faded_.size() && faded_[f].id < id) ++f;
    float fade = f < faded_.size() && faded_[f].id == id ? faded_[f].fade : 0.0f;
    DrawItem& d = frame.items[i];
    bool hiding = false;
    if (target && d.shadow && d.color.a >= 1.0f) {
      bool own = false;
      for (const Transform* t = &meshes[i]->transform(); t && !own; t = t->parent())
        own = t == target;
      hiding = !own && HidesFocus(WorldBounds(d.mesh, d.model), view);
    }
    if (!hiding && fade <= 0) continue;
    fade = StepFade(fade, hiding, dt);
    d.fade = fade;
    if (fade > 0 && nextFaded_.size() < nextFaded_.capacity()) nextFaded_.push_back({id, fade});
  }
  std::swap(faded_, nextFaded_);
}

// Emitters live beside the systems, matched by id in one merge walk over both sorted lists: a
// system seen for the first time gets a fresh emitter, a system no longer listed loses its own.
void SceneView::AddParticles(const RenderList& list, FrameDesc& frame, float dt) {
  const auto& systems = list.Of(RenderKind::Particles);
  std::size_t e = 0, reserved = 0;
  for (const RenderComponent* rc : systems) {
    std::uint64_t id = rc->renderId();
    while (e < emitters_.size() && emitters_[e].id < id)
      emitters_.erase(emitters_.begin() + static_cast<std::ptrdiff_t>(e));
    if (e == emitters_.size() || emitters_[e].id != id) {
      Emitter fresh;
      fresh.id = id;
      emitters_.insert(emitters_.begin() + static_cast<std::ptrdiff_t>(e), std::move(fresh));
    }
    Simulate(static_cast<const ParticleSystem&>(*rc), emitters_[e], dt);
    reserved += emitters_[e].particles.capacity();
    ++e;
  }
  emitters_.erase(emitters_.begin() + static_cast<std::ptrdiff_t>(e), emitters_.end());
  if (frame.particles.capacity() < reserved) frame.particles.reserve(reserved);
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const auto& ps = static_cast<const ParticleSystem&>(*systems[i]);
    bool snowfall = ps.kind == static_cast<int>(ParticleKind::Snowfall);
    for (const Particle& p : emitters_[i].particles)
      frame.particles.push_back({p.p, snowfall ? 0.12f : 0.18f, ps.color});
  }
}

void SceneView::Simulate(const ParticleSystem& ps, Emitter& e, float dt) {
  constexpr std::size_t kMaxParticles = 4000;
  bool snowfall = ps.kind == static_cast<int>(ParticleKind::Snowfall);
  float life = snowfall ? 8.0f : 0.8f;
  // Room for a whole lifetime of emission up front, so a filling system never regrows.
  if (std::isfinite(ps.rate) && ps.rate > 0) {
    float want = std::min(static_cast<float>(kMaxParticles), std::ceil(ps.rate * life) + 8);
    if (e.particles.capacity() < static_cast<std::size_t>(want))
      e.particles.reserve(static_cast<std::size_t>(want));
  }
  if (ps.isPlaying() && ps.isActiveAndEnabled()) {
    e.carry += ps.rate * dt;
    Vec3 origin = ps.transform().position();
    while (e.carry >= 1 && e.particles.size() < kMaxParticles) {
      e.carry -= 1;
      Vec3 a = ps.area;
      Vec3 off{Random::Range(-a.x, a.x) * 0.5f, Random::Range(-a.y, a.y) * 0.5f,
               Random::Range(-a.z, a.z) * 0.5f};
      Particle p;
      p.p = origin + off;
      p.v = snowfall ? Vec3{Random::Range(-0.3f, 0.3f), -1.5f, Random::Range(-0.3f, 0.3f)}
                     : Vec3{Random::Range(-2.0f, 2.0f), Random::Range(2.0f, 5.0f),
                            Random::Range(-2.0f, 2.0f)};
      p.life = life;
      e.particles.push_back(p);
    }
  }
  for (auto& p : e.particles) {
    if (!snowfall) p.v.y -= 9.0f * dt;
    p.p += p.v * dt;
    p.life -= dt;
  }
  std::erase_if(e.particles, [](const Particle& p) { return p.life <= 0 || p.p.y < -1; });
}

void SceneView::AddUi(const RenderList& list, FrameDesc& frame, int w, int h) {
  buttons_.clear();
  const auto& canvases = list.Of(RenderKind::Canvas);
  // Room for every canvas's shapes and line, the stick and the window's overlay.
  if (frame.ui.capacity() < canvases.size() * 2 + 16) frame.ui.reserve(canvases.size() * 2 + 16);
  if (frame.texts.capacity() < canvases.size() + 8) frame.texts.reserve(canvases.size() + 8);
  if (buttons_.capacity() < canvases.size()) buttons_.reserve(canvases.size());
  for (const RenderComponent* rc : canvases)
    AddCanvas(static_cast<const Canvas&>(*rc), frame, w, h);
  AddJoystick(frame);
}

void SceneView::AddCanvas(const Canvas& c, FrameDesc& frame, int w, int h) {
  float x, y;
  if (c.worldSpace) {
    if (!WorldToScreen(current_, c.transform().position(), w, h, x, y)) return;
  } else {
    // On the overlay, an element's transform is in screen pixels (y down), added to its anchor.
    Vec3 p = c.transform().position();
    x = c.anchor.x * static_cast<float>(w) + p.x;
    y = c.anchor.y * static_cast<float>(h) + p.y;
  }
  x += c.offset.x;
  y += c.offset.y;
  float bw = c.size.x, bh = c.size.y;
  float left = x - bw / 2, top = y - bh / 2;
  UiLayer layer = c.worldSpace ? UiLayer::World : UiLayer::Screen;
  if (const UiImage* img = c.image(); img && img->isActiveAndEnabled()) {
    UiShape s;
    s.kind = UiShapeKind::Rect;
    s.x = left;
    s.y = top;
    s.w = bw;
    s.h = bh;
    s.radius = std::min(bw, bh) * 0.25f;
    s.fill = img->fillAmount();
    s.fillMode = img->fillMethod == static_cast<int>(FillMethod::Radial) ? UiFill::Radial
                                                                         : UiFill::Horizontal;
    s.color = img->color;
    s.layer = layer;
    if (s.fillMode == UiFill::Radial) s.kind = UiShapeKind::Circle;
    frame.ui.push_back(s);
  }
  if (UiButton* b = c.button(); b && b->isActiveAndEnabled()) {
    buttons_.push_back({b, left, top, bw, bh});
    if (!b->interactable)
      frame.ui.push_back({UiShapeKind::Rect, left, top, bw, bh, 8, 4, 1, UiFill::Horizontal,
                          Color{0, 0, 0, 0.35f}, layer});
  }
  if (const UiText* t = c.text(); t && t->isActiveAndEnabled() && !t->text.empty()) {
    TextItem& ti = frame.AddText();
    ti.text = t->text;  // into last frame's string: no allocation while the label fits
    ti.size = t->fontSize;
    ti.color = t->color;
    ti.align = TextAlign::Center;
    ti.x = x;
    ti.y = y - t->fontSize * 0.5f;
    ti.layer = layer;
    // Floating labels are read against the world, white snow included: give them a shadow.
    if (c.worldSpace) ti.shadow = kLabelShadow;
  }
}

// The on-screen stick: a white ring and knob, each edged with thin dark lines so that it reads on
// snow as well as on roads.
void SceneView::AddJoystick(FrameDesc& frame) {
  if (!joystick.held) return;
  const float r = joystick.radius, band = 5, o = kStickOutline;
  auto ring = [&](float cx, float cy, float radius, float thickness, Color c) {
    frame.ui.push_back({UiShapeKind::Ring, cx - radius, cy - radius, 2 * radius, 2 * radius, 0,
                        thickness, 1, UiFill::Horizontal, c});
  };
  ring(joystick.cx, joystick.cy, r, band, Color{1, 1, 1, 0.7f});
  ring(joystick.cx, joystick.cy, r + o, o, kStickShade);
  ring(joystick.cx, joystick.cy, r - band, o, kStickShade);
  float dx = joystick.x - joystick.cx, dy = joystick.y - joystick.cy;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len > r) {
    dx *= r / len;
    dy *= r / len;
  }
  float k = r * 0.45f;
  float kx = joystick.cx + dx, ky = joystick.cy + dy;
  frame.ui.push_back({UiShapeKind::Circle, kx - k, ky - k, 2 * k, 2 * k, 0, 4, 1,
                      UiFill::Horizontal, Color{1, 1, 1, 0.85f}});
  ring(kx, ky, k + o, o, kStickShade);
}

void SceneView::Build(Scene& scene, FrameDesc& frame, int w, int h, float dt) {
  frame.Clear();
  ChooseCamera(scene, dt);
  frame.camera = current_;
  const RenderList& list = scene.System<RenderList>();
  AddLight(list, frame);
  AddMeshes(list, frame);
  FadeOccluders(scene, list, frame, dt);
  AddPaintQuads(scene, frame.paint);
  AddParticles(list, frame, dt);
  AddUi(list, frame, w, h);
}

UiButton* SceneView::ButtonAt(float x, float y) const {
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
    if (x >= it->x && x <= it->x + it->w && y >= it->y && y <= it->y + it->h) return it->button;
  return nullptr;
}

}  // namespace fp
