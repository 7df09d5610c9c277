#include "platform/SceneView.h"

#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"
#include "platform/PaintView.h"
#include "platform/Random.h"
#include "platform/Ui.h"

namespace fp {

namespace {
constexpr float kBlendSeconds = 0.35f;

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

void SceneView::AddParticles(Scene& scene, FrameDesc& frame, float dt) {
  for (ParticleSystem* ps : scene.FindObjectsOfType<ParticleSystem>()) {
    Emitter& e = emitters_[ps];
    bool snowfall = ps->kind == static_cast<int>(ParticleKind::Snowfall);
    if (ps->isPlaying() && ps->isActiveAndEnabled()) {
      e.carry += ps->rate * dt;
      Vec3 origin = ps->transform().position();
      while (e.carry >= 1 && e.particles.size() < 4000) {
        e.carry -= 1;
        Vec3 a = ps->area;
        Vec3 off{Random::Range(-a.x, a.x) * 0.5f, Random::Range(-a.y, a.y) * 0.5f,
                 Random::Range(-a.z, a.z) * 0.5f};
        Particle p;
        p.p = origin + off;
        p.v = snowfall ? Vec3{Random::Range(-0.3f, 0.3f), -1.5f, Random::Range(-0.3f, 0.3f)}
                       : Vec3{Random::Range(-2.0f, 2.0f), Random::Range(2.0f, 5.0f),
                              Random::Range(-2.0f, 2.0f)};
        p.life = snowfall ? 8.0f : 0.8f;
        e.particles.push_back(p);
      }
    }
    for (auto& p : e.particles) {
      if (!snowfall) p.v.y -= 9.0f * dt;
      p.p += p.v * dt;
      p.life -= dt;
    }
    std::erase_if(e.particles, [](const Particle& p) { return p.life <= 0 || p.p.y < -1; });
    for (auto& p : e.particles)
      frame.particles.push_back({p.p, snowfall ? 0.12f : 0.18f, ps->color});
  }
  // Emitters of destroyed systems.
  for (auto it = emitters_.begin(); it != emitters_.end();) {
    bool alive = false;
    for (ParticleSystem* ps : scene.FindObjectsOfType<ParticleSystem>()) alive |= ps == it->first;
    it = alive ? std::next(it) : emitters_.erase(it);
  }
}

void SceneView::AddUi(Scene& scene, FrameDesc& frame, int w, int h) {
  buttons_.clear();
  for (Canvas* c : scene.FindObjectsOfType<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    float x, y;
    if (c->worldSpace) {
      if (!WorldToScreen(current_, c->transform().position(), w, h, x, y)) continue;
    } else {
      // On the overlay, an element's transform is in screen pixels (y down), added to its anchor.
      Vec3 p = c->transform().position();
      x = c->anchor.x * static_cast<float>(w) + p.x;
      y = c->anchor.y * static_cast<float>(h) + p.y;
    }
    x += c->offset.x;
    y += c->offset.y;
    float bw = c->size.x, bh = c->size.y;
    float left = x - bw / 2, top = y - bh / 2;
    GameObject& o = c->gameObject();
    if (auto* img = o.GetComponent<UiImage>(); img && img->isActiveAndEnabled()) {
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
      if (s.fillMode == UiFill::Radial) s.kind = UiShapeKind::Circle;
      frame.ui.push_back(s);
    }
    if (auto* b = o.GetComponent<UiButton>(); b && b->isActiveAndEnabled()) {
      buttons_.push_back({b, left, top, bw, bh});
      if (!b->interactable)
        frame.ui.push_back({UiShapeKind::Rect, left, top, bw, bh, 8, 4, 1, UiFill::Horizontal,
                            Color{0, 0, 0, 0.35f}});
    }
    if (auto* t = o.GetComponent<UiText>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
      TextItem ti;
      ti.text = t->text;
      ti.size = t->fontSize;
      ti.color = t->color;
      ti.align = TextAlign::Center;
      ti.x = x;
      ti.y = y - t->fontSize * 0.5f;
      frame.texts.push_back(std::move(ti));
    }
  }
  if (joystick.held) {
    float r = joystick.radius;
    frame.ui.push_back({UiShapeKind::Ring, joystick.cx - r, joystick.cy - r, 2 * r, 2 * r, 0, 5, 1,
                        UiFill::Horizontal, Color{1, 1, 1, 0.7f}});
    float dx = joystick.x - joystick.cx, dy = joystick.y - joystick.cy;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len > r) {
      dx *= r / len;
      dy *= r / len;
    }
    float k = r * 0.45f;
    frame.ui.push_back({UiShapeKind::Circle, joystick.cx + dx - k, joystick.cy + dy - k, 2 * k,
                        2 * k, 0, 4, 1, UiFill::Horizontal, Color{1, 1, 1, 0.85f}});
  }
}

void SceneView::Build(Scene& scene, FrameDesc& frame, int w, int h, float dt) {
  frame.items.clear();
  frame.paint.clear();
  frame.particles.clear();
  frame.ui.clear();
  frame.texts.clear();
  ChooseCamera(scene, dt);
  frame.camera = current_;
  if (Light* l = scene.FindObjectOfType<Light>()) {
    frame.light.direction = l->transform().forward();
    frame.light.color = {l->color.r * l->intensity, l->color.g * l->intensity,
                         l->color.b * l->intensity, 1};
    frame.light.ambient = l->ambient;
  }
  for (MeshRenderer* m : scene.FindObjectsOfType<MeshRenderer>()) {
    if (!m->isActiveAndEnabled()) continue;
    DrawItem d;
    d.mesh = static_cast<Primitive>(std::clamp(m->mesh, 0, static_cast<int>(MeshKind::Quad)));
    d.model = m->transform().localToWorld();
    if (!m->blendShapes.empty()) d.model = d.model * BlendScale(m->blendShapes);
    d.color = m->color;
    d.emission = m->emissionColor;
    d.shadow = m->castShadow;
    frame.items.push_back(d);
  }
  AddPaintQuads(scene, frame.paint);
  AddParticles(scene, frame, dt);
  AddUi(scene, frame, w, h);
}

UiButton* SceneView::ButtonAt(float x, float y) const {
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
    if (x >= it->x && x <= it->x + it->w && y >= it->y && y <= it->y + it->h) return it->button;
  return nullptr;
}

}  // namespace fp
