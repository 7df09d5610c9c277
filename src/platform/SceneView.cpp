#include "platform/SceneView.h"

#include <algorithm>
#include <cmath>

#include "platform/Animator.h"
#include "platform/Graphics.h"
#include "platform/Models.h"
#include "platform/PaintView.h"
#include "platform/Random.h"
#include "platform/Ui.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/ModelData.h"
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
    d.id = m.renderId();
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

// Models: the cache parses each file once; a skinned model is posed from the nearest Animator
// above it (the clip of its state, crossfading from the one before), into the frame's joints.
void SceneView::AddModels(const RenderList& list, FrameDesc& frame) {
  const auto& models = list.Of(RenderKind::Model);
  if (frame.models.capacity() < models.size()) frame.models.reserve(models.size());
  if (modelSources_.capacity() < models.size()) modelSources_.reserve(models.size());
  modelSources_.clear();
  for (const RenderComponent* rc : models) {
    const auto& m = static_cast<const ModelRenderer&>(*rc);
    const ModelData* data = m.model.empty() ? nullptr : Models::Load(m.model);
    if (!data) continue;
    modelSources_.push_back(&m);
    ModelDraw d;
    d.model = data;
    d.id = m.renderId();
    if (!m.farModel.empty()) {
      d.far = Models::Load(m.farModel);
      d.farDistance = m.farDistance;
    }
    if (!m.distantModel.empty()) {
      d.distant = Models::Load(m.distantModel);
      d.distantDistance = m.distantDistance;
    }
    if (!m.shadowModel.empty()) d.shadow = Models::Load(m.shadowModel);
    if (!m.distantShadowModel.empty()) d.distantShadow = Models::Load(m.distantShadowModel);
    d.impostorDistance = m.impostorDistance;
    d.matrix = m.transform().localToWorld();
    if (!m.blendShapes.empty()) d.matrix = d.matrix * BlendScale(m.blendShapes);
    d.color = m.color;
    d.emission = m.emissionColor;
    d.castShadow = m.castShadow;
    d.receiveShadow = m.receiveShadow;
    if (data->skinned()) {
      PoseRequest r;
      if (const Animator* a = m.animator()) {
        if (const AnimState* st = a->currentState(); st && !st->clip.empty()) {
          r.clip = data->FindClip(st->clip);
          r.time = a->clipTime();
        }
        if (const AnimState* from = a->fadingState(); from && !from->clip.empty()) {
          r.fromClip = data->FindClip(from->clip);
          r.fromTime = a->fadingTime();
          r.fade = a->fadeWeight();
        }
      }
      std::size_t first = frame.joints.size(), slots = data->joints.size() + 1;
      if (frame.joints.capacity() < first + slots)
        frame.joints.reserve(std::max(frame.joints.capacity() * 2, first + slots));
      frame.joints.resize(first + slots);
      poser_.Pose(*data, r, &frame.joints[first]);
      d.jointFirst = static_cast<int>(first);
    }
    frame.models.push_back(d);
  }
}

// The items come in the mesh list's order (by renderId), and so does the list of faded ones: one
// merge walk pairs them; the models the same way with their own list. Only casters can hide the
// player (not the ground, marks or labels), and nothing of the player's own.
void SceneView::FadeOccluders(Scene& scene, const RenderList& list, FrameDesc& frame, float dt) {
  const ViewFocus& focus = scene.System<ViewFocus>();
  const Transform* target = focus.target.get();
  FocusView view;
  view.eye = current_.position;
  if (target) view.focus = target->position();
  view.height = focus.height;
  auto owned = [&](const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
      if (p == target) return true;
    return false;
  };
  // One walk: `hides(i)` says whether thing i hides the focus now, `apply(i, fade)` draws it so.
  auto walk = [&](std::vector<Faded>& faded, std::vector<Faded>& next, std::size_t n, auto id,
                  auto hides, auto apply) {
    if (next.capacity() < 256) next.reserve(256);
    if (faded.capacity() < 256) faded.reserve(256);
    next.clear();
    std::size_t f = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t key = id(i);
      while (f < faded.size() && faded[f].id < key) ++f;
      float fade = f < faded.size() && faded[f].id == key ? faded[f].fade : 0.0f;
      const bool hiding = target && hides(i);
      if (!hiding && fade <= 0) continue;
      fade = StepFade(fade, hiding, dt);
      apply(i, fade);
      if (fade > 0 && next.size() < next.capacity()) next.push_back({key, fade});
    }
    std::swap(faded, next);
  };
  const auto& meshes = list.Of(RenderKind::Mesh);
  walk(
      faded_, nextFaded_, std::min(meshes.size(), frame.items.size()),
      [&](std::size_t i) { return meshes[i]->renderId(); },
      [&](std::size_t i) {
        const DrawItem& d = frame.items[i];
        return d.shadow && d.color.a >= 1.0f && !owned(meshes[i]->transform()) &&
               HidesFocus(WorldBounds(d.mesh, d.model), view);
      },
      [&](std::size_t i, float fade) { frame.items[i].fade = fade; });
  walk(
      fadedModels_, nextFadedModels_, std::min(modelSources_.size(), frame.models.size()),
      [&](std::size_t i) { return modelSources_[i]->renderId(); },
      [&](std::size_t i) {
        const ModelDraw& d = frame.models[i];
        return d.castShadow && d.color.a >= 1.0f && !owned(modelSources_[i]->transform()) &&
               HidesFocus(WorldBounds(d.model->boundsMin, d.model->boundsMax, d.matrix), view);
      },
      // A model's fade counts what is left drawn.
      [&](std::size_t i, float fade) { frame.models[i].fade = 1.0f - fade; });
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
  layout_.clear();
  scale_ = UiLayoutScale(w, h, Screen::pixelDensity());
  const auto& canvases = list.Of(RenderKind::Canvas);
  // Room for every canvas's shapes and lines (two when wrapped), the stick and the overlay.
  if (frame.ui.capacity() < canvases.size() * 2 + 16) frame.ui.reserve(canvases.size() * 2 + 16);
  if (frame.texts.capacity() < canvases.size() * 2 + 8)
    frame.texts.reserve(canvases.size() * 2 + 8);
  if (buttons_.capacity() < canvases.size()) buttons_.reserve(canvases.size());
  if (layout_.capacity() < canvases.size() * 3) layout_.reserve(canvases.size() * 3);
  if (panels_.capacity() < canvases.size() + 1) panels_.reserve(canvases.size() + 1);
  for (const RenderComponent* rc : canvases)
    AddCanvas(static_cast<const Canvas&>(*rc), frame, w, h);
  AddJoystick(frame);
  FadeWorldLabels(frame);
}

float SceneView::MeasureText(std::string_view text, float size) {
  static const FontAtlas* font = [] {
    static FontAtlas f;
    f.Load(Renderer::kDefaultFont);
    return &f;
  }();
  if (font->Loaded()) return font->Measure(text, size);
  return static_cast<float>(text.size()) * size * 0.62f;
}

float SceneView::LabelVisibility(float x, float y, float w, float h,
                                 const std::vector<ScreenRect>& panels, float fade) {
  float keep = 1;
  for (const ScreenRect& p : panels) {
    // The gap between the two boxes along the axis where they are furthest apart; below zero
    // they overlap.
    const float gx = std::max(p.x - (x + w), x - (p.x + p.w));
    const float gy = std::max(p.y - (y + h), y - (p.y + p.h));
    const float gap = std::max(gx, gy);
    keep = std::min(keep, fade > 0 ? std::clamp(gap / fade, 0.0f, 1.0f) : (gap > 0 ? 1.0f : 0.0f));
    if (keep <= 0) break;
  }
  return keep;
}

// A line wider than its element is split at the space that best balances the two halves; if
// the wider half still does not fit, both shrink. Two lines grow the element downwards.
void SceneView::AddLines(const Canvas& c, const UiText& t, FrameDesc& frame, float x, float y,
                         float& bw, float& bh, float& top, UiLayer layer) {
  const std::string_view text = t.text;
  float size = t.fontSize * scale_;
  const bool screen = layer == UiLayer::Screen;
  const bool panel = c.image() && c.image()->isActiveAndEnabled();
  const float room = std::max(1.0f, bw - (panel ? size : 0.0f));
  std::size_t split = std::string_view::npos;
  if (screen) {
    const float whole = MeasureText(text, size);
    if (whole > room) {
      float best = whole;
      for (std::size_t i = text.find(' '); i != std::string_view::npos; i = text.find(' ', i + 1)) {
        const float wider =
            std::max(MeasureText(text.substr(0, i), size), MeasureText(text.substr(i + 1), size));
        if (wider < best) {
          best = wider;
          split = i;
        }
      }
      if (best > room) size *= room / best;
    }
  }
  const int lines = split == std::string_view::npos ? 1 : 2;
  const float lineH = size * 1.15f;
  if (lines == 2 && bh < 2 * lineH + size * 0.4f) {
    bh = 2 * lineH + size * 0.4f;
    y = top + bh / 2;
  }
  for (int k = 0; k < lines; ++k) {
    const std::string_view part = lines == 1 ? text
                                  : k == 0   ? text.substr(0, split)
                                             : text.substr(split + 1);
    TextItem& ti = frame.AddText();
    ti.text.assign(part.data(), part.size());  // into last frame's string: no allocation
    ti.size = size;
    ti.color = t.color;
    ti.align = TextAlign::Center;
    ti.x = x;
    ti.y = y - size * 0.5f + (lines == 1 ? 0.0f : (k == 0 ? -0.5f : 0.5f) * lineH);
    ti.layer = layer;
    // Floating labels are read against the world, white snow included: give them a shadow.
    if (!screen) ti.shadow = kLabelShadow;
    if (screen) {
      const float lw = MeasureText(part, size);
      layout_.push_back({&c, x - lw / 2, ti.y, lw, size, false});
    }
  }
  top = y - bh / 2;
}

void SceneView::AddCanvas(const Canvas& c, FrameDesc& frame, int w, int h) {
  const float s = scale_;
  float x, y;
  float bw = c.size.x * s, bh = c.size.y * s;
  if (c.worldSpace) {
    if (!WorldToScreen(current_, c.transform().position(), w, h, x, y)) return;
    x += c.offset.x * s;
    y += c.offset.y * s;
  } else {
    // On the overlay, an element's transform is in authored pixels (y down), added to its
    // anchor; it keeps inside the screen and clear of the left column it is told to leave.
    Vec3 p = c.transform().position();
    x = c.anchor.x * static_cast<float>(w) + (p.x + c.offset.x) * s;
    y = c.anchor.y * static_cast<float>(h) + (p.y + c.offset.y) * s;
    const float edge = 6 * s;
    const float lo = std::max(edge, c.clearLeft * s), hi = static_cast<float>(w) - edge;
    if (bw > hi - lo) bw = std::max(0.0f, hi - lo);
    if (x - bw / 2 < lo) x = lo + bw / 2;
    if (x + bw / 2 > hi) x = hi - bw / 2;
  }
  float top = y - bh / 2;
  UiLayer layer = c.worldSpace ? UiLayer::World : UiLayer::Screen;
  if (const UiText* t = c.text(); t && t->isActiveAndEnabled() && !t->text.empty())
    AddLines(c, *t, frame, x, y, bw, bh, top, layer);
  y = top + bh / 2;
  float left = x - bw / 2;
  bool drawn = false;
  if (const UiImage* img = c.image(); img && img->isActiveAndEnabled()) {
    UiShape u;
    u.kind = UiShapeKind::Rect;
    u.x = left;
    u.y = top;
    u.w = bw;
    u.h = bh;
    u.radius = std::min(bw, bh) * 0.25f;
    u.fill = img->fillAmount();
    u.fillMode = img->fillMethod == static_cast<int>(FillMethod::Radial) ? UiFill::Radial
                                                                         : UiFill::Horizontal;
    u.color = img->color;
    u.layer = layer;
    if (u.fillMode == UiFill::Radial) u.kind = UiShapeKind::Circle;
    frame.ui.push_back(u);
    drawn = true;
  }
  if (UiButton* b = c.button(); b && b->isActiveAndEnabled()) {
    buttons_.push_back({b, left, top, bw, bh});
    if (!b->interactable)
      frame.ui.push_back({UiShapeKind::Rect, left, top, bw, bh, 8, 4, 1, UiFill::Horizontal,
                          Color{0, 0, 0, 0.35f}, layer});
    drawn = true;
  }
  if (drawn && layer == UiLayer::Screen) layout_.push_back({&c, left, top, bw, bh, true});
}

// World labels and bars that come near a panel of the screen interface fade out over a few
// pixels, and are gone where a panel covers them.
void SceneView::FadeWorldLabels(FrameDesc& frame) {
  panels_.clear();
  for (const ScreenRect& r : layout_)
    if (r.panel) panels_.push_back(r);
  if (joystick.held) {
    const float r = joystick.radius + kStickOutline;
    panels_.push_back({nullptr, joystick.cx - r, joystick.cy - r, 2 * r, 2 * r, true});
  }
  if (panels_.empty()) return;
  const float fade = 16 * scale_;
  for (UiShape& u : frame.ui) {
    if (u.layer != UiLayer::World) continue;
    u.color.a *= LabelVisibility(u.x, u.y, u.w, u.h, panels_, fade);
  }
  for (TextItem& t : frame.texts) {
    if (t.layer != UiLayer::World || t.world) continue;
    const float tw = MeasureText(t.text, t.size);
    const float left = t.align == TextAlign::Center ? t.x - tw / 2 : t.x;
    const float keep = LabelVisibility(left, t.y, tw, t.size, panels_, fade);
    t.color.a *= keep;
    t.shadow.a *= keep;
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
  AddModels(list, frame);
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
