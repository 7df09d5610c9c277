#include "platform/render/DrawList.h"

#include "platform/render/ModelData.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace fp {
namespace {

float Clamp01(float v) {
  return v > 0 ? (v < 1 ? v : 1) : 0;
}  // NaN becomes 0

// Bounding sphere of each primitive in its own space: centre height and radius.
struct Bound {
  float cy, radius;
};
constexpr Bound kBounds[kPrimitiveCount] = {{0, 0.867f},    {0, 0.5f},   {0, 1.119f}, {0, 1.0f},
                                            {0.5f, 0.708f}, {0, 7.072f}, {0, 0.708f}};

// The six planes of the view frustum (a x + b y + c z + d >= 0 inside), from the matrix rows.
struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int sgn = 0; sgn < 2; ++sgn) {
        float* q = p[i * 2 + sgn];
        float len = 0;
        for (int c = 0; c < 4; ++c) q[c] = vp.at(3, c) + (sgn ? -vp.at(i, c) : vp.at(i, c));
        len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (len > 0)
          for (float& v : std::span<float, 4>(q, 4)) v /= len;
      }
  }
  bool SphereVisible(Vec3 c, float r) const {
    for (const auto& q : p)
      if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
    return true;
  }
};

// Contact blobs go under casters smaller across than this, standing lower than this.
constexpr float kContactRadius = 1.2f, kContactHeight = 3.0f;

constexpr DrawPass kMeshPassOf[] = {DrawPass::OpaqueMeshes, DrawPass::MirroredMeshes,
                                    DrawPass::BlendedMeshes, DrawPass::BlendedMirroredMeshes};

// Grows `v` to hold `n` without shrinking it, so a list reserved once stays put.
void Reserve(std::vector<float>& v, std::size_t n) {
  if (v.capacity() < n) v.reserve(n);
}

// True when the unit square (x and z from -0.5 to 0.5 at y = 0) taken through `mvp` lies wholly
// outside one plane of the view volume.
bool QuadOutside(const Mat4& mvp) {
  float c[4][4];
  const float xz[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 4; ++r)
      c[k][r] = mvp.at(r, 0) * xz[k][0] + mvp.at(r, 2) * xz[k][1] + mvp.at(r, 3);
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      bool all = true;
      for (auto& p : c) all = all && static_cast<float>(sign) * p[axis] > p[3];
      if (all) return true;
    }
  return false;
}

}  // namespace

void DrawList::Clear() {
  batches.clear();
  shadowed = false;
  meshInstances.clear();
  casterInstances.clear();
  stillCasterFloats = 0;
  movingCasterSpheres.clear();
  shadows.clear();
  particles.clear();
  uiShapes.clear();
  textVertices.clear();
  stats = {};
}

void FramePlanner::Plan(const FrameDesc& frame, int width, int height, const FontAtlas* font,
                        DrawList& out) {
  out.Clear();
  if (width <= 0 || height <= 0) return;
  font_ = font && font->Loaded() ? font : nullptr;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  out.viewProj = ViewProjection(frame.camera, aspect);
  ReserveLike(frame, out);
  FitShadowMap(frame, aspect, out);
  QueueMeshes(frame, out);
  SortQueues();
  AddCasterBatches(out);
  AddMeshBatches(0, out);
  AddMeshBatches(1, out);
  AddModelBatch(frame, out);
  AddSkyBatch(frame, out);
  AddPaintBatches(frame, out);
  AddShadowBatch(out);
  AddMeshBatches(2, out);
  AddMeshBatches(3, out);
  AddParticleBatch(frame, out);
  for (int l = 0; l < static_cast<int>(UiLayer::Count); ++l)
    AddLayer(frame, static_cast<UiLayer>(l), width, height, out);
}

// The plan's lists follow the frame's capacity, not its size: a frame that grows within what its
// builder reserved needs no new storage here either.
void FramePlanner::ReserveLike(const FrameDesc& frame, DrawList& out) {
  Reserve(out.meshInstances, frame.items.capacity() * kMeshInstanceFloats);
  Reserve(out.casterInstances, frame.items.capacity() * kCasterFloats);
  Reserve(out.movingCasterSpheres, frame.items.capacity() * 4);
  Reserve(out.shadows, (frame.items.capacity() + frame.models.capacity()) * kShadowFloats);
  Reserve(out.particles, frame.particles.capacity() * kParticleFloats);
  Reserve(out.uiShapes, frame.ui.capacity() * kUiFloats);
  if (out.batches.capacity() < 64) out.batches.reserve(64);
  stillness_.Reserve(frame.items.capacity());
  if (placed_.capacity() < frame.texts.capacity()) placed_.reserve(frame.texts.capacity());
}

void FramePlanner::FitShadowMap(const FrameDesc& frame, float aspect, DrawList& out) {
  if (frame.light.shadowDistance <= 0) return;
  out.shadowed = true;
  // Moved in strides, so that the still casters' layer is kept while the camera follows.
  out.shadow = FitShadow(frame.camera, aspect, frame.light.direction, frame.light.shadowDistance,
                         kShadowMapSize, 120.0f, kShadowStep);
}

// Sorts the items into one queue per mesh kind and pass, culling what lies wholly outside the
// view (llvmpipe pays for every vertex). Casters go to the shadow map's queues when they reach
// into the map, on screen or not; small ones standing on the ground also get a soft contact
// blob, which reads better under feet and small props than the map's few texels do.
void FramePlanner::QueueMeshes(const FrameDesc& frame, DrawList& out) {
  for (auto& kind : queues_)
    for (auto& pass : kind) pass.clear();
  for (auto& kind : casters_) kind.clear();
  for (auto& kind : movingCasters_) kind.clear();
  const Frustum frustum(out.viewProj);
  const Frustum light(out.shadow.viewProj);
  const Vec3 viewDir = frame.camera.rotation.Normalized().Rotate({0, 0, 1});
  for (const DrawItem& it : frame.items) {
    auto k = static_cast<std::size_t>(it.mesh);
    if (k >= static_cast<std::size_t>(kPrimitiveCount)) continue;
    Vec3 p = it.model.Column(3);
    Vec3 c0 = it.model.Column(0), c1 = it.model.Column(1), c2 = it.model.Column(2);
    float scale = std::max({c0.Length(), c1.Length(), c2.Length()});
    Vec3 centre = p + c1 * kBounds[k].cy;
    if (it.shadow) {
      // Every still caster goes to the still layer, wherever the map lies (so that the map
      // moving on does not change that layer); the others when they reach into the map.
      if (out.shadowed && it.color.a >= 1.0f) {
        if (stillness_.Frames(it.id, it.model) >= kStillFrames)
          casters_[k].push_back(&it);
        else if (const float r = kBounds[k].radius * scale; light.SphereVisible(centre, r)) {
          movingCasters_[k].push_back(&it);
          out.movingCasterSpheres.insert(out.movingCasterSpheres.end(),
                                         {centre.x, centre.y, centre.z, r});
        }
      }
      float extent = it.mesh == Primitive::Plane ? 5.0f : 0.5f;
      float r = extent * std::max(c0.Length(), c2.Length()) * 1.15f;
      float h = p.y - frame.groundY;
      if (h >= -0.5f && h < kContactHeight && r > 0 && r < kContactRadius) {
        // Fainter as things rise, so a jumping player still reads as grounded.
        float strength = 0.3f * std::clamp(1.0f - h / kContactHeight, 0.3f, 1.0f);
        out.shadows.insert(out.shadows.end(), {p.x, p.z, r, strength});
      }
    }
    if (!frustum.SphereVisible(centre, kBounds[k].radius * scale)) continue;
    std::size_t pass = (it.color.a < 1.0f ? 2 : 0) + (Dot(c0, Cross(c1, c2)) < 0 ? 1 : 0);
    const uint8_t look =
        it.fade > 0
            ? kFadedLook
            : static_cast<uint8_t>(it.pattern > 0 && it.pattern < kFadedLook ? it.pattern : 0);
    queues_[k][pass].push_back({&it, Dot(centre - frame.camera.position, viewDir), look});
  }
  stillness_.EndFrame();
}

// One depth-only batch per mesh kind that casts, still ones first.
void FramePlanner::AddCasterBatches(DrawList& out) {
  AddCasterBatches(casters_, DrawPass::ShadowCasters, out);
  out.stillCasterFloats = out.casterInstances.size();
  AddCasterBatches(movingCasters_, DrawPass::MovingShadowCasters, out);
}

void FramePlanner::AddCasterBatches(const std::vector<const DrawItem*> (&casters)[kPrimitiveCount],
                                    DrawPass pass, DrawList& out) {
  for (int k = 0; k < kPrimitiveCount; ++k) {
    const auto& queue = casters[k];
    if (queue.empty()) continue;
    DrawBatch b;
    b.pass = pass;
    b.mesh = static_cast<Primitive>(k);
    b.first = out.casterInstances.size() / kCasterFloats;
    b.count = queue.size();
    for (const DrawItem* it : queue)
      out.casterInstances.insert(out.casterInstances.end(), it->model.m, it->model.m + 16);
    out.batches.push_back(b);
    ++out.stats.drawCalls;
    out.stats.casters += static_cast<int>(b.count);
  }
}

void FramePlanner::AddSkyBatch(const FrameDesc& frame, DrawList& out) {
  // Looking wholly below the horizon, the sky's shader would give its horizon colour (and a
  // trace of the sun's glow) wherever nothing covers the screen: the clear colour is the
  // horizon's already, so the screen-wide pass is left out.
  if (!frame.sky.show || !LooksAboveHorizon(out.viewProj, frame.camera.position)) return;
  DrawBatch b;
  b.pass = DrawPass::Sky;
  b.count = 1;
  out.batches.push_back(b);
  ++out.stats.drawCalls;
}

// Opaque near things first, so the depth test rejects the hidden parts of far ones before
// shading; blended far things first, so they layer.
void FramePlanner::SortQueues() {
  // Grouped by look first, so that each look is one batch.
  auto nearFirst = [](const Queued& a, const Queued& b) {
    return a.look != b.look ? a.look < b.look : a.depth < b.depth;
  };
  auto farFirst = [](const Queued& a, const Queued& b) {
    return a.look != b.look ? a.look < b.look : a.depth > b.depth;
  };
  for (auto& kind : queues_)
    for (std::size_t pass = 0; pass < kMeshPasses; ++pass) {
      if (pass < 2)
        std::sort(kind[pass].begin(), kind[pass].end(), nearFirst);
      else
        std::sort(kind[pass].begin(), kind[pass].end(), farFirst);
    }
}

// One instanced batch per mesh kind and look that has items in the pass. The snow's look goes
// last of every kind: it is the ground's, which lies under the slabs, paths and props drawn
// before it, so the depth test spares every pixel of it they cover instead of shading it first
// and then again under them.
void FramePlanner::AddMeshBatches(std::size_t pass, DrawList& out) {
  constexpr auto kGround = static_cast<uint8_t>(SurfacePattern::Snow);
  for (const bool ground : {false, true})
    for (int k = 0; k < kPrimitiveCount; ++k) {
      const auto& queue = queues_[k][pass];
      for (std::size_t start = 0; start < queue.size();) {
        std::size_t end = start + 1;
        while (end < queue.size() && queue[end].look == queue[start].look) ++end;
        if ((queue[start].look == kGround) == ground)
          AddMeshBatch(pass, static_cast<Primitive>(k), queue.data() + start, end - start, out);
        start = end;
      }
    }
}

void FramePlanner::AddMeshBatch(std::size_t pass, Primitive kind, const Queued* queue,
                                std::size_t count, DrawList& out) {
  {
    DrawBatch b;
    b.pass = kMeshPassOf[pass];
    b.mesh = kind;
    b.look = queue[0].look;
    b.first = out.meshInstances.size() / kMeshInstanceFloats;
    b.count = count;
    for (std::size_t i = 0; i < count; ++i) {
      const DrawItem* it = queue[i].item;
      out.meshInstances.insert(out.meshInstances.end(), it->model.m, it->model.m + 16);
      out.meshInstances.insert(out.meshInstances.end(),
                               {it->color.r, it->color.g, it->color.b, it->color.a, it->emission.r,
                                it->emission.g, it->emission.b, it->emission.a,
                                static_cast<float>(it->pattern), Clamp01(it->fade), 0, 0});
    }
    out.batches.push_back(b);
    ++out.stats.drawCalls;
    out.stats.instances += static_cast<int>(b.count);
  }
}

// The models go to the model pass whole (it culls and groups them itself, and draws its casters
// into the shadow map); small casters standing on the ground also darken it under them, as the
// primitives do, sized by the model's footprint.
void FramePlanner::AddModelBatch(const FrameDesc& frame, DrawList& out) {
  if (frame.models.empty()) return;
  for (const ModelDraw& d : frame.models) {
    if (!d.castShadow || !d.model) continue;
    Vec3 p = d.matrix.Column(3);
    Vec3 c0 = d.matrix.Column(0), c2 = d.matrix.Column(2);
    const ModelData& m = *d.model;
    float ext = std::max({std::fabs(m.boundsMin.x), std::fabs(m.boundsMax.x),
                          std::fabs(m.boundsMin.z), std::fabs(m.boundsMax.z)});
    float r = ext * std::max(c0.Length(), c2.Length()) * 1.1f;
    float h = p.y - frame.groundY;
    if (h >= -0.5f && h < kContactHeight && r > 0 && r < kContactRadius) {
      float strength = 0.3f * std::clamp(1.0f - h / kContactHeight, 0.3f, 1.0f);
      out.shadows.insert(out.shadows.end(), {p.x, p.z, r, strength});
    }
  }
  DrawBatch b;
  b.pass = DrawPass::Models;
  b.count = frame.models.size();
  out.batches.push_back(b);
}

// A painted face is drawn when it is shown and some of it lies in the view. (Its texture is kept
// current whether or not it is drawn.)
void FramePlanner::AddPaintBatches(const FrameDesc& frame, DrawList& out) {
  for (std::size_t i = 0; i < frame.paint.size(); ++i) {
    const PaintQuad& q = frame.paint[i];
    if (!q.visible || !q.texels || q.width <= 0 || q.height <= 0) continue;
    if (QuadOutside(out.viewProj * q.model)) continue;
    DrawBatch b;
    b.pass = DrawPass::PaintMasks;
    b.first = i;
    b.count = 1;
    out.batches.push_back(b);
    ++out.stats.drawCalls;
    ++out.stats.instances;
  }
}

void FramePlanner::AddShadowBatch(DrawList& out) {
  if (out.shadows.empty()) return;
  DrawBatch b;
  b.pass = DrawPass::Shadows;
  b.count = out.shadows.size() / kShadowFloats;
  out.batches.push_back(b);
  ++out.stats.drawCalls;
  out.stats.instances += static_cast<int>(b.count);
}

void FramePlanner::AddParticleBatch(const FrameDesc& frame, DrawList& out) {
  if (frame.particles.empty()) return;
  for (const Billboard& p : frame.particles)
    out.particles.insert(out.particles.end(), {p.position.x, p.position.y, p.position.z, p.size,
                                               p.color.r, p.color.g, p.color.b, p.color.a});
  DrawBatch b;
  b.pass = DrawPass::Particles;
  b.count = frame.particles.size();
  out.batches.push_back(b);
  ++out.stats.drawCalls;
  out.stats.instances += static_cast<int>(b.count);
}

// A layer is drawn whole: its shapes, then its text.
void FramePlanner::AddLayer(const FrameDesc& frame, UiLayer layer, int width, int height,
                            DrawList& out) {
  AddShapes(frame, layer, out);
  AddText(frame, layer, width, height, out);
}

void FramePlanner::AddShapes(const FrameDesc& frame, UiLayer layer, DrawList& out) {
  DrawBatch b;
  b.pass = DrawPass::UiShapes;
  b.layer = layer;
  b.first = out.uiShapes.size() / kUiFloats;
  for (const UiShape& u : frame.ui) {
    if (u.layer != layer) continue;
    float fill = Clamp01(u.fill);
    if (fill <= 0 || u.w <= 0 || u.h <= 0 || u.color.a <= 0) continue;
    out.uiShapes.insert(out.uiShapes.end(),
                        {u.x, u.y, u.w, u.h, static_cast<float>(u.kind), std::max(u.radius, 0.0f),
                         std::max(u.thickness, 0.0f), fill, u.color.r, u.color.g, u.color.b,
                         u.color.a, static_cast<float>(u.fillMode)});
    ++b.count;
  }
  if (b.count == 0) return;
  out.batches.push_back(b);
  ++out.stats.drawCalls;
  out.stats.instances += static_cast<int>(b.count);
}

// The layer's lines in one batch: every shadow first, then every line, so that no shadow falls
// on another label's letters.
void FramePlanner::AddText(const FrameDesc& frame, UiLayer layer, int width, int height,
                           DrawList& out) {
  if (!font_) return;
  placed_.clear();
  for (const TextItem& t : frame.texts) {
    if ((t.world ? UiLayer::World : t.layer) != layer) continue;
    if (t.text.empty() || t.size <= 0) continue;
    float x = t.x, y = t.y;
    if (t.world) {
      if (!WorldToScreen(frame.camera, t.worldPos, width, height, x, y)) continue;
      x -= font_->Measure(t.text, t.size) * 0.5f;
      y -= t.size * 0.5f;
    } else if (t.align == TextAlign::Center) {
      x -= font_->Measure(t.text, t.size) * 0.5f;
    }
    placed_.push_back({&t, x, y});
  }
  DrawBatch b;
  b.pass = DrawPass::Text;
  b.layer = layer;
  b.first = out.textVertices.size() / kTextVertexFloats;
  for (const Placed& p : placed_) {
    if (p.item->shadow.a <= 0) continue;
    float d = std::max(1.0f, std::round(p.item->size * 0.06f));
    AppendGlyphs(*p.item, p.x + d, p.y + d, p.item->shadow, true, out);
  }
  for (const Placed& p : placed_) AppendGlyphs(*p.item, p.x, p.y, p.item->color, false, out);
  b.count = out.textVertices.size() / kTextVertexFloats - b.first;
  if (b.count == 0) return;
  out.batches.push_back(b);
  ++out.stats.drawCalls;
}

void FramePlanner::AppendGlyphs(const TextItem& t, float x, float y, Color c, bool shadow,
                                DrawList& out) {
  glyphs_.clear();
  font_->Layout(t.text, x, y, t.size, &glyphs_);
  for (const FontAtlas::GlyphQuad& g : glyphs_) {
    const float quad[6][4] = {{g.x0, g.y0, g.u0, g.v0}, {g.x1, g.y0, g.u1, g.v0},
                              {g.x1, g.y1, g.u1, g.v1}, {g.x0, g.y0, g.u0, g.v0},
                              {g.x1, g.y1, g.u1, g.v1}, {g.x0, g.y1, g.u0, g.v1}};
    for (const auto& v : quad)
      out.textVertices.insert(out.textVertices.end(), {v[0], v[1], v[2], v[3], c.r, c.g, c.b, c.a});
  }
  if (!shadow) out.stats.glyphs += static_cast<int>(glyphs_.size());
}

}  // namespace fp

namespace fp {

void FrameDesc::Clear() {
  items.clear();
  models.clear();
  joints.clear();
  paint.clear();
  particles.clear();
  ui.clear();
  // Keep this frame's strings (only those: the spare list never outgrows one frame), the first
  // line's last, so that each line of a like frame gets its own string back.
  spareText_.clear();
  for (auto it = texts.rbegin(); it != texts.rend(); ++it)
    spareText_.push_back(std::move(it->text));
  texts.clear();
}

TextItem& FrameDesc::AddText() {
  TextItem& t = texts.emplace_back();
  if (!spareText_.empty()) {
    t.text = std::move(spareText_.back());
    t.text.clear();
    spareText_.pop_back();
  }
  return t;
}

}  // namespace fp
